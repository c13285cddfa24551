# Plays a sweep's shards of matches on a Dask cluster for `munchtown sweep --scheduler`, which
# runs this file (it ships inside the binary) as: python3 -c SOURCE SCHEDULER BINARY
#
# Standard input, one JSON object a line, all before anything is answered:
#   {"town": K, "text": "..."}                               a variant's town file, K from 0
#   {"shard": I, "town": K, "seed": S, "matches": N, "bot": B}   shards, I from 0 in table order
# MUNCHTOWN_CLUSTER_TIMEOUT is how many seconds it tries to reach the scheduler (default 20).
# Standard output, in shard order: "shard I N" then the shard's N outcome lines as the binary's
# `shard` command wrote them; or one line "error WHY" before exiting 1.
#
# Each shard is one task: the worker writes the town to a file of its own and runs the binary on
# it. A worker that dies mid-task takes nothing with it: the scheduler gives the task to another
# worker, and the shard is played again from its first seed, giving the same lines.
import json
import os
import subprocess
import sys
import tempfile
from collections import deque

AHEAD = 64  # shards handed to the cluster before the oldest is read back


def play_shard(binary, town_text, seed, matches, bot):
    with tempfile.TemporaryDirectory(prefix="munchtown-shard-") as folder:
        town = os.path.join(folder, "town.json")
        with open(town, "w") as f:
            f.write(town_text)
        done = subprocess.run(
            [binary, "shard", "--town", town, "--seed", str(seed), "--matches", str(matches),
             "--bot", bot, "--jobs", "1"],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    if done.returncode != 0:
        why = done.stderr.decode(errors="replace").strip().splitlines()
        raise RuntimeError("the shard from seed %d failed: %s" % (seed, why[-1] if why else done.returncode))
    return done.stdout.decode()


def fail(why):
    sys.stdout.write("error %s\n" % " ".join(str(why).split()))
    sys.stdout.flush()
    sys.exit(1)


def main():
    scheduler, binary = sys.argv[1], sys.argv[2]
    towns, shards = {}, []
    for line in sys.stdin:
        item = json.loads(line)
        if "text" in item:
            towns[item["town"]] = item["text"]
        else:
            shards.append(item)
    try:
        from distributed import Client
    except ImportError:
        fail("Dask's distributed package is not installed (Debian: python3-distributed)")
    try:
        client = Client(scheduler, timeout=os.environ.get("MUNCHTOWN_CLUSTER_TIMEOUT", "20") + "s")
    except Exception as e:  # the cluster cannot be reached: say where and why
        fail("cannot reach the cluster at %s (%s)" % (scheduler, e))
    pending = deque()
    queue = deque(shards)
    while queue or pending:
        while queue and len(pending) < AHEAD:
            s = queue.popleft()
            # pure=False with a key of its own: a shard is one task, played again only when lost.
            future = client.submit(play_shard, binary, towns[s["town"]], s["seed"], s["matches"], s["bot"],
                                   key="munchtown-shard-%d-%d" % (os.getpid(), s["shard"]), pure=False,
                                   retries=2)
            pending.append((s, future))
        s, future = pending.popleft()
        try:
            lines = future.result()
        except Exception as e:
            fail(e)
        count = lines.count("\n")
        if count != s["matches"]:
            fail("the shard from seed %d gave %d lines for %d matches" % (s["seed"], count, s["matches"]))
        sys.stdout.write("shard %d %d\n%s" % (s["shard"], count, lines))
        sys.stdout.flush()
        future.release()
    client.close()


if __name__ == "__main__":
    main()

/*
 * Plays every pairing of bot and seed as a headless match, each in its own forked process, and
 * gathers the outcomes into a table, tallies and a report. A worker sends its outcome as a line
 * through a pipe; the parent polls the pipes, holds back matches that finish early and hands
 * outcomes on in task order. The output object must begin before it takes outcomes, and then ends
 * as finished, interrupted or failed, which its run note records. A shard uses the same workers
 * but prints the outcome lines instead of keeping files.
 */
#include "automation/Simulation.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <thread>

#include "automation/Autoplay.h"
#include "automation/BalanceReport.h"
#include "automation/OutputFolder.h"
#include "automation/StatsReport.h"
#include "creatures/xpAnimal.h"
#include "match/Manager.h"
#include "platform/core/HeadlessRunner.h"
#include "scenes/Game.h"
#include "scenes/TownData.h"

namespace automation {

namespace {

// Takes its own copy because it sorts. An even count gives the mean of the middle two: 9, 1, 4, 2
// sorts to 1, 2, 4, 9 and gives 3. No values give 0.
double median(std::vector<int> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? double(v[n / 2]) : (double(v[n / 2 - 1]) + double(v[n / 2])) / 2;
}

/// Follows the match second by second: the points for the charts.
struct Timeline {
  MatchOutcome& outcome;
  const town::TownData& town;
  // Does nothing until the match has started and the player has its animal, so it can be called
  // from the first frame on.
  void sample() {
    Manager* m = Manager::Instance.get();
    if (!m || !m->_timeStart) return;
    const mt::Object* player = m->_Player.get();
    const xpAnimal* me = player ? player->get<xpAnimal>() : nullptr;
    if (!me) return;
    const double elapsed = double(town.matchTime) - double(m->_t);
    // Entry k stands for second k. With one entry stored and 2.4 seconds elapsed, seconds 1 and 2
    // are both added with the present points, so a long step leaves no gap and both lists keep the
    // same length.
    while (double(outcome.playerPoints.size()) <= elapsed) {
      std::vector<int> others;
      for (const Manager::Scores& s : m->scoreList)
        if (const mt::Object* o = s._animal.get(); o && o != player)
          if (const xpAnimal* x = o->get<xpAnimal>()) others.push_back(x->points);
      outcome.playerPoints.push_back(me->points);
      // The cast drops the half that an even number of opponents can give: 1.5 is stored as 1.
      outcome.opponentPoints.push_back(int(median(others)));
    }
  }
};

}  // namespace

// Every bot gets the same seeds. Seed 5 with 3 matches and two bots gives 5, 6, 7 for the first
// bot, then 5, 6, 7 for the second. A negative match count gives no tasks.
std::vector<MatchTask> tasksOf(const SimulationOptions& o) {
  std::vector<MatchTask> tasks;
  for (BotKind bot : o.bots)
    for (int i = 0; i < std::max(o.matches, 0); ++i) tasks.push_back({o.seed + uint64_t(i), bot});
  return tasks;
}

MatchOutcome playSimulatedMatch(const town::TownData& town, uint64_t seed, BotKind bot) {
  MatchOutcome outcome;
  outcome.seed = seed;
  outcome.bot = bot;
  mt::HeadlessRunner runner(seed);
  mt::Runtime& rt = runner.runtime();
  // The store goes in before the game is installed and its scene loaded, so each match starts from
  // a store of its own.
  rt.setPrefs(std::make_unique<mt::MemoryPreferenceStore>());
  game::install(rt, town);
  rt.scenes().loadNow(rt.scene(), game::kGameScene);
  // Holds a reference to the outcome, which is filled second by second while the match plays.
  Timeline timeline{outcome, town};
  playToTheEnd(
      rt, runner.frameTime(), town.matchTime + 120, bot, [&] { timeline.sample(); }, seed);
  outcome.stats = statsReport(seed);
  return outcome;
}

// --- Workers ------------------------------------------------------------------------------------

namespace {

/// A child process playing one match and writing its outcome into a pipe.
struct Worker {
  pid_t pid = -1;
  // The parent's reading end of the pipe.
  int fd = -1;
  // The match's place in the task list, which decides when its outcome is handed on.
  size_t index = 0;
  // Collected over several reads, so it may hold only part of the line until the pipe closes.
  std::string received;
};

// write may accept only part of the text: if 65536 of 100000 bytes go through, the next round
// sends the other 34464. Any failure but an interrupted call ends the process with 4, so this
// belongs in a worker and not in the parent.
void writeAll(int fd, const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    ssize_t n = write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(4);
    at += size_t(n);
  }
}

[[noreturn]] void runWorker(const town::TownData& town, const MatchTask& task, int fd) {
  // The worker dies with its parent and takes the usual signals the usual way.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // fork copied the parent's signal handlers into this process; here they would only act on the
  // worker's copy of the parent's state.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, SIG_DFL);
  int code = 0;
  std::string line;
  try {
    line = outcomeLine(playSimulatedMatch(town, task.seed, task.bot));
  } catch (const std::exception& e) {
    // The reason travels down the same pipe as an outcome would, and the exit code marks the
    // failure as well.
    line = nlohmann::json{{"failed", e.what()}}.dump() + "\n";
    code = 3;
  }
  writeAll(fd, line);
  _exit(code);  // nothing of the parent's (buffers, exit handlers) runs twice
}

bool startWorker(const town::TownData& town, const MatchTask& task, size_t index, Worker& w,
                 std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = std::string("cannot start a worker: ") + std::strerror(errno);
    return false;
  }
  // fork copies unwritten buffers too. Emptying them first keeps the parent's pending text from
  // being printed a second time by the child.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    error = std::string("cannot start a worker: ") + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    // Does not return, so the lines below run in the parent alone.
    runWorker(town, task, fds[1]);
  }
  // The pipe reports its end only when every writing end is closed. Were this one left open,
  // drain() would not see the worker finish, and workers forked later would inherit it as well.
  close(fds[1]);
  // Lets drain() read until the pipe is empty and then return, instead of blocking on one worker
  // while others wait.
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  w = Worker{pid, fds[0], index, {}};
  return true;
}

/// Reads what the worker has written; true once it is done (its pipe closed).
bool drain(Worker& w) {
  char buf[65536];
  for (;;) {
    ssize_t n = read(w.fd, buf, sizeof buf);
    if (n > 0) {
      w.received.append(buf, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Empty for now, but the worker still holds its end open.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    // Reached at the end of the pipe and on any other read error; failureOf() then judges what
    // arrived.
    return true;
  }
}

// Gives the raw wait status, to be read with the WIF macros, and leaves no zombie behind.
int reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

void stopAll(std::vector<Worker>& running) {
  // All are killed before any is waited for, so the waits overlap instead of adding up.
  for (Worker& w : running) kill(w.pid, SIGKILL);
  for (Worker& w : running) {
    close(w.fd);
    reap(w.pid);
  }
  running.clear();
}

/// Why the worker's match gave no outcome, or "" when it gave one.
std::string failureOf(const Worker& w, int status, const MatchTask& task, MatchOutcome& outcome) {
  // The signal is tested first, since a killed worker may leave half a line whose parse error
  // would hide the cause. The exit code counts even after a good line. A crash reads "the match
  // with seed 7 failed (signal 11)" plus the command to play it alone.
  std::string why;
  if (WIFSIGNALED(status))
    why = " (signal " + std::to_string(WTERMSIG(status)) + ")";
  else if (!outcomeFromLine(w.received, outcome, why))
    why = ": " + why;
  else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    why = " (exit " + std::to_string(WEXITSTATUS(status)) + ")";
  else
    return "";
  return "the match with seed " + std::to_string(task.seed) + " failed" + why +
         "; play it alone with play --headless --autoplay --bot " + nameOf(task.bot) + " --seed " +
         std::to_string(task.seed);
}

}  // namespace

// Calls `take` in the parent, strictly in task order, whatever order the workers finish in. `next`
// counts matches started, `done` those finished and `taken` those handed on, so taken <= done <=
// next holds. The first failed match stops all the others and leaves its reason in `error`.
PlayEnd playMatches(const town::TownData& town, const std::vector<MatchTask>& tasks, int jobCount,
                    const std::function<void(const MatchOutcome&)>& take, std::string& error,
                    const std::function<void(int done, int total)>& progress) {
  const size_t total = tasks.size();
  const size_t jobs = size_t(std::max(jobCount, 1));
  // Matches that finish before an earlier one wait here; no worker starts more than this far
  // ahead of the table, so the wait stays short whatever the number of matches.
  const size_t ahead = jobs * 4;
  // Sorted by task index, so the first entry is the earliest match still held back.
  std::map<size_t, MatchOutcome> waiting;
  std::vector<Worker> running;
  size_t next = 0, taken = 0, done = 0;
  while (taken < total) {
    // Checked once a round; a signal that breaks off poll below leads back here through
    // `continue`.
    if (InterruptWatch::interrupted()) {
      stopAll(running);
      return PlayEnd::Interrupted;
    }
    // With 2 jobs, `ahead` is 8: while match 0 is still playing, matches up to 7 may start, but
    // match 8 waits until match 0 is taken. When nothing is running, every started match has been
    // taken, so this loop starts one and poll has a pipe to wait on.
    while (next < total && running.size() < jobs && next < taken + ahead) {
      Worker w;
      if (!startWorker(town, tasks[next], next, w, error)) {
        stopAll(running);
        return PlayEnd::Failed;
      }
      running.push_back(std::move(w));
      ++next;
    }
    // Rebuilt each round in the order of `running`, so that fds[i] belongs to running[i].
    std::vector<pollfd> fds;
    for (const Worker& w : running) fds.push_back({w.fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      error = std::string("waiting for the workers: ") + std::strerror(errno);
      stopAll(running);
      return PlayEnd::Failed;
    }
    // Goes backwards because finished workers are erased on the way: removing entry 2 of 4 shifts
    // only entry 3, already visited, and entries 0 and 1 still match their fds.
    for (size_t i = running.size(); i-- > 0;) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Worker& w = running[i];
      if (!drain(w)) continue;
      close(w.fd);
      const int status = reap(w.pid);
      MatchOutcome outcome;
      error = failureOf(w, status, tasks[w.index], outcome);
      // Copied out before the erase, after which `w` no longer refers to this worker.
      const size_t index = w.index;
      running.erase(running.begin() + long(i));
      if (!error.empty()) {
        stopAll(running);
        return PlayEnd::Failed;
      }
      waiting.emplace(index, std::move(outcome));
      ++done;
      // Counts finished matches, including those still waiting for an earlier one.
      if (progress) progress(int(done), int(total));
    }
    // Stops at the first gap. If 1 and 2 are waiting when 0 arrives, all three are handed on at
    // once; if 0 and 2 are there, only 0 goes.
    for (auto it = waiting.begin(); it != waiting.end() && it->first == taken; it = waiting.erase(it)) {
      take(it->second);
      ++taken;
    }
  }
  return PlayEnd::Done;
}

// --- The output folder --------------------------------------------------------------------------

namespace {

const std::vector<std::string> kSimulateOutputs = {"matches.csv", "report.html", "matches.partial.csv",
                                                   kRunNote};

}  // namespace

struct RunOutput::Files {
  AtomicFile table;
};

RunOutput::RunOutput(const town::TownData& town, const SimulationOptions& options)
    : town_(town), options_(options), files_(std::make_unique<Files>()) {
  // One tally per bot, in the order the bots were given. Nothing on disk is touched before
  // begin().
  for (BotKind bot : options_.bots) tallies_.emplace_back(bot, Tally(town));
}

// Defined here, where Files is a complete type, because the unique_ptr has to delete it.
RunOutput::~RunOutput() = default;

namespace {

// The fields common to the run note in each of its states; `rows` says how many outcomes were
// taken.
nlohmann::json noteFields(const SimulationOptions& o, const town::TownData& town, uint64_t rows) {
  std::vector<std::string> bots;
  for (BotKind b : o.bots) bots.push_back(nameOf(b));
  return {{"town", o.townLabel}, {"digest", town.digest}, {"firstSeed", o.seed}, {"matches", o.matches},
          {"bots", bots},        {"variant", o.variant},  {"rows", rows}};
}

}  // namespace

// The folder is claimed before anything is written into it, and the note says "running" before the
// table opens. A run killed outright therefore leaves that word behind. take() may be called only
// after this succeeded.
bool RunOutput::begin(std::string& error) {
  const std::filesystem::path dir(options_.outDir);
  if (!claimFolder(dir, "simulate", kSimulateOutputs, options_.force, error)) return false;
  if (!writeRunNote(dir, "simulate", "running", noteFields(options_, town_, 0), error)) return false;
  if (!files_->table.open(dir, "matches.csv", error)) return false;
  files_->table.write(csvHeader(town_));
  return true;
}

void RunOutput::take(const MatchOutcome& outcome) {
  files_->table.write(csvRow(outcome, town_, options_.variant));
  // Only the tally of the bot that played counts the match, so bots are compared separately.
  for (auto& [bot, tally] : tallies_)
    if (bot == outcome.bot) tally.add(outcome);
  ++rows_;
}

Verdicts RunOutput::verdicts() const {
  return judge(tallies_, options_.limits);
}

bool RunOutput::finish(std::string& error) {
  const std::filesystem::path dir(options_.outDir);
  AtomicFile report;
  if (!report.open(dir, "report.html", error)) return false;
  report.write(reportHtml(tallies_, town_, options_, verdicts()));
  // Both are whole on disk before either goes in place, and the note says "complete" only after
  // both did: a reader never takes a new table beside an old report for one run.
  if (!files_->table.ready(error) || !report.ready(error) || !files_->table.commit(error) ||
      !report.commit(error)) {
    failed(error);
    return false;
  }
  std::error_code ec;
  // A partial table from an earlier interrupted run has no place beside the complete one; it is
  // fine if there is none.
  std::filesystem::remove(dir / "matches.partial.csv", ec);
  return writeRunNote(dir, "simulate", "complete", noteFields(options_, town_, rows_), error);
}

void RunOutput::interrupted() {
  const std::filesystem::path dir(options_.outDir);
  std::string error;
  // The rows so far go in place under the partial name, so they cannot be mistaken for a full
  // matches.csv.
  files_->table.commit(error, "matches.partial.csv");
  writeRunNote(dir, "simulate", "interrupted", noteFields(options_, town_, rows_), error);
}

void RunOutput::failed(const std::string& why) {
  files_->table.discard();
  nlohmann::json fields = noteFields(options_, town_, rows_);
  fields["error"] = why;
  // Separate from `why`, so that trouble with the note does not replace the reason the caller is
  // about to print.
  std::string error;
  writeRunNote(std::filesystem::path(options_.outDir), "simulate", "failed", fields, error);
}

// --- The command --------------------------------------------------------------------------------

std::string commandForReport(int argc, const char* const* argv) {
  // Options about how the run is carried out are left out of the command, in both spellings:
  // "simulate --jobs 4 --seed 7 --out=x" becomes "munchtown simulate --seed 7".
  static const char* const kHow[] = {"--jobs", "--scheduler", "--out", "--force"};
  std::string command = "munchtown";
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool how = false;
    for (const char* h : kHow) {
      if (arg == h) {
        how = true;
        // Skips the value that follows as a word of its own; --force takes none.
        if (arg != "--force") ++i;  // and its value
      } else if (arg.rfind(std::string(h) + "=", 0) == 0) {
        how = true;
      }
    }
    if (!how) command += " " + arg;
  }
  return command;
}

std::function<void(int, int)> progressPrinter(const std::string& what) {
  const bool terminal = isatty(STDERR_FILENO);
  const auto began = std::chrono::steady_clock::now();
  // Shared because the returned function may be copied and its own captures are const. Off a
  // terminal, a line appears only when the tenth rises: with 50 matches at 5, 10, 15 and so on.
  auto shownTenth = std::make_shared<int>(0);
  return [=](int done, int total) {
    double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // Assumes the average pace so far: 20 of 50 matches in 10 s leave 15 s. Before the first match
    // is done it gives 0 instead of dividing by zero.
    double left = done ? spent / done * (total - done) : 0;
    if (terminal) {
      // 20 of 50 fills 12 of the 30 places. The line starts with a carriage return, so each call
      // draws over the last.
      const int width = 30, filled = total ? done * width / total : width;
      std::fprintf(stderr, "\r[%s%s] %d/%d %s, %.0f s left ", std::string(size_t(filled), '#').c_str(),
                   std::string(size_t(width - filled), '.').c_str(), done, total, what.c_str(), left);
      if (done == total) std::fprintf(stderr, "\n");
    } else if (done * 10 / std::max(total, 1) > *shownTenth || done == total) {
      *shownTenth = done * 10 / std::max(total, 1);
      std::fprintf(stderr, "%d/%d %s played (%.0f s)\n", done, total, what.c_str(), spent);
    }
    std::fflush(stderr);
  };
}

namespace {

// Joins names as in a sentence: "A", "A and B", "A, B and C".
std::string botList(const std::vector<BotKind>& bots) {
  std::string s;
  for (size_t i = 0; i < bots.size(); ++i)
    s += std::string(i ? (i + 1 == bots.size() ? " and " : ", ") : "") + nameOf(bots[i]);
  return s;
}

}  // namespace

// Returns 0 when the run completed, 1 when a match or the output failed, 2 when the output folder
// could not be set up, 3 when a verdict was breached and the options ask to fail on that, and 130
// when interrupted.
int simulate(const town::TownData& town, const SimulationOptions& given, std::ostream& out,
             std::ostream& err) {
  SimulationOptions o = given;
  if (o.jobs <= 0) o.jobs = int(std::max(1u, std::thread::hardware_concurrency()));
  RunOutput run(town, o);
  std::string error;
  if (!run.begin(error)) {
    err << error << "\n";
    return 2;
  }
  const std::vector<MatchTask> tasks = tasksOf(o);
  out << "Simulating " << o.matches << " matches (seeds " << o.seed << "–" << o.seed + uint64_t(o.matches) - 1
      << ") on " << o.jobs << " workers with the " << botList(o.bots) << " bot"
      << (o.bots.size() > 1 ? "s" : "") << ".\n";
  out.flush();
  const auto began = std::chrono::steady_clock::now();
  // Must exist before the workers start, as playMatches() asks it each round whether to stop.
  InterruptWatch watch;
  PlayEnd end = playMatches(
      town, tasks, o.jobs, [&](const MatchOutcome& m) { run.take(m); }, error,
      o.quiet ? std::function<void(int, int)>() : progressPrinter("matches"));
  // 130 is what a shell reports for a program ended by SIGINT (128 + 2). The rows taken so far are
  // kept, unlike after a failure.
  if (end == PlayEnd::Interrupted) {
    run.interrupted();
    err << "interrupted after " << run.rows() << " of " << tasks.size() << " matches; their rows are in "
        << (std::filesystem::path(o.outDir) / "matches.partial.csv").string() << "\n";
    return 130;
  }
  if (end == PlayEnd::Failed) {
    run.failed(error);
    err << error << "\n";
    return 1;
  }
  if (!run.finish(error)) {
    err << error << "\n";
    return 1;
  }
  double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  // Judged after finish(), from the same tallies as the report, so the printed verdicts agree with
  // it.
  const Verdicts verdicts = run.verdicts();
  out << verdictLines(verdicts) << summaryTable(run.tallies(), town);
  const std::filesystem::path dir(o.outDir);
  out << "\nWrote " << (dir / "matches.csv").string() << " and " << (dir / "report.html").string() << " in "
      << std::fixed << std::setprecision(1) << spent << " s.\n";
  const bool breached =
      std::any_of(verdicts.begin(), verdicts.end(), [](const Verdict& v) { return v.breached; });
  return o.failOnVerdict && breached ? 3 : 0;
}

// Only outcome lines go to `out`, in task order, so another process can read them back; trouble
// goes to `err`. A job count of 0 means one worker here, not one per core as in simulate().
int playShard(const town::TownData& town, const SimulationOptions& o, std::ostream& out, std::ostream& err) {
  // A shard run by a cluster worker dies with the worker that started it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  std::string error;
  InterruptWatch watch;
  PlayEnd end = playMatches(
      town, tasksOf(o), std::max(o.jobs, 1), [&](const MatchOutcome& m) { out << outcomeLine(m); }, error);
  // Outcomes taken before an interruption or a failure are sent on too; the exit code tells
  // whether the shard is whole.
  out.flush();
  if (end == PlayEnd::Done) return 0;
  err << (end == PlayEnd::Interrupted ? std::string("interrupted") : error) << "\n";
  return end == PlayEnd::Interrupted ? 130 : 1;
}

}  // namespace automation

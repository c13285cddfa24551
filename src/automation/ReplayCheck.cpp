/*
 * Plays a range of seeds in child processes of the game, first recording a match and then
 * replaying it, and counts the seeds whose two runs both exit with 0. One loop keeps a limited
 * number of processes going; waiting for any of them either moves its seed from recording to
 * replay or settles it. The map from process id to seed is the state that starting, waiting and
 * stopping share. Logs and recordings go to a temporary folder, which is deleted only when no seed
 * mismatched.
 */
#include "automation/ReplayCheck.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <thread>
#include <vector>

extern char** environ;

namespace automation {

namespace fs = std::filesystem;

namespace {

/// One seed on its way through the check: first its recording, then its replay.
struct SeedRun {
  // Picks the log name and the arguments, and tells reap() what an exit code of 0 leads to.
  uint64_t seed = 0;
  bool replaying = false;
};

/// The last line a process wrote to its log, for the report.
std::string lastLine(const fs::path& log) {
  // Empty lines are skipped; a log that cannot be opened or holds no text gives "".
  std::ifstream in(log);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}

class Check {
 public:
  Check(const ReplayCheckOptions& o, std::ostream& out, std::ostream& err) : o_(o), out_(out), err_(err) {}

  // Ends once every seed was started and no process is left. With 3 seeds from 1 and 2 jobs, seeds
  // 1 and 2 start; when seed 1's recording ends, its replay takes the slot, so seed 3 waits until
  // a seed is settled.
  int run() {
    if (!makeFolder()) return kCheckCannotRun;
    const size_t jobs =
        size_t(o_.jobs > 0 ? o_.jobs : int(std::max(1u, std::thread::hardware_concurrency())));
    uint64_t next = 0;
    while (next < uint64_t(o_.seeds) || !running_.empty()) {
      while (next < uint64_t(o_.seeds) && running_.size() < jobs)
        if (!start(SeedRun{o_.firstSeed + next++, false})) return stopAll();
      if (!reap()) return stopAll();
    }
    return report();
  }

 private:
  fs::path recordingOf(uint64_t seed) const { return folder_ / (std::to_string(seed) + ".rec"); }
  fs::path logOf(const SeedRun& r) const {
    return folder_ / (std::to_string(r.seed) + (r.replaying ? ".replay.txt" : ".play.txt"));
  }

  bool makeFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the X's inside this string, so afterwards it holds the folder's real name.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/munchtown-check-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      err_ << "replay --check: cannot make a folder for the recordings (" << std::strerror(errno) << ")\n";
      return false;
    }
    folder_ = pattern;
    return true;
  }

  std::vector<std::string> argumentsOf(const SeedRun& r) const {
    std::vector<std::string> args{"munchtown"};
    if (r.replaying) {
      args.insert(args.end(), {"replay", recordingOf(r.seed).string()});
    } else {
      args.insert(args.end(), {"play", "--headless", "--autoplay", "--seed", std::to_string(r.seed), "--bot",
                               nameOf(o_.bot), "--record", recordingOf(r.seed).string()});
    }
    if (!o_.townFile.empty()) args.insert(args.end(), {"--town", o_.townFile});
    return args;
  }

  /// Starts the run's process with its output in its log; false after a line on `err`.
  bool start(const SeedRun& r) {
    // argv points into these strings, so they must stay alive and unchanged until posix_spawn
    // returns.
    std::vector<std::string> args = argumentsOf(r);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = logOf(r).string();
    // The child carries these actions out in order: output goes to the log first, then errors are
    // joined to it. Swapped, errors would go to the parent's output.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const std::string program = o_.program.empty() ? "/proc/self/exe" : o_.program;
    pid_t pid = -1;
    // posix_spawn returns the error number itself instead of setting errno.
    int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
      err_ << "replay --check: cannot start " << program << " (" << std::strerror(failed) << ")\n";
      return false;
    }
    running_[pid] = r;
    return true;
  }

  /// Waits for one process and moves its seed on; false when the check cannot go on.
  bool reap() {
    int status = 0;
    pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) {
      // A signal only cut the wait short; run() calls again.
      if (errno == EINTR) return true;
      err_ << "replay --check: waiting for the runs failed (" << std::strerror(errno) << ")\n";
      return false;
    }
    auto it = running_.find(pid);
    if (it == running_.end()) return true;
    // A copy, because erasing the entry destroys the original.
    SeedRun r = it->second;
    running_.erase(it);
    // Death by a signal becomes 128 plus its number, as in a shell: signal 9 gives 137.
    const int code =
        WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    if (!r.replaying && code == 0) return start(SeedRun{r.seed, true});
    if (r.replaying && code == 0) {
      ++alike_;
      fs::remove(recordingOf(r.seed));
      fs::remove(logOf(r));
      fs::remove(logOf(SeedRun{r.seed, false}));
      return true;
    }
    // Either step can end here; a match that failed to record gets no replay.
    const std::string what = r.replaying ? "the replay" : "the recorded match";
    mismatches_[r.seed] = what + " exited with " + std::to_string(code) + ": " + lastLine(logOf(r));
    return true;
  }

  int stopAll() {
    // All are signalled before the first wait, so they wind down side by side.
    for (const auto& [pid, run] : running_) kill(pid, SIGTERM);
    for (const auto& [pid, run] : running_) waitpid(pid, nullptr, 0);
    return kCheckCannotRun;
  }

  int report() {
    for (const auto& [seed, why] : mismatches_) out_ << "seed " << seed << ": " << why << "\n";
    out_ << o_.seeds << " seeds recorded and replayed (" << o_.firstSeed << " to "
         << o_.firstSeed + uint64_t(o_.seeds) - 1 << "): " << alike_ << " alike, " << mismatches_.size()
         << " mismatches\n";
    if (mismatches_.empty()) {
      // With the error code, a folder that cannot be deleted neither throws nor changes the
      // result.
      std::error_code ec;
      fs::remove_all(folder_, ec);
      return kCheckAlike;
    }
    out_ << "Their recordings and logs are kept in " << folder_.string() << "\n";
    return kCheckMismatch;
  }

  const ReplayCheckOptions& o_;
  std::ostream& out_;
  std::ostream& err_;
  fs::path folder_;
  std::map<pid_t, SeedRun> running_;
  std::map<uint64_t, std::string> mismatches_;
  int alike_ = 0;
};

}  // namespace

int replayCheck(const ReplayCheckOptions& options, std::ostream& out, std::ostream& err) {
  return Check(options, out, err).run();
}

}  // namespace automation

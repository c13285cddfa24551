/*
 * Puts result files in place whole and checks the folder they go to. An atomic file goes from open
 * through its writes to ready, which flushes, syncs and closes it, and then to commit, which
 * renames it; a failed write is remembered and makes ready discard the file. Run notes take the
 * same path, and claiming a folder reads such a note back to recognise its tool. The interrupt
 * watch only counts signals, in state shared by the whole process.
 */
#include "automation/OutputFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

namespace automation {

namespace fs = std::filesystem;

namespace {

constexpr size_t kFlushAt = 1 << 16;  // bytes held before they go to the file

bool isLink(const fs::path& p) {
  struct stat st {};
  return lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string reason(int error) {
  return std::strerror(error);
}

/// Makes a rename in `dir` last through a power cut.
void syncFolder(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

AtomicFile::~AtomicFile() {
  discard();
}

bool AtomicFile::open(const fs::path& dir, const std::string& name, std::string& error) {
  discard();
  dir_ = dir;
  name_ = name;
  if (isLink(dir / name)) {
    error = (dir / name).string() + ": is a symbolic link; remove it, the results are not written through it";
    return false;
  }
  // It sits in the target's own folder because rename cannot cross file systems; the process id
  // keeps two running processes apart.
  temp_ = dir / ("." + name + ".part-" + std::to_string(getpid()));
  // O_EXCL with O_NOFOLLOW: neither a file nor a link planted under the temporary name is used.
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error = temp_.string() + ": cannot create it (" + reason(errno) + ")";
    // The name may belong to a file made elsewhere, so it is forgotten here before discard could
    // unlink it.
    temp_.clear();
    return false;
  }
  failure_ = 0;
  ready_ = false;
  buffer_.clear();
  return true;
}

void AtomicFile::write(std::string_view text) {
  if (fd_ < 0 || failure_) return;
  buffer_.append(text);
  if (buffer_.size() >= kFlushAt) flush();
}

bool AtomicFile::flush() {
  for (size_t at = 0; at < buffer_.size() && !failure_;) {
    ssize_t n = ::write(fd_, buffer_.data() + at, buffer_.size() - at);
    // The handlers of InterruptWatch do not restart system calls, so a signal can end a write
    // before a byte went out; that is retried, not counted as a failure.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      failure_ = n < 0 ? errno : ENOSPC;
    else
      at += size_t(n);
  }
  buffer_.clear();
  return !failure_;
}

bool AtomicFile::ready(std::string& error) {
  if (ready_) return true;
  const fs::path target = dir_ / name_;
  if (fd_ < 0) {
    error = target.string() + ": nothing to write";
    return false;
  }
  // The data must reach the disk before commit renames the file, or a power cut could leave the
  // final name on incomplete contents. The first error is the one kept.
  if (flush() && fsync(fd_) != 0) failure_ = errno;
  if (close(fd_) != 0 && !failure_) failure_ = errno;
  fd_ = -1;
  if (failure_) {
    error = target.string() + ": cannot write it (" + reason(failure_) + "); what was there before is kept";
    discard();
    return false;
  }
  ready_ = true;
  return true;
}

bool AtomicFile::commit(std::string& error, const std::string& name) {
  if (!ready(error)) return false;
  const fs::path target = dir_ / (name.empty() ? name_ : name);
  // Checked again, since a link may have appeared after open, and `name` may differ from the one
  // checked there.
  if (isLink(target)) {
    error = target.string() + ": is a symbolic link; remove it, the results are not written through it";
    discard();
    return false;
  }
  if (std::rename(temp_.c_str(), target.c_str()) != 0) {
    error = target.string() + ": cannot put it in place (" + reason(errno) + ")";
    discard();
    return false;
  }
  temp_.clear();
  ready_ = false;
  syncFolder(dir_);
  return true;
}

void AtomicFile::discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
  buffer_.clear();
  ready_ = false;
}

bool writeAtomically(const fs::path& dir, const std::string& name, std::string_view text,
                     std::string& error) {
  AtomicFile f;
  if (!f.open(dir, name, error)) return false;
  f.write(text);
  return f.commit(error);
}

namespace {

/// The tool named by the folder's run note, or "" without one.
std::string noteTool(const fs::path& dir) {
  if (isLink(dir / kRunNote)) return "";
  std::ifstream in(dir / kRunNote);
  if (!in) return "";
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
  return j.is_object() && j.contains("tool") && j["tool"].is_string() ? j["tool"].get<std::string>() : "";
}

}  // namespace

bool claimFolder(const fs::path& dir, const std::string& tool, const std::vector<std::string>& outputs,
                 bool force, std::string& error) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as present and is refused
  // below instead of reaching create_directories.
  if (!fs::exists(fs::symlink_status(dir, ec))) {
    fs::create_directories(dir, ec);
    if (ec) {
      error = dir.string() + ": cannot make the output folder (" + ec.message() + ")";
      return false;
    }
    return true;
  }
  if (!fs::is_directory(dir, ec)) {
    error = dir.string() + ": cannot make the output folder (a file is in the way)";
    return false;
  }
  // Comes before the `force` test, so `force` does not lift this rule.
  for (const std::string& name : outputs)
    if (isLink(dir / name)) {
      error =
          (dir / name).string() + ": is a symbolic link; remove it, the results are not written through it";
      return false;
    }
  if (force || noteTool(dir) == tool) return true;
  std::vector<std::string> strangers;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    std::string name = e.path().filename().string();
    if (std::find(outputs.begin(), outputs.end(), name) == outputs.end()) strangers.push_back(name);
  }
  // An unreadable folder lists nothing, so this has to come before the empty test, which would
  // accept it.
  if (ec) {
    error = dir.string() + ": cannot read the output folder (" + ec.message() + ")";
    return false;
  }
  if (strangers.empty()) return true;
  std::sort(strangers.begin(), strangers.end());
  error = dir.string() + ": the folder holds " + std::to_string(strangers.size()) + " file" +
          (strangers.size() == 1 ? "" : "s") + " that " + tool + " did not write (such as " +
          strangers.front() +
          "); choose an empty or new --out folder, or give --force to write into it anyway";
  return false;
}

bool writeRunNote(const fs::path& dir, const std::string& tool, const std::string& state,
                  nlohmann::json fields, std::string& error) {
  // Set last, so they win over entries of the same name in `fields`. The note is replaced whole,
  // so fields left out of a later call are gone.
  fields["tool"] = tool;
  fields["state"] = state;
  return writeAtomically(dir, kRunNote, fields.dump(1) + "\n", error);
}

namespace {

std::atomic<int> signalsSeen{0};
constexpr int kWatched[] = {SIGINT, SIGTERM, SIGHUP};
// One saved handler per entry of `kWatched`, in the same order. Only one watch may live at a time:
// a second would save `count` over the real old handlers.
struct sigaction previous[3];

void count(int) {
  signalsSeen.fetch_add(1);
}

}  // namespace

InterruptWatch::InterruptWatch() {
  // Reset before the handlers go in, so a signal that arrives during set-up still counts.
  signalsSeen = 0;
  struct sigaction sa {};
  sa.sa_handler = count;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: a wait for the workers returns at once
  for (size_t i = 0; i < std::size(kWatched); ++i) sigaction(kWatched[i], &sa, &previous[i]);
}

InterruptWatch::~InterruptWatch() {
  for (size_t i = 0; i < std::size(kWatched); ++i) sigaction(kWatched[i], &previous[i], nullptr);
}

bool InterruptWatch::interrupted() {
  return signalsSeen.load() > 0;
}

}  // namespace automation

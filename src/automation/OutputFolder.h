#pragma once
// Results written so that no reader ever sees half of them: each file is written under a
// temporary name beside its final one and renamed over it only once it is whole and on disk,
// never through a symbolic link; a note in the folder (run.json) says whether the run that wrote
// it is still running, complete, interrupted or failed.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace automation {

/// The name of the note a run keeps in its output folder.
inline constexpr const char* kRunNote = "run.json";

/// A file written under a temporary name in its folder and put in place whole by `commit`.
/// One never committed is removed when it goes.
class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  /// Creates the temporary file for `dir/name`; false with one line in `error`.
  bool open(const std::filesystem::path& dir, const std::string& name, std::string& error);
  /// Appends text; a failure (a full disk, say) is kept and reported by commit.
  void write(std::string_view text);
  /// Puts everything written on disk under the temporary name; false with one line in `error`
  /// (the file is then discarded). commit does it when it has not been done.
  bool ready(std::string& error);
  /// Puts it on disk and renames it over `name` (by default the name it was opened for); false
  /// with one line in `error`, leaving whatever had that name before untouched.
  bool commit(std::string& error, const std::string& name = "");
  /// Removes the temporary file.
  void discard();

 private:
  bool flush();
  int fd_ = -1;
  bool ready_ = false;
  int failure_ = 0;  // errno of the first failed write
  std::filesystem::path dir_, temp_;
  std::string name_, buffer_;
};

/// Writes a whole file atomically as above; false with one line in `error`.
bool writeAtomically(const std::filesystem::path& dir, const std::string& name, std::string_view text,
                     std::string& error);

/// Makes `dir` ready for a run of `tool`: creates it, or takes it when it is empty, when its run
/// note says that `tool` wrote it, when it holds only files named in `outputs`, or with `force`.
/// None of `outputs` may be a symbolic link. False with one line in `error`.
bool claimFolder(const std::filesystem::path& dir, const std::string& tool,
                 const std::vector<std::string>& outputs, bool force, std::string& error);

/// Writes the run note: `fields` with "tool" and "state" added.
bool writeRunNote(const std::filesystem::path& dir, const std::string& tool, const std::string& state,
                  nlohmann::json fields, std::string& error);

/// Counts SIGINT, SIGTERM and SIGHUP while it lives instead of letting them end the process, so
/// that a run can stop its workers and mark its folder; the old handlers come back after.
class InterruptWatch {
 public:
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;
  /// True once one of the signals came.
  static bool interrupted();
};

}  // namespace automation

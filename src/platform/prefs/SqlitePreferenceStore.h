#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>

#include "platform/core/PreferenceStore.h"

namespace mt {

/// The player profile kept on disk: one SQLite file, `profile.db`, in the profile directory.
/// Every value is loaded when the profile opens, so reads never touch the disk; writes wait in
/// memory until save() commits them together in one transaction.
class SqlitePreferenceStore final : public PreferenceStore {
 public:
  using Value = std::variant<int, std::string>;
  /// Receives one finished log line (no newline).
  using LogLine = std::function<void(const std::string&)>;
  /// Gives the text that names a moved-aside profile; tests inject a fixed one.
  using Timestamp = std::function<std::string()>;

  static constexpr const char* kFileName = "profile.db";

  /// Opens `dir/profile.db`, creating the directory and the file when missing, and holds the
  /// folder for this process until the store goes: null when another running game holds it
  /// (one profile is played by one process at a time). A file that cannot be read is moved aside
  /// to `profile.db.unreadable-<timestamp>` (never over an existing file) and the profile starts
  /// from defaults. When no file can be kept at all the result is a MemoryPreferenceStore whose
  /// saves fail saying why, so the game still runs. Each of these cases writes one line to `log`.
  static std::unique_ptr<PreferenceStore> openProfile(const std::filesystem::path& dir, LogLine log,
                                                      Timestamp timestamp = localTimestamp);
  /// The local time as YYYYMMDD-HHMMSS.
  static std::string localTimestamp();

  ~SqlitePreferenceStore() override;
  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  int getInt(const std::string& key, int defaultValue) const override;
  std::string getString(const std::string& key, const std::string& defaultValue) const override;
  void setInt(const std::string& key, int value) override;
  void setString(const std::string& key, const std::string& value) override;
  /// Commits every unsaved write in one transaction. On failure the writes stay unsaved, one
  /// log line reports it, and the next save tries again.
  bool save() override;
  std::string saveError() const override { return saveError_; }

 private:
  struct Connection;  // the open file and its prepared statements; SQLite stays in the .cpp
  struct FolderLock;

  SqlitePreferenceStore(std::filesystem::path file, std::unique_ptr<Connection> connection,
                        std::map<std::string, Value> values, LogLine log);
  void write(const std::string& key, Value value);

  std::unique_ptr<FolderLock> lock_;  ///< declared first, so it is let go after the file closes
  std::filesystem::path file_;
  std::unique_ptr<Connection> connection_;  ///< null after the file vanished; save() reopens it
  std::map<std::string, Value> values_;     ///< every known value, saved or not
  std::set<std::string> unsaved_;           ///< keys written since the last successful save
  LogLine log_;
  bool failing_ = false;   ///< the last save failed; further failures are not logged again
  std::string saveError_;  ///< why the last save failed
};

/// Where the profile lives unless the player names another directory:
/// `$XDG_DATA_HOME/munchtown`, else `~/.local/share/munchtown`, else `.munchtown` in the
/// current directory when HOME is unset.
std::filesystem::path defaultProfileDir();

}  // namespace mt

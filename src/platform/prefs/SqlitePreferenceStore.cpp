#include "platform/prefs/SqlitePreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <vector>

namespace mt {
namespace fs = std::filesystem;

namespace {

// Stamped into every profile we create, so a database of some other program is never taken
// for a profile and written into.
constexpr int kApplicationId = 0x4D6E546E;  // "MnTn"

// Files SQLite keeps beside a database. Any still there move aside with an unreadable profile:
// a journal of the old file must never be replayed into the fresh one.
constexpr const char* kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

std::string columnText(sqlite3_stmt* s, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

fs::path withSuffix(fs::path path, const std::string& suffix) {
  return path += suffix;
}

bool pathTaken(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// The first `profile.db.unreadable-<stamp>[-N]` that neither exists nor has companions.
fs::path asideName(const fs::path& file, const std::string& stamp) {
  for (int n = 1;; ++n) {
    fs::path candidate = withSuffix(file, ".unreadable-" + stamp + (n > 1 ? "-" + std::to_string(n) : ""));
    bool taken = pathTaken(candidate);
    for (const char* suffix : kCompanionSuffixes) taken = taken || pathTaken(withSuffix(candidate, suffix));
    if (!taken) return candidate;
  }
}

void removeCreated(const fs::path& file) {
  std::error_code ignored;
  fs::remove(file, ignored);
  for (const char* suffix : kCompanionSuffixes) fs::remove(withSuffix(file, suffix), ignored);
}

std::error_code moveAside(const fs::path& file, const fs::path& aside) {
  std::error_code ec;
  fs::rename(file, aside, ec);
  for (const char* suffix : kCompanionSuffixes) {
    if (ec) break;
    if (pathTaken(withSuffix(file, suffix)))
      fs::rename(withSuffix(file, suffix), withSuffix(aside, suffix), ec);
  }
  return ec;
}

/// Locks the profile folder for this process, so that one running game plays a profile at a
/// time. The lock is on the folder itself: it leaves no file behind, stays with the folder when
/// the profile file is moved aside, and goes when the process ends, however it ends.
/// Returns the locked descriptor, -1 when the folder cannot be locked at all (then nothing is
/// locked, as on a file system without locks), or -2 when another process holds it.
int lockFolder(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc == 0) return fd;
  bool held = errno == EWOULDBLOCK;
  ::close(fd);
  return held ? -2 : -1;
}

}  // namespace

/// The profile folder's lock, held for the life of the store.
struct SqlitePreferenceStore::FolderLock {
  int fd = -1;
  ~FolderLock() {
    if (fd >= 0) ::close(fd);
  }
};

struct SqlitePreferenceStore::Connection {
  sqlite3* db = nullptr;
  Statement begin, upsert, commit, rollback;

  /// What opening a file gave.
  struct Opened {
    std::unique_ptr<Connection> connection;  ///< null when the file cannot be used
    std::string error;                       ///< why not, for the log
    bool inUse = false;                      ///< another running game holds the file locked
    std::map<std::string, Value> values;
    std::vector<std::string> oddKeys;  ///< rows holding neither a 32-bit integer nor text
  };

  // close_v2 lets the statement members, finalized after this body, finish the close.
  ~Connection() { sqlite3_close_v2(db); }

  Statement prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    return Statement(s);
  }

  /// Opens (or creates) `file` and checks that it is a readable profile; loads its values.
  static Opened open(const fs::path& file) {
    Opened out;
    auto c = std::make_unique<Connection>();
    auto failed = [&](std::string why = {}) {
      int code = sqlite3_errcode(c->db) & 0xff;  // the primary code, without the extended detail
      out.inUse = why.empty() && (code == SQLITE_BUSY || code == SQLITE_LOCKED);
      out.error = why.empty() ? sqlite3_errmsg(c->db) : why;
      out.values.clear();
      return std::move(out);
    };
    if (sqlite3_open_v2(file.c_str(), &c->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
      return failed();
    sqlite3_extended_result_codes(c->db, 1);
    sqlite3_busy_timeout(c->db, 1000);  // milliseconds; another copy of the game may be saving

    Statement check = c->prepare("PRAGMA quick_check");
    if (!check || sqlite3_step(check.get()) != SQLITE_ROW) return failed();
    if (std::string verdict = columnText(check.get(), 0); verdict != "ok")
      return failed("damaged: " + verdict);

    Statement tables = c->prepare("SELECT count(*) FROM sqlite_master");
    if (!tables || sqlite3_step(tables.get()) != SQLITE_ROW) return failed();
    if (sqlite3_column_int(tables.get(), 0) == 0) {
      // An empty database (a new or zero-length file) becomes a profile.
      const std::string create =
          "BEGIN IMMEDIATE;"
          "CREATE TABLE prefs (key TEXT NOT NULL PRIMARY KEY COLLATE BINARY, value NOT NULL);"
          "PRAGMA application_id = " +
          std::to_string(kApplicationId) + ";COMMIT;";
      if (sqlite3_exec(c->db, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::string why = sqlite3_errmsg(c->db);
        sqlite3_exec(c->db, "ROLLBACK", nullptr, nullptr, nullptr);
        return failed(why);
      }
    }
    Statement id = c->prepare("PRAGMA application_id");
    if (!id || sqlite3_step(id.get()) != SQLITE_ROW) return failed();
    if (sqlite3_column_int(id.get(), 0) != kApplicationId)
      return failed("it is a database of another program");

    // The value column has no declared type, so each value keeps the kind it was written with.
    Statement rows = c->prepare("SELECT key, value FROM prefs");
    if (!rows) return failed();
    int rc;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
      std::string key = columnText(rows.get(), 0);
      // The kind must be read before any conversion of the value.
      switch (sqlite3_column_type(rows.get(), 1)) {
        case SQLITE_INTEGER:
          if (sqlite3_int64 number = sqlite3_column_int64(rows.get(), 1);
              number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) {
            out.values[key] = static_cast<int>(number);
            continue;
          }
          break;
        case SQLITE_TEXT:
          out.values[key] = columnText(rows.get(), 1);
          continue;
      }
      out.oddKeys.push_back(std::move(key));
    }
    if (rc != SQLITE_DONE) return failed();

    c->begin = c->prepare("BEGIN IMMEDIATE");
    c->upsert = c->prepare(
        "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = "
        "excluded.value");
    c->commit = c->prepare("COMMIT");
    c->rollback = c->prepare("ROLLBACK");
    if (!c->begin || !c->upsert || !c->commit || !c->rollback) return failed();
    out.connection = std::move(c);
    return out;
  }

  /// Writes `keys` of `values` in one transaction. Returns SQLITE_OK, or the failing code
  /// with its message in `error`, the transaction rolled back.
  int write(const std::map<std::string, Value>& values, const std::set<std::string>& keys,
            std::string& error) {
    int rc = step(begin);
    for (auto it = keys.begin(); rc == SQLITE_DONE && it != keys.end(); ++it) {
      const std::string& key = *it;
      sqlite3_bind_text(upsert.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      const Value& value = values.at(key);
      if (const int* number = std::get_if<int>(&value)) {
        sqlite3_bind_int(upsert.get(), 2, *number);
      } else {
        const std::string& text = std::get<std::string>(value);
        sqlite3_bind_text(upsert.get(), 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      }
      rc = step(upsert);
      sqlite3_clear_bindings(upsert.get());
    }
    if (rc == SQLITE_DONE) rc = step(commit);
    if (rc == SQLITE_DONE) return SQLITE_OK;
    error = sqlite3_errmsg(db);
    if (!sqlite3_get_autocommit(db)) step(rollback);
    return rc;
  }

  // Runs a statement once and makes it ready for the next use.
  static int step(Statement& s) {
    int rc = sqlite3_step(s.get());
    sqlite3_reset(s.get());
    return rc;
  }
};

std::unique_ptr<PreferenceStore> SqlitePreferenceStore::openProfile(const fs::path& dir, LogLine log,
                                                                    Timestamp timestamp) {
  const std::string memoryOnly = "; this run keeps the profile in memory only";
  // Each way of giving up on the file says why in one line; the store's saves then fail with it.
  auto unkept = [&log](const std::string& why) {
    log("profile: " + why);
    return std::make_unique<MemoryPreferenceStore>(why);
  };
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec)
    return unkept("cannot create the profile folder " + dir.string() + " (" + ec.message() + ")" +
                  memoryOnly + " (give a writable folder instead)");
  const fs::path file = dir / kFileName;
  auto inUse = [&] {
    log("profile: " + dir.string() +
        " is in use by another running copy of the game; close it, or give this one another --profile");
    return nullptr;
  };
  auto lock = std::make_unique<FolderLock>();
  lock->fd = lockFolder(dir);
  if (lock->fd == -2) return inUse();
  // A zero-length file holds nothing to keep (a crash or a full disk at its creation left it).
  std::error_code sizeError;
  const bool existed =
      pathTaken(file) && !(fs::is_regular_file(file, sizeError) && fs::file_size(file, sizeError) == 0);
  Connection::Opened opened = Connection::open(file);

  if (!opened.connection) {
    const std::string reason = " (" + opened.error + ")";
    // A program without the folder lock (another tool, an older build) is writing it just now.
    if (opened.inUse) return inUse();
    if (!existed) {
      // Leave nothing behind: a half-made file would read as a damaged profile next time.
      removeCreated(file);
      return unkept("cannot create " + file.string() + reason + memoryOnly);
    }
    const fs::path aside = asideName(file, timestamp());
    if (std::error_code moveError = moveAside(file, aside))
      return unkept(file.string() + " could not be read" + reason + " nor moved aside (" +
                    moveError.message() + ")" + memoryOnly + " and leaves the file as it is");
    Connection::Opened fresh = Connection::open(file);
    if (!fresh.connection)
      return unkept(file.string() + " could not be read" + reason + "; moved it to " + aside.string() +
                    ", but cannot create a fresh profile (" + fresh.error + ")" + memoryOnly);
    log("profile: " + file.string() + " could not be read" + reason + "; moved it to " + aside.string() +
        " and started a fresh profile with default values");
    opened = std::move(fresh);
  }

  if (!opened.oddKeys.empty()) {
    std::string keys;
    for (const std::string& key : opened.oddKeys) keys += (keys.empty() ? "'" : ", '") + key + "'";
    log("profile: " + file.string() + " holds values that are neither 32-bit integers nor text under " +
        keys + "; they read as defaults until the game writes them again");
  }
  auto store = std::unique_ptr<SqlitePreferenceStore>(new SqlitePreferenceStore(
      file, std::move(opened.connection), std::move(opened.values), std::move(log)));
  store->lock_ = std::move(lock);
  return store;
}

std::string SqlitePreferenceStore::localTimestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

SqlitePreferenceStore::SqlitePreferenceStore(fs::path file, std::unique_ptr<Connection> connection,
                                             std::map<std::string, Value> values, LogLine log)
    : file_(std::move(file)),
      connection_(std::move(connection)),
      values_(std::move(values)),
      log_(std::move(log)) {}

SqlitePreferenceStore::~SqlitePreferenceStore() = default;

int SqlitePreferenceStore::getInt(const std::string& key, int defaultValue) const {
  auto it = values_.find(key);
  const int* value = it == values_.end() ? nullptr : std::get_if<int>(&it->second);
  return value ? *value : defaultValue;
}

std::string SqlitePreferenceStore::getString(const std::string& key, const std::string& defaultValue) const {
  auto it = values_.find(key);
  const std::string* value = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
  return value ? *value : defaultValue;
}

void SqlitePreferenceStore::setInt(const std::string& key, int value) {
  write(key, value);
}

void SqlitePreferenceStore::setString(const std::string& key, const std::string& value) {
  write(key, value);
}

void SqlitePreferenceStore::write(const std::string& key, Value value) {
  values_[key] = std::move(value);
  unsaved_.insert(key);
}

bool SqlitePreferenceStore::save() {
  if (unsaved_.empty()) return true;
  std::string error;
  if (!connection_) {
    // The file went away under us: write the whole profile, saved values included, to a new one.
    std::error_code ignored;
    fs::create_directories(file_.parent_path(), ignored);
    Connection::Opened reopened = Connection::open(file_);
    connection_ = std::move(reopened.connection);
    error = reopened.error;
    if (connection_)
      for (const auto& [key, value] : values_) unsaved_.insert(key);
  }
  if (connection_) {
    int rc = connection_->write(values_, unsaved_, error);
    if (rc == SQLITE_OK) {
      unsaved_.clear();
      failing_ = false;
      saveError_.clear();
      return true;
    }
    // Deleted or renamed: this connection can never write again, so the next save reopens.
    if (rc == SQLITE_READONLY_DBMOVED) {
      connection_.reset();
      error = "the file was deleted or moved while the game ran";
    }
  }
  // The game saves after every change; one line per run of failures is enough.
  if (!failing_)
    log_("profile: cannot save to " + file_.string() + " (" + error + "); keeping " +
         std::to_string(unsaved_.size()) + " unsaved value(s) in memory and trying again at the next save");
  failing_ = true;
  saveError_ = "cannot save to " + file_.string() + " (" + error + ")";
  return false;
}

fs::path defaultProfileDir() {
  // A relative XDG_DATA_HOME is invalid by the XDG rules and ignored.
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && *dataHome && fs::path(dataHome).is_absolute()) return fs::path(dataHome) / "munchtown";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share" / "munchtown";
  return ".munchtown";
}

}  // namespace mt

// Fuzz target: any bytes as the values a stored profile holds when the game starts. The input is
// read as rows (a key, a kind, the value's bytes) written into a fresh profile file; the game then
// opens it as at launch, shows the menu, plays into a match, pays a match end and opens the menu
// again. Every start must come up in bounded time, with no arithmetic fault on any stored value.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "automation/Automation.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "progression/Profile.h"
#include "scenes/Game.h"
#include "scenes/TownData.h"

namespace {

namespace fs = std::filesystem;

/// The keys the game reads, then room for a key spelled by the input.
std::vector<std::string> knownKeys() {
  std::vector<std::string> keys = {
      profile::coins.key,      profile::Xp.key,           profile::XpLevel.key,    profile::Best.key,
      profile::PlayerName.key, profile::speedbottles.key, profile::dmgbottles.key, profile::FirstTime.key,
      profile::Hint.key,       profile::selectedSkin.key, profile::SoundOn.key,    profile::MusicOn.key,
      profile::VibrationOn.key};
  for (int i = 0; i < 12; ++i) keys.push_back(profile::skinKey(i).key);
  for (const char* rank : profile::kRankNames) keys.emplace_back(rank);
  return keys;
}

/// Reads the input front to back; past its end every read gives zeros.
struct Bytes {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool more() const { return at < size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
  uint64_t wide(int count) {
    uint64_t v = 0;
    for (int i = 0; i < count; ++i) v |= uint64_t(byte()) << (8 * i);
    return v;
  }
  std::string text() {
    size_t n = byte() % 80;
    std::string s;
    while (n-- && more()) s.push_back(char(byte()));
    return s;
  }
};

/// Writes the rows as the profile file of `dir`, laid out as the game lays out its own.
void writeProfile(const fs::path& dir, Bytes in) {
  fs::remove(dir / mt::SqlitePreferenceStore::kFileName);
  sqlite3* db = nullptr;
  sqlite3_open((dir / mt::SqlitePreferenceStore::kFileName).c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
               "CREATE TABLE prefs (key TEXT NOT NULL PRIMARY KEY COLLATE BINARY, value NOT NULL);"
               "PRAGMA application_id = 1299076206;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* put = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1, &put, nullptr);
  static const std::vector<std::string> keys = knownKeys();
  for (int rows = 0; in.more() && rows < 64; ++rows) {
    uint8_t pick = in.byte();
    std::string key = pick < keys.size() ? keys[pick] : in.text();
    sqlite3_bind_text(put, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    switch (in.byte() % 6) {
      case 0:  // a 32-bit integer, the limits as likely as anything
        sqlite3_bind_int(put, 2, int32_t(uint32_t(in.wide(4))));
        break;
      case 1:  // a 64-bit one, mostly out of a key's range
        sqlite3_bind_int64(put, 2, sqlite3_int64(in.wide(8)));
        break;
      case 2: {
        std::string s = in.text();
        sqlite3_bind_text(put, 2, s.data(), int(s.size()), SQLITE_TRANSIENT);
        break;
      }
      case 3: {
        double d;
        uint64_t bits = in.wide(8);
        std::memcpy(&d, &bits, sizeof d);
        sqlite3_bind_double(put, 2, d);
        break;
      }
      case 4: {
        std::string s = in.text();
        sqlite3_bind_blob(put, 2, s.data(), int(s.size()), SQLITE_TRANSIENT);
        break;
      }
      default:
        sqlite3_bind_int(put, 2, int(int8_t(in.byte())));  // small values near the edges of flags
        break;
    }
    sqlite3_step(put);
    sqlite3_reset(put);
  }
  sqlite3_finalize(put);
  sqlite3_close(db);
}

/// A folder of this run's own, removed when the run ends.
fs::path scratchFolder() {
  static char name[] = "/tmp/munchtown-fuzz-profile-XXXXXX";
  if (!mkdtemp(name)) std::abort();
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(name, ignored);
  });
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path dir = scratchFolder();
  writeProfile(dir, Bytes{data, size});
  mt::HeadlessRunner runner(7);
  mt::Runtime& rt = runner.runtime();
  auto store = mt::SqlitePreferenceStore::openProfile(dir, [](const std::string&) {});
  if (!store) __builtin_trap();  // nothing else holds the folder
  rt.setPrefs(std::move(store));
  game::install(rt, town::defaults());
  rt.scenes().loadNow(rt.scene(), game::kGameScene);
  automation::Driver driver(rt, runner.frameTime());
  for (const char* line : {R"({"cmd":"advance","seconds":0.3})", R"({"cmd":"click","object":"StartButton"})",
                           R"({"cmd":"advance","seconds":4.5})",
                           R"({"cmd":"call","behaviour":"Manager","op":"PlayerKilledContinue"})",
                           R"({"cmd":"advance","seconds":1})", R"({"cmd":"load","index":1})",
                           R"({"cmd":"advance","seconds":0.3})"})
    driver.handle(line);
  return 0;
}

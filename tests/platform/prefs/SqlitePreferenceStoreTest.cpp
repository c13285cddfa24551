/*
 * Checks SQLite-backed preferences against a real profile folder: values outlive a restart only
 * once saved, an unreadable profile is moved aside and replaced, and a profile that can't be
 * created leaves the game running on memory alone. The fixture supplies a folder, a fixed clock
 * and a log vector, which is how tests see what the store reported. A store has to be released
 * before its folder is opened again, because a second opening meanwhile returns null. The last
 * test stands apart and checks how the default folder is picked from the environment.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/prefs/SqlitePreferenceStore.h"

namespace mt {
namespace {

namespace fs = std::filesystem;

// The clock given to the store returns this fixed text, so the name of a moved file is known in
// advance: profile.db.unreadable-20240102-030405, with -2 after it when that name is taken.
constexpr const char* kStamp = "20240102-030405";

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// caller goes on. The parent folder must already exist: a failed open is silent here.
void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// While alive, no file of this process grows past `bytes`: writes fail as on a full disk.
class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
    // Only the soft limit is lowered. The hard limit stays, which is what lets the destructor
    // raise the soft one again without special rights.
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FullDisk() {
    // The limit goes back before the signal handler, so no write can meet the low limit while
    // SIGXFSZ has its killing default again.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

// A fresh profile folder per test, named after the test (and the process, so two builds
// running the suite at once never share one).
class ProfileStore : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name)
      if (c == '/') c = '_';
    root = fs::temp_directory_path() / ("munchtown-prefs-" + std::to_string(::getpid()) + "-" + name);
    // Clears what a crashed run with the same process id may have left. `dir` itself is not
    // created, so the store has to make it; tests that plant a file there first create it
    // themselves.
    fs::remove_all(root);
    fs::create_directories(root);
    dir = root / "profile";
  }
  void TearDown() override { fs::remove_all(root); }

  /// Opens the profile in `dir` as the game does at launch; a "restart" is reset() then open().
  std::unique_ptr<PreferenceStore> open() {
    return SqlitePreferenceStore::openProfile(
        dir, [this](const std::string& line) { log.push_back(line); }, [] { return std::string(kStamp); });
  }
  fs::path file() const { return dir / SqlitePreferenceStore::kFileName; }
  fs::path aside(const std::string& counter = "") const {
    return dir / (std::string("profile.db.unreadable-") + kStamp + counter);
  }

  fs::path root;
  fs::path dir;
  std::vector<std::string> log;
};

TEST_F(ProfileStore, ValuesSurviveRestartOnlyAfterSave) {
  auto store = open();
  store->setInt("coins", 250);
  store->setString("PlayerName", "Bea");
  store->save();
  store->setInt("Xp", 40);
  store->setInt("coins", 10);
  EXPECT_EQ(store->getInt("Xp", 0), 40) << "reads see writes not yet saved";
  EXPECT_EQ(store->getInt("coins", 100), 10);
  // Release first, then open: in a bare `store = open()` the new opening would run while the old
  // store still holds the profile, and would return null.
  store.reset();

  store = open();
  EXPECT_EQ(store->getInt("coins", 100), 250);
  EXPECT_EQ(store->getString("PlayerName", "You"), "Bea");
  EXPECT_EQ(store->getInt("Xp", 0), 0) << "a write never saved is gone after a restart";
  EXPECT_TRUE(log.empty());
}

TEST_F(ProfileStore, KeysAreExactAndEachValueKeepsItsKind) {
  auto store = open();
  store->setInt("coins", 7);
  store->setInt("Coins", 8);
  store->setString("PlayerName", "");
  store->setString("Gold 3", "it's; DROP TABLE prefs; --");
  store->setInt("u4", 1);
  store->setString("u4", "now text");  // a later write of the other kind replaces the value
  store->save();

  // Run twice, first on the store that took the writes and then on a reopened one, so both must
  // give the same answers.
  auto expectProfile = [](const PreferenceStore& s) {
    EXPECT_EQ(s.getInt("coins", 100), 7);
    EXPECT_EQ(s.getInt("Coins", 100), 8);
    EXPECT_EQ(s.getInt("coins ", 100), 100);
    EXPECT_EQ(s.getString("coins", "none"), "none") << "an integer read as text gives the default";
    EXPECT_EQ(s.getString("PlayerName", "You"), "") << "an empty name is a value, not an absent key";
    EXPECT_EQ(s.getString("Gold 3", ""), "it's; DROP TABLE prefs; --");
    EXPECT_EQ(s.getInt("Gold 3", -1), -1) << "text read as an integer gives the default";
    EXPECT_EQ(s.getString("u4", ""), "now text");
    // The earlier integer was 1, so getting the default 0 shows that the text write replaced it
    // instead of leaving it beside the text.
    EXPECT_EQ(s.getInt("u4", 0), 0);
  };
  expectProfile(*store);
  store.reset();
  store = open();
  expectProfile(*store);
  EXPECT_TRUE(log.empty());
}

struct UnreadableCase {
  const char* name;
  std::optional<std::string> bytes;  ///< written as profile.db; none: a folder stands in its place
};

class UnreadableProfile : public ProfileStore, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableProfile, IsMovedAsideOnceAndTheGameStartsFromDefaults) {
  fs::create_directories(dir);
  if (GetParam().bytes)
    writeFile(file(), *GetParam().bytes);
  else
    fs::create_directories(file() / "inside");

  auto store = open();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(contains(log[0], file().string())) << log[0];
  EXPECT_TRUE(contains(log[0], aside().string())) << log[0];
  if (GetParam().bytes)
    EXPECT_EQ(readFile(aside()), *GetParam().bytes) << "the unreadable file is kept byte for byte";
  else
    EXPECT_TRUE(fs::is_directory(aside() / "inside"));
  EXPECT_EQ(store->getInt("coins", 100), 100);

  store->setInt("coins", 130);
  store->save();
  store.reset();
  store = open();
  EXPECT_EQ(store->getInt("coins", 100), 130) << "the fresh profile works and keeps what it saves";
  EXPECT_EQ(log.size(), 1u);
}

// The damaged case starts with the true 16-byte header, its closing zero byte kept by the explicit
// length, and goes on with 4080 filler bytes, 4096 in all. The last argument supplies the test
// name suffix, which GoogleTest requires to be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableProfile,
    ::testing::Values(UnreadableCase{"Garbage", std::string("\x01\x7f garbage, not a profile \xff\xfe")},
                      UnreadableCase{"DamagedDatabase",
                                     std::string("SQLite format 3\0", 16) + std::string(4080, '\x5a')},
                      UnreadableCase{"FolderInItsPlace", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileStore, MovingAsideNeverOverwritesAnEarlierCopy) {
  fs::create_directories(dir);
  writeFile(aside(), "earlier copy");
  writeFile(file(), "garbage");

  auto store = open();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(contains(log[0], aside("-2").string())) << log[0];
  EXPECT_EQ(readFile(aside()), "earlier copy");
  EXPECT_EQ(readFile(aside("-2")), "garbage");
  EXPECT_EQ(store->getInt("coins", 100), 100);
}

TEST_F(ProfileStore, FailedSaveKeepsWritesForTheNextSaveAndLosesNothingSaved) {
  auto store = open();
  store->setInt("coins", 300);
  store->save();
  fs::remove_all(dir);  // the profile folder is deleted while the game runs

  store->setInt("Xp", 7);
  store->save();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(contains(log[0], "cannot save to " + file().string())) << log[0];
  store->setInt("Best", 12);
  store->save();
  EXPECT_EQ(log.size(), 1u);
  store.reset();

  store = open();
  // The file that first received 300 was deleted, so this value can only come from the running
  // store writing out everything it holds, not just the writes since the last save.
  EXPECT_EQ(store->getInt("coins", 100), 300);
  EXPECT_EQ(store->getInt("Xp", 0), 7);
  EXPECT_EQ(store->getInt("Best", 0), 12);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(ProfileStore, ProfileThatCannotBeCreatedLeavesNoFileBehind) {
  fs::create_directories(dir);
  writeFile(file(), "");  // what an earlier failed creation used to leave
  // Each launch adds exactly one log line, hence launch + 1. `store` is declared after `full`, so
  // it is also destroyed while the limit still holds.
  for (int launch = 0; launch < 3; ++launch) {
    FullDisk full(0);
    auto store = open();
    ASSERT_EQ(log.size(), size_t(launch + 1));
    EXPECT_TRUE(contains(log.back(), "profile: cannot create " + file().string())) << log.back();
    EXPECT_NE(dynamic_cast<MemoryPreferenceStore*>(store.get()), nullptr);
  }
  EXPECT_TRUE(fs::is_empty(dir)) << "no profile.db and nothing moved aside";
  EXPECT_EQ(open()->getInt("coins", 100), 100);
  EXPECT_TRUE(fs::exists(file())) << "with room again the profile is created";
}

TEST_F(ProfileStore, SaveOnAFullDiskSaysWhyAndKeepsTheValue) {
  // Opened before the limit starts, so creating the profile succeeds and only the save can fail.
  auto store = open();
  store->setInt("coins", 300);
  {
    FullDisk full(1);
    EXPECT_FALSE(store->save());
    EXPECT_TRUE(contains(store->saveError(), "cannot save to " + file().string())) << store->saveError();
    EXPECT_EQ(store->getInt("coins", 100), 300);
  }
  EXPECT_TRUE(store->save());
  EXPECT_EQ(store->saveError(), "");
  store.reset();
  EXPECT_EQ(open()->getInt("coins", 100), 300);
}

TEST_F(ProfileStore, FolderThatCannotBeCreatedFallsBackToMemory) {
  // A folder can't be made beneath a regular file, whatever rights the process has, so this fails
  // the same way for root too.
  writeFile(root / "plain-file", "");
  dir = root / "plain-file" / "profile";

  auto store = open();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(contains(log[0], dir.string())) << log[0];
  ASSERT_NE(dynamic_cast<MemoryPreferenceStore*>(store.get()), nullptr);
  store->setInt("coins", 90);
  EXPECT_FALSE(store->save()) << "a value kept in memory only is not saved";
  EXPECT_TRUE(contains(store->saveError(), "cannot create the profile folder " + dir.string()))
      << store->saveError();
  EXPECT_EQ(store->getInt("coins", 100), 90);
}

TEST_F(ProfileStore, OneProfileIsOpenInOneStoreAtATime) {
  auto first = open();
  first->setInt("coins", 140);
  ASSERT_TRUE(first->save());

  EXPECT_EQ(open(), nullptr) << "a second game on the same profile is turned away";
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(contains(log[0], dir.string() + " is in use by another running copy of the game")) << log[0];
  EXPECT_EQ(fs::directory_iterator(dir)->path().filename(), SqlitePreferenceStore::kFileName)
      << "the lock leaves no file of its own";

  first->setInt("coins", 150);
  EXPECT_TRUE(first->save()) << "the game that holds it plays on";
  first.reset();
  auto second = open();
  ASSERT_NE(second, nullptr) << "free again once the first has gone";
  EXPECT_EQ(second->getInt("coins", 100), 150);
}

TEST(DefaultProfileDir, FollowsTheDataHomeThenHomeThenTheCurrentFolder) {
  struct Case {
    const char* dataHome;
    const char* home;
    fs::path expected;
  };
  // An empty or relative data home is passed over in favour of HOME; with neither variable set the
  // result is relative to the current folder.
  const Case cases[] = {
      {"/data", "/home/bea", "/data/munchtown"},
      {nullptr, "/home/bea", "/home/bea/.local/share/munchtown"},
      {"", "/home/bea", "/home/bea/.local/share/munchtown"},
      {"relative/data", "/home/bea", "/home/bea/.local/share/munchtown"},
      {nullptr, nullptr, ".munchtown"},
  };
  // Copies the value, because the pointer from getenv may not survive a later setenv. An unset
  // variable gives nullopt, so it can be told from an empty one and restored as unset.
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  auto put = [](const char* name, const char* value) {
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  };
  const auto dataHome = saved("XDG_DATA_HOME");
  const auto home = saved("HOME");
  for (const Case& c : cases) {
    put("XDG_DATA_HOME", c.dataHome);
    put("HOME", c.home);
    EXPECT_EQ(defaultProfileDir(), c.expected)
        << (c.dataHome ? c.dataHome : "(unset)") << " / " << (c.home ? c.home : "(unset)");
  }
  // The checks above are EXPECTs, which don't leave the function, so the environment is restored
  // even after a mismatch.
  put("XDG_DATA_HOME", dataHome ? dataHome->c_str() : nullptr);
  put("HOME", home ? home->c_str() : nullptr);
}

}  // namespace
}  // namespace mt

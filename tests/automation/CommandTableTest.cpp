// The protocol is declared once, in the driver's command table; the game answers every command
// on it, and the README's table, the Python client and the fuzz seeds name the same commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "automation/Automation.h"
#include "platform/core/HeadlessRunner.h"
#include "scenes/Game.h"
#include "scenes/TownData.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The environment variable wins over the path compiled in, so a test already built can read a
// source tree that lies elsewhere.
std::string source() {
  const char* s = std::getenv("MUNCHTOWN_SOURCE");
  return s ? s : MUNCHTOWN_SOURCE_DIR;
}

// A file that cannot be opened reads as empty text; the comparison that uses the text then fails,
// not this function.
std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::set<std::string> tableNames() {
  std::set<std::string> out;
  for (const automation::CommandSpec& c : automation::commands()) out.insert(std::string(c.name));
  return out;
}

}  // namespace

TEST(CommandTable, TheGameAnswersEveryCommandOfTheTableAndOnlyThose) {
  mt::HeadlessRunner runner(3);
  game::install(runner.runtime(), town::defaults());
  runner.runtime().scenes().loadNow(runner.scene(), game::kGameScene);
  automation::Driver driver{runner.runtime(), 1.0 / 60};
  for (const automation::CommandSpec& c : automation::commands()) {
    // A sample that is not valid JSON throws here, which fails the test.
    json sample = json::parse(c.sample);
    EXPECT_EQ(sample.at("cmd"), c.name) << "the sample of " << c.name << " is another command's";
    json answer = json::parse(driver.handle(std::string(c.sample)));
    // Only the unknown-command error counts: a sample refused for its arguments or for the scene's
    // state still shows that the game knows the command. A successful answer has no error and
    // reads as an empty string.
    EXPECT_EQ(answer.value("error", "").find("unknown command"), std::string::npos)
        << c.name << ": " << answer;
  }
  // A misspelt name pins the exact wording searched for above; if that wording changed unnoticed,
  // the loop would pass for any command.
  json unknown = json::parse(driver.handle(R"({"cmd":"advnce","seconds":1})"));
  EXPECT_EQ(unknown.value("error", ""), "unknown command \"advnce\"");
}

TEST(CommandTable, TheReadmeTheClientAndTheFuzzSeedsNameTheSameCommands) {
  const std::set<std::string> table = tableNames();
  // With an empty table the loop at the end would check nothing and pass.
  ASSERT_GE(table.size(), 20u);

  // The README's automation section: every command it shows as {"cmd":"X" is on the table.
  const std::string readme = readFile(fs::path(source()) / "README.md");
  std::set<std::string> documented;
  // Matches lower-case letters and dots, as in prefs.get, with no space after the colon; a name
  // written otherwise in the README is not collected.
  static const std::regex shown(R"re(\{"cmd":"([a-z.]+)")re");
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), shown); it != std::sregex_iterator();
       ++it)
    documented.insert((*it)[1].str());
  EXPECT_EQ(documented, table) << "the README's commands and the driver's table differ";

  const std::string client = readFile(fs::path(source()) / "scripts" / "automation" / "munchtown.py");
  std::set<std::string> seeds;
  for (const auto& entry :
       fs::directory_iterator(fs::path(source()) / "fuzz" / "corpus" / "automation_line")) {
    // Line ends at the end of a seed file are dropped, since the seed must otherwise equal the
    // sample byte for byte.
    std::string text = readFile(entry.path());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    seeds.insert(text);
  }
  for (const automation::CommandSpec& c : automation::commands()) {
    // The indent and the opening bracket make this match a whole method name, not the beginning of
    // a longer one.
    EXPECT_NE(client.find("    def " + std::string(c.client) + "("), std::string::npos)
        << "the Python client has no method " << c.client << " for " << c.name;
    EXPECT_TRUE(seeds.count(std::string(c.sample))) << "no fuzz seed holds the sample of " << c.name;
  }
}

// The shipped program, not a test binary, must know every class the game publishes: a class
// whose only reference sits in its own object file is lost when the program links the game
// library, so this asks the real executable over its automation protocol.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "creatures/health.h"
#include "creatures/hitBox.h"
#include "hud/PointsPopups.h"
#include "match/Manager.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/core/Runtime.h"
#include "scenes/Game.h"
#include "villagers/NpcSpawner.h"

namespace fs = std::filesystem;

TEST(PublishedClasses, TheRealProgramKnowsEveryClassOnTheList) {
  const char* binary = std::getenv("MUNCHTOWN_BINARY");
  ASSERT_NE(binary, nullptr) << "MUNCHTOWN_BINARY names the munchtown executable (CTest sets it)";
  fs::path dir = fs::temp_directory_path() / ("munchtown-classes-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    std::ofstream in(dir / "in.jsonl");
    for (const auto* info : game::publishedClasses())
      in << nlohmann::json{{"cmd", "list"}, {"behaviour", info->name}}.dump() << "\n";
    in << R"({"cmd":"quit"})"
       << "\n";
  }
  std::string command = std::string("'") + binary + "' automate --seed 3 --profile '" + dir.string() +
                        "/profile' < '" + (dir / "in.jsonl").string() + "' > '" +
                        (dir / "out.jsonl").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::ifstream out(dir / "out.jsonl");
  std::string line;
  for (const auto* info : game::publishedClasses()) {
    ASSERT_TRUE(std::getline(out, line)) << "no answer for " << info->name;
    nlohmann::json answer = nlohmann::json::parse(line, nullptr, false);
    EXPECT_EQ(answer.value("ok", false), true) << info->name << ": " << line;
  }
  fs::remove_all(dir);
}

namespace {

/// Every template the scene's behaviours hold: the opponent, the villager group, the pop-up, the
/// effects of a meal and a bite.
std::vector<mt::Template> templatesOf(mt::Scene& scene) {
  std::vector<mt::Template> out;
  for (mt::Behaviour* b : scene.behaviours()) {
    if (auto* m = dynamic_cast<Manager*>(b)) out.push_back(m->enemy);
    if (auto* n = dynamic_cast<NpcSpawner*>(b)) out.push_back(n->villigarGroup);
    if (auto* p = dynamic_cast<PointsPopups*>(b)) out.push_back(p->popup);
    if (auto* h = dynamic_cast<health*>(b)) out.push_back(h->_deathParticle);
    if (auto* h = dynamic_cast<hitBox*>(b)) out.push_back(h->_explosion);
  }
  std::erase_if(out, [](const mt::Template& t) { return !t; });
  return out;
}

}  // namespace

// The scene holds more than it shows at first: what its templates build (an opponent, a group of
// villagers) joins it later, and must be on the list too.
TEST(PublishedClasses, EveryClassInTheGameSceneAndItsTemplatesIsOnTheList) {
  mt::HeadlessRunner runner(5);
  game::install(runner.runtime(), town::defaults());
  runner.runtime().scenes().loadNow(runner.scene(), game::kGameScene);
  runner.runFrames(2);
  std::vector<mt::Template> templates = templatesOf(runner.scene());
  EXPECT_GE(templates.size(), 3u) << "the opponent, the villager group and the pop-up at least";
  std::set<std::string> built;
  for (const mt::Template& t : templates) {
    built.insert(t.name());
    mt::instantiate(t, mt::Vec3(0), mt::identityRotation());
  }
  EXPECT_TRUE(built.count("Opponent")) << "the opponent template was not found";
  std::set<std::string> listed;
  for (const auto* info : game::publishedClasses()) listed.insert(info->name);
  for (mt::Behaviour* b : runner.scene().behaviours()) {
    if (!b || !b->classInfo()) continue;
    EXPECT_TRUE(listed.count(b->classInfo()->name)) << b->classInfo()->name;
  }
}

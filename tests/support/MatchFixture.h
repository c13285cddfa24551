#pragma once
// A small game scene for match and creature tests: a manager with the labels and objects it
// references, laid out as the scene designer would (panels hidden that start hidden), and a
// player's animal with its creature record. Class-wide flags are reset on construction.
#include <functional>
#include <string>
#include <vector>

#include "creatures/xpAnimal.h"
#include "match/Manager.h"
#include "platform/core/HeadlessRunner.h"
#include "progression/PowerupManager.h"
#include "progression/Reward2x.h"
#include "progression/SelectionManager.h"

namespace fixture {

/// Frame time that adds up exactly in binary: 64 frames are one second.
inline constexpr double kExactFrame = 1.0 / 64.0;

inline void resetClassWideFlags() {
  PowerupManager::_dmgBoost = false;
  PowerupManager::_speedBoost = false;
  SelectionManager::firstTime = false;
  Manager::Instance.reset();
}

inline mt::Object& child(mt::Scene& s, mt::Object& parent, const std::string& name, bool shown = true) {
  mt::Object& o = s.create(name, &parent);
  o.setActive(shown);
  return o;
}

inline mt::Text& label(mt::Scene& s, mt::Object& parent, const std::string& name, std::string text = "",
                       bool shown = true) {
  mt::Text& t = child(s, parent, name, shown).add<mt::Text>();
  t.text = std::move(text);
  return t;
}

/// An animal root with its record and the labels, canvas, crown and level-up notice it needs.
inline xpAnimal& makeAnimal(mt::Scene& s, const std::string& name, const std::string& tag) {
  mt::Object& root = s.create(name);
  root.tag = tag;
  mt::Object& canvas = child(s, root, name + " canvas", false);
  mt::Object& crown = child(s, root, name + " crown", false);
  mt::Object& levelUp = child(s, root, name + " level up", false);
  mt::Text& nameText = label(s, canvas, name + " name");
  mt::Text& pointsText = label(s, canvas, name + " points");
  mt::Text& levelText = label(s, canvas, name + " level");
  mt::Text& neededText = label(s, canvas, name + " needed");
  mt::Image& bar = child(s, canvas, name + " bar").add<mt::Image>();
  xpAnimal& rec = root.add<xpAnimal>();
  rec._canvas = mt::Ref<mt::Object>(canvas);
  rec._crown = mt::Ref<mt::Object>(crown);
  rec._levelUpBox = mt::Ref<mt::Object>(levelUp);
  rec._nameText = mt::Ref<mt::Text>(nameText);
  rec._pointsText = mt::Ref<mt::Text>(pointsText);
  rec._levelText = mt::Ref<mt::Text>(levelText);
  rec._pointsNeededText = mt::Ref<mt::Text>(neededText);
  rec._fillBar = mt::Ref<mt::Image>(bar);
  return rec;
}

/// The manager and everything it references.
struct MatchScene {
  Manager* manager = nullptr;
  xpAnimal* player = nullptr;
  mt::Object* spawn = nullptr;

  /// Builds into `s`; `rows` live and final standings rows.
  static MatchScene build(mt::Scene& s, int rows = 3) {
    mt::Scene::BuildScope scope(s);
    MatchScene out;
    mt::Object& root = s.create("Manager");
    Manager& m = root.add<Manager>();
    auto obj = [&](const std::string& name, bool shown) {
      return mt::Ref<mt::Object>(child(s, root, name, shown));
    };
    auto text = [&](const std::string& name, std::string t = "") {
      return mt::Ref<mt::Text>(label(s, root, name, std::move(t)));
    };
    m._startbtn = obj("start button", true);
    m._gameOverBox = obj("game over box", false);
    m._YouDiedBox = obj("you died box", false);
    m._timeUpBox = obj("time up box", false);
    m._mainMenuUI = obj("main menu", true);
    m._GamePlayUI = obj("gameplay ui", false);
    m.mmText = text("minutes");
    m.ssText = text("seconds");
    m._topScores = obj("top scores", false);
    for (int i = 0; i < rows; ++i) {
      m._namesText.push_back(text("name row " + std::to_string(i), "row"));
      m._scoresText.push_back(text("score row " + std::to_string(i), "row"));
      m.finalscores.push_back(obj("final row " + std::to_string(i), false));
      m._finalNamesText.push_back(text("final name " + std::to_string(i), "row"));
      m._finalPointsText.push_back(text("final points " + std::to_string(i), "row"));
    }
    m._killedbox = obj("kill box", false);
    m._killP1 = text("kill p1");
    m._killP2 = text("kill p2");
    mt::Text& countdown = label(s, root, "countdown", "", false);
    m._startTimerText = mt::Ref<mt::Text>(countdown);
    m._HighscoreText = text("high score");
    m._nameField = mt::Ref<mt::InputField>(child(s, root, "name field").add<mt::InputField>());
    m._nameField->onEndEdit = [&m] { m.SaveName(); };
    m._tutorial = obj("tutorial", false);
    m._reward = mt::Ref<Reward2x>(child(s, root, "reward").add<Reward2x>());
    m.vcam = mt::Ref<mt::VirtualCamera>(s.create("match camera").add<mt::VirtualCamera>());
    m.pointslevel = {50, 120, 200, 300, 420, 560};

    mt::Object& spawn = s.create("player spawn");
    spawn.transform().setPosition({4, 0, 6});
    spawn.transform().setRotation(glm::angleAxis(glm::radians(90.f), mt::kUp));
    m._playerSapwns.push_back(mt::Ref<mt::Object>(spawn));

    xpAnimal& player = makeAnimal(s, "Player", "Player");
    m._Player = mt::Ref<mt::Object>(player.object());

    out.manager = &m;
    out.player = &player;
    out.spawn = &spawn;
    return out;
  }
};

/// A runner with a built match scene whose first frame has run (the manager is registered).
struct Match {
  mt::HeadlessRunner runner;
  MatchScene scene;
  explicit Match(double frameTime = kExactFrame, uint64_t seed = 7, int rows = 3)
      : runner((resetClassWideFlags(), seed), frameTime) {
    scene = MatchScene::build(runner.scene(), rows);
  }
  ~Match() { resetClassWideFlags(); }
  Manager& m() { return *scene.manager; }
  xpAnimal& player() { return *scene.player; }
  void firstFrame() { runner.runFrames(1); }
  double now() { return runner.runtime().time(); }
  /// Runs frames until `done` holds (at most `limitSeconds` of game time); true when it held.
  bool runUntil(const std::function<bool()>& done, double limitSeconds = 30) {
    double end = now() + limitSeconds;
    while (!done()) {
      if (now() > end) return false;
      runner.runFrames(1);
    }
    return true;
  }
};

/// Calls `fn(shown)` whenever its object is shown or hidden.
class ActivationProbe : public mt::Component {
 public:
  std::function<void(bool)> onChange;
  void onActiveChanged(bool active) override {
    if (onChange) onChange(active);
  }
};

/// Samples the scene once per frame at render time (after routines, before the end of the
/// frame), which is what a player would see.
class RenderProbe : public mt::FrameService {
 public:
  std::function<void()> sample;
  void render() override {
    if (sample) sample();
  }
};

}  // namespace fixture

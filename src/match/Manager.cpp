#include "match/Manager.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string_view>

#include "creatures/ContentNames.h"
#include "creatures/xpAnimal.h"
#include "match/MatchEvents.h"
#include "platform/core/Runtime.h"
#include "progression/PowerupManager.h"
#include "progression/Profile.h"
#include "progression/Reward2x.h"
#include "progression/SelectionManager.h"

using namespace mt;

Ref<Manager> Manager::Instance;

namespace {

xpAnimal* recordOf(const Manager::Scores& s) {
  Object* animal = s._animal.get();
  return animal ? animal->get<xpAnimal>() : nullptr;
}

bool isPlayer(const Manager::Scores& s) {
  Object* animal = s._animal.get();
  return animal && animal->tag == content::kTagPlayer;
}

/// Shows `value` on the label with a "0" before it when it is below `limit`, as the timer labels
/// want; the text is written only when it changes (once a second).
void showPadded(Text* label, int value, int limit) {
  if (!label) return;
  char digits[16] = {'0'};
  char* begin = digits + (value < limit ? 1 : 0);
  const char* end = std::to_chars(begin, digits + sizeof digits, value).ptr;
  label->show(std::string_view(digits, size_t(end - digits)));
}

/// `t` truncated toward zero, held within the int range (NaN reads as 0).
int wholeSeconds(float t) {
  constexpr float kBelowIntMax = 2147483520.f;  // the largest float below 2^31
  if (!(t == t)) return 0;
  return int(std::clamp(t, -kBelowIntMax, kBelowIntMax));
}

/// A manager kept across a load into a scene without a match (the splash) has lost the panels it
/// drives; it waits, untouched, for the next game scene to replace it.
bool lostItsScene(const Manager& m) {
  return m._gameOverBox.wasSet() && !m._gameOverBox;
}

}  // namespace

Manager::Scores::Scores(Ref<Object> g, std::string _name, int _points)
    : _animal(g), points(_points), name(std::move(_name)) {
  if (const xpAnimal* rec = recordOf(*this)) level = rec->level;
}

void Manager::RefreshStandings() {
  for (Scores& s : scoreList)
    if (xpAnimal* rec = recordOf(s)) {
      s.points = rec->points;
      s.level = rec->level;
    }
}

void Manager::awake() {
  // Each load of the game scene opens on the main-menu view: the skin shop reads this.
  SelectionManager::firstTime = true;
  // A manager kept from the previous load lost its scene with that load: it goes now, together
  // with the object it was kept on (so restarts leave no empty objects behind), and nothing in
  // the new scene's first frame can reach it.
  if (Manager* other = Instance.get(); other && other != this && other->object().keptAcrossLoads()) {
    destroy(other->object());
    Instance = Ref<Manager>(this);
  }
}

void Manager::start() {
  scoreList.clear();
  _HighscoreText->text = std::to_string(profile::Best.read());
  // The player's entry is first for the whole match; its name is never shown.
  scoreList.emplace_back(_Player, "Player", 0);

  int i = Random::range(0, int(_playerSapwns.size()));
  Object& spawn = *_playerSapwns[size_t(i)];
  _Player->transform().setPosition(spawn.transform().position());
  _Player->transform().setLocalRotation(spawn.transform().rotation());
  Vec3 p = _Player->transform().position();
  vcam->transform().setPosition({p.x, 18.f, p.z - 14.f});

  UpdateTime();
  LoadName();

  // A second manager in one scene gives way to this one. A manager that was not kept leaves
  // the place empty, and this one takes it and is kept in turn.
  if (Manager* other = Instance.get(); other && other != this) {
    destroy(*other);
    Instance = Ref<Manager>(this);
  }
  if (!Instance) {
    Instance = Ref<Manager>(this);
    keepAcrossLoads(object());
  }
}

void Manager::update() {
  if (lostItsScene(*this)) {
    stopAllRoutines();  // the countdown and the kill feed drive panels that are gone too
    return;
  }
  if (!(_t > 0) && GameStart && !_gameOverBox->activeSelf()) {
    // Shown beside the you-died box too, should the player have been eaten: either leads on.
    mt::setActive(_timeUpBox, true);
    match::push(match::MatchStopped{match::MatchStopped::Reason::TimeUp});
    _timeStart = false;
    GameStart = false;
  }
  if (_t > 0 && GameStart && _timeStart) {
    _t -= Time::deltaTime();
    UpdateTime();
  }
}

void Manager::UpdateTime() {
  // Whole seconds left, fractions dropped (toward zero). Only a time past what an int holds is
  // held at its end, so the conversion stays defined; everything else shows as it is.
  int s = wholeSeconds(_t);
  showPadded(mmText.get(), s / 60, 10);
  showPadded(ssText.get(), s % 60, 10);
}

void Manager::fixedUpdate() {
  if (lostItsScene(*this)) return;
  ++xx;
  // The leaderboard, the crown and the edge arrows are for the eye only; the standings are kept
  // whether anyone watches or not.
  const bool watched = Runtime::current().watched();
  if (xx >= 11) {
    // Outside a match the counter goes on, so the first refresh comes right after the start.
    if (GameStart) {
      RefreshStandings();
      if (watched) FindPositions(0);
      xx = 0;
    }
  } else if (xx == 4 && GameStart && watched) {
    ShowArrows();
  }
}

void Manager::StartGame() {
  GameStart = true;
  mt::setActive(_startbtn, false);
  mt::setActive(_mainMenuUI, false);
  mt::setActive(_GamePlayUI, true);
  vcam->priority = 15;  // above the menu (12) and skin-shop (8) cameras

  // The bottles only set these values: 10 replaces the points, it is not added.
  xpAnimal* player = scoreList.empty() ? nullptr : recordOf(scoreList.front());
  if (player) {
    if (PowerupManager::_dmgBoost) {
      player->points = 10;
      player->_damage = 3;
    }
    if (PowerupManager::_speedBoost) player->_speed = 5;
    player->_name = profile::PlayerName.read();
  }
  startRoutine(SpawnEnemies());
  startRoutine(StartTime());
}

Routine Manager::StartTime() {
  auto showLabel = [this](bool shown) {
    if (Text* label = _startTimerText.get()) label->object().setActive(shown);
  };
  // Between numbers the label is hidden for one frame; each number's showing is a tick.
  for (int left : {3, 2, 1}) {
    _startTimerText->text = std::to_string(left);
    showLabel(true);
    match::push(match::CountdownTick{left});
    co_await seconds(1.f);
    showLabel(false);
    co_await endOfFrame();
  }
  _startTimerText->text = "GO";
  showLabel(true);
  match::push(match::CountdownTick{0});
  co_await seconds(0.5f);
  mt::setActive(_tutorial, true);
  showLabel(false);
  co_await seconds(0.5f);
  _timeStart = true;
  mt::setActive(_topScores, true);
  // The steering hint stays until the first drag; the match end takes it away with the rest of
  // the match display.
  while (!_canmove) co_await seconds(0.1f);
  mt::setActive(_tutorial, false);
}

void Manager::PlayerKilled() {
  mt::setActive(_YouDiedBox, true);
  match::push(match::MatchStopped{match::MatchStopped::Reason::PlayerEaten});
}

void Manager::PlayerKilledContinue() {
  startRoutine(GameOver());
}

void Manager::LoadName() {
  // A longer stored name shows its start here; the profile keeps it whole until the player edits.
  _nameField->setText(profile::PlayerName.read());
}

void Manager::SaveName() {
  // Exactly as typed: no trimming, and an empty name is stored too.
  profile::PlayerName.write(_nameField->text);
  profile::save();
  LoadName();
}

void Manager::ShowKillStats(std::string p1, std::string p2) {
  _killP1->text = std::move(p1);
  _killP2->text = std::move(p2);
  startRoutine(ShowKillBox());
}

Routine Manager::ShowKillBox() {
  // Each kill has its own routine and no queue: a later kill replaces the names at once and
  // the earlier routine still hides the box at its own time.
  mt::setActive(_killedbox, true);
  co_await seconds(2.f);
  mt::setActive(_killedbox, false);
}

int Manager::SortByPoints(const Scores& p2, const Scores& p1) {
  if (p1.points < p2.points) return -1;
  if (p1.points == p2.points) return 0;
  return 1;
}

std::vector<Manager::Scores> Manager::ranked() const {
  std::vector<const Scores*> order;
  rankInto(order);
  std::vector<Scores> out;
  out.reserve(order.size());
  for (const Scores* s : order) out.push_back(*s);
  return out;
}

void Manager::rankInto(std::vector<const Scores*>& out) const {
  out.clear();
  for (const Scores& s : scoreList) out.push_back(&s);
  // Equal points keep the list's order, the player's first and then the opponents as they
  // spawned, so every build ranks a tie alike.
  std::stable_sort(out.begin(), out.end(),
                   [](const Scores* a, const Scores* b) { return SortByPoints(*a, *b) < 0; });
}

int Manager::FindPositions(int k) {
  const std::vector<Scores> ranked = this->ranked();
  if (ranked.empty()) return -1;

  const std::string profileName = profile::PlayerName.read();

  auto crown = [](const Scores& s, bool shown) {
    if (xpAnimal* rec = recordOf(s)) mt::setActive(rec->_crown, shown);
  };
  // The player's row shows the profile name and is white; an opponent's is in its colour.
  auto fillRow = [&](const Scores& s, Text& nameLabel, Text& pointsLabel, const char* prefix) {
    nameLabel.text = s.name;
    pointsLabel.text = prefix + std::to_string(s.points);
    Color tint = Color::white();
    if (isPlayer(s)) {
      nameLabel.text = profileName;
    } else if (xpAnimal* rec = recordOf(s)) {
      tint = rec->_myColor;
    }
    nameLabel.color = tint;
    pointsLabel.color = tint;
  };

  crown(ranked[0], true);
  for (size_t i = 0; i < ranked.size() && i < _namesText.size(); ++i)
    fillRow(ranked[i], *_namesText[i], *_scoresText[i], " ");
  for (size_t i = 1; i < ranked.size(); ++i) crown(ranked[i], false);

  if (k >= 1)
    for (size_t i = 0; i < _finalNamesText.size() && i < ranked.size(); ++i)
      fillRow(ranked[i], *_finalNamesText[i], *_finalPointsText[i], "x");

  for (size_t i = 0; i < ranked.size(); ++i)
    if (isPlayer(ranked[i])) return int(i);
  return -1;
}

const inspect::ClassInfo& Manager::describe() {
  static const auto guarded = [] {
    inspect::ClassInfo info =

        inspect::ClassBuilder<Manager>("Manager")
            .field("GameStart", &Manager::GameStart)
            .field("_startbtn", &Manager::_startbtn)
            .field("_gameOverBox", &Manager::_gameOverBox)
            .field("_YouDiedBox", &Manager::_YouDiedBox)
            .field("_timeUpBox", &Manager::_timeUpBox)
            .field("_mainMenuUI", &Manager::_mainMenuUI)
            .field("_GamePlayUI", &Manager::_GamePlayUI)
            .field("mmText", &Manager::mmText)
            .field("ssText", &Manager::ssText)
            .field("_t", &Manager::_t)
            .staticField("Instance", &Manager::Instance)
            .field("pointslevel", &Manager::pointslevel)
            .computed("enemy",
                      [](const Manager& m) {
                        return m.enemy ? inspect::Value::ofString(m.enemy.name()) : inspect::Value::null();
                      })
            .field("_spawnPoints", &Manager::_spawnPoints)
            .field("_playerSapwns", &Manager::_playerSapwns)
            .field("_Player", &Manager::_Player)
            .field("_topScores", &Manager::_topScores)
            .field("_namesText", &Manager::_namesText)
            .field("_scoresText", &Manager::_scoresText)
            .field("finalscores", &Manager::finalscores)
            .field("_finalNamesText", &Manager::_finalNamesText)
            .field("_finalPointsText", &Manager::_finalPointsText)
            .field("_killedbox", &Manager::_killedbox)
            .field("_killP1", &Manager::_killP1)
            .field("_killP2", &Manager::_killP2)
            .field("_startTimerText", &Manager::_startTimerText)
            .field("_arrows", &Manager::_arrows)
            .field("_arrowLevel", &Manager::_arrowLevel)
            .field("vcam", &Manager::vcam)
            .field("_EnemyNames", &Manager::_EnemyNames)
            .field("_HighscoreText", &Manager::_HighscoreText)
            .field("_rewardCoinsText", &Manager::_rewardCoinsText)
            .field("_newHighscoreText", &Manager::_newHighscoreText)
            .field("playerPosText", &Manager::playerPosText)
            .field("_nameField", &Manager::_nameField)
            .field("_tutorial", &Manager::_tutorial)
            .field("_newHighScore", &Manager::_newHighScore)
            .field("_rewardsPanel", &Manager::_rewardsPanel)
            .field("Btn1", &Manager::Btn1)
            .field("Btn2", &Manager::Btn2)
            .field("_timeStart", &Manager::_timeStart)
            .field("_canmove", &Manager::_canmove)
            .field("_reward", &Manager::_reward)
            // Each entry reads as [animal, points, name].
            .computed("scoreList",
                      [](const Manager& m) {
                        std::vector<inspect::Value> rows;
                        for (const Scores& s : m.scoreList)
                          rows.push_back(inspect::Value::ofList({inspect::Value::ofReference(s._animal.get()),
                                                                 inspect::Value::ofInt(s.points),
                                                                 inspect::Value::ofString(s.name)}));
                        return inspect::Value::ofList(std::move(rows));
                      })
            .computed("xx", [](const Manager& m) { return inspect::Value::ofInt(m.xx); })
            .op("StartGame", &Manager::StartGame)
            .op("PlayerKilled", &Manager::PlayerKilled)
            .op("PlayerKilledContinue", &Manager::PlayerKilledContinue)
            .op("SaveName", &Manager::SaveName)
            .op("UpdateTime", &Manager::UpdateTime)
            .op("LoadName", &Manager::LoadName)
            .op("ShowArrows", &Manager::ShowArrows)
            .op("ContinueBtn1", &Manager::ContinueBtn1)
            .op("RestartGame", &Manager::RestartGame)
            .build();
    // Every operation drives the match's panels: a manager kept into a scene without them
    // refuses instead of reaching for what is gone.
    for (inspect::Operation& op : info.operations)
      op.call = [call = op.call, name = op.name](Behaviour* self) {
        if (lostItsScene(*dynamic_cast<Manager*>(self)))
          throw std::runtime_error("Manager." + name +
                                   ": this manager's scene is gone; load the game scene first");
        call(self);
      };
    return info;
  }();
  return guarded;
}

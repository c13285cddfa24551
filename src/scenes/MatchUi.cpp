#include "scenes/MatchUi.h"

#include <string>

#include "hud/ArrowLayout.h"
#include "hud/BannerRoom.h"
#include "hud/BiteCues.h"
#include "hud/BuildingDamage.h"
#include "hud/EndBoxPair.h"
#include "hud/FallShake.h"
#include "hud/FirstMatchTip.h"
#include "hud/MatchCues.h"
#include "hud/MatchMusic.h"
#include "hud/PauseMenu.h"
#include "hud/PlayerRowMark.h"
#include "hud/Remains.h"
#include "hud/SteeringRing.h"
#include "hud/ThreatMarks.h"
#include "match/Manager.h"
#include "progression/Profile.h"
#include "progression/Reward2x.h"
#include "progression/SettingsManager.h"
#include "scenes/Game.h"
#include "scenes/ProfileLabel.h"
#include "scenes/SettingsPanel.h"
#include "scenes/ShowCue.h"
#include "scenes/Sounds.h"
#include "scenes/UiKit.h"

using mt::Color;
using mt::Image;
using mt::Object;
using mt::Scene;

namespace game {

namespace {

// The match HUD's frame: panels keep this far from the screen's top and side edges, and the
// leaderboard takes the top-left corner.
constexpr float kTopMargin = 24;
constexpr float kSideMargin = 20;
constexpr mt::Vec2 kBoardSize{380, 300};
constexpr mt::Vec2 kTurnedBoardSize{560, 300};

/// A highlight behind a standings row, shown on the player's row.
Object& rowMark(Scene& s, Object& parent, const std::string& name, mt::Vec2 at, mt::Vec2 size) {
  Object& mark = ui::panel(s, parent, name, {{0.5f, 0.5f}, at, size}, Color{1, 1, 1, 0.22f});
  mark.get<mt::Image>()->cornerRadius = 16;
  mark.setActive(false);
  return mark;
}

/// The main menu: title, best score, the name entry; then the start control and the menu's
/// economy screens.
void mainMenu(Scene& s, Object& c, Manager& m, SettingsManager& settings, const town::TownData& t) {
  // Turned sideways, the title joins the top row between the rank and the wallet, and the rest
  // stands in a middle column from the bottom up, clear of the strip below the top row where
  // the banner goes after a turn.
  Object& menu = ui::fullScreen(s, c, "MainMenu");
  auto& title =
      ui::label(s, menu, "Title", {{0.5f, 1}, {0, -230}, {1000, 170}}, "MUNCH TOWN", 140, ui::kSunny);
  title.bold = true;
  ui::turned(title.object(), {{0.5f, 1}, {0, -80}, {820, 124}});
  auto& tagline = ui::label(s, menu, "Tagline", {{0.5f, 1}, {0, -350}, {1000, 70}},
                            "Eat the town. Grow. Rule the leaderboard!", 44);
  ui::turned(tagline.object(), {{0.5f, 0}, {0, 770}, {1000, 60}});
  Object& best = ui::panel(s, menu, "BestPanel", {{0.5f, 1}, {0, -470}, {520, 100}}, ui::kPanel);
  ui::turned(best, {{0.5f, 0}, {0, 670}, {520, 100}});
  ui::label(s, best, "BestCaption", {{0.5f, 0.5f}, {-110, 0}, {240, 90}}, "BEST", 48, ui::kSunny).bold = true;
  m._HighscoreText = ui::label(s, best, "BestScore", {{0.5f, 0.5f}, {110, 0}, {240, 90}}, "0", 56);
  Object& nameBox = ui::panel(s, menu, "NameField", {{0.5f, 1}, {0, -610}, {640, 126}}, ui::kCream);
  ui::turned(nameBox, {{0.5f, 0}, {0, 535}, {640, 126}});
  auto& field = nameBox.add<mt::InputField>();
  field.placeholder = "Your name";
  field.characterLimit = 14;
  ui::label(s, nameBox, "NameText", {{0.5f, 0.5f}, {0, 0}, {600, 100}}, "", 56, ui::kInk);
  field.onEndEdit = [mr = mt::Ref<Manager>(m)] {
    if (Manager* mm = mr.get()) mm->SaveName();
  };
  field.boundTo = "Manager.SaveName";
  m._nameField = field;
  auto& nameHint = ui::label(s, menu, "NameHint", {{0.5f, 1}, {0, -700}, {640, 50}},
                             "tap to change your name", 32, Color{1, 1, 1, 0.75f});
  ui::turned(nameHint.object(), {{0.5f, 0}, {0, 440}, {640, 50}});

  auto& start = ui::button(s, c, "StartButton", {{0.5f, 0}, {0, 330}, {600, 190}}, "PLAY", ui::kGo, 96);
  ui::turned(start.object(), {{0.5f, 0}, {0, 200}, {600, 190}});
  start.bind(m, &Manager::StartGame, "Manager.StartGame");
  m._startbtn = start.object();
  m._mainMenuUI = menu;
  buildSettingsButton(s, menu, settings);
  buildMenuScreens(s, c, menu, t);
}

/// The match timer, minutes and seconds.
void timer(Scene& s, Object& play, Manager& m) {
  Object& timer = ui::panel(s, play, "Timer", {{0.5f, 1}, {0, -kTopMargin - 50}, {250, 100}}, ui::kPanel);
  m.mmText = ui::label(s, timer, "Minutes", {{0.5f, 0.5f}, {-56, 0}, {96, 90}}, "02", 66);
  ui::label(s, timer, "Separator", {{0.5f, 0.5f}, {0, 4}, {24, 90}}, ":", 66);
  m.ssText = ui::label(s, timer, "Seconds", {{0.5f, 0.5f}, {56, 0}, {96, 90}}, "00", 66);
}

/// One edge arrow with its level label for each opponent the town can hold.
void edgeArrows(Scene& s, Object& play, Manager& m, const town::TownData& t) {
  Object& arrows = ui::fullScreen(s, play, "Arrows");
  auto& layout = arrows.add<ArrowLayout>();
  auto& marks = arrows.add<ThreatMarks>();
  size_t arrowCount = t.spawnPoints.size() - 1;  // the most opponents a match can have
  for (size_t i = 0; i < arrowCount; ++i) {
    std::string n = "Arrow " + std::to_string(i + 1);
    Object& a =
        ui::panel(s, arrows, n, {{0.5f, 0.5f}, {0, 0}, {92, 92}}, Color::white(), Image::Shape::Arrow);
    // Under the number, the threat mark: its colour and shape say threat, equal or prey.
    marks.arrowMarks.push_back(
        ui::panel(s, a, n + " Mark", {{0.5f, 0.5f}, {0, 0}, {72, 72}}, ui::kInk, Image::Shape::Circle));
    // The number in an ink deep enough to read at 4.5:1 on each of the three marks.
    m._arrowLevel.push_back(ui::label(s, a, n + " Level", {{0.5f, 0.5f}, {0, 0}, {80, 80}}, "1", 40,
                                      Color{0.1f, 0.08f, 0.14f, 1}));
    m._arrowLevel.back()->bold = true;
    a.setActive(false);
    m._arrows.push_back(a);
    layout.arrows.push_back(a);
  }
}

/// The kill feed: who ate whom.
void killFeed(Scene& s, Object& play, Manager& m) {
  // Right of the leaderboard, under the timer and the pause button.
  Object& kill = ui::panel(s, play, "KillFeed", {{1, 1}, {-kSideMargin - 320, -kTopMargin - 184}, {640, 84}},
                           ui::kPanel);
  m._killP1 = ui::label(s, kill, "KillEater", {{0.5f, 0.5f}, {-175, 0}, {260, 76}}, "", 42, ui::kSunny,
                        mt::TextAlign::Right);
  ui::label(s, kill, "KillVerb", {{0.5f, 0.5f}, {0, 0}, {80, 76}}, "ate", 38);
  m._killP2 = ui::label(s, kill, "KillEaten", {{0.5f, 0.5f}, {175, 0}, {260, 76}}, "", 42, ui::kCoral,
                        mt::TextAlign::Left);
  kill.setActive(false);
  m._killedbox = kill;
}

/// The start countdown and the steering hint that follows it.
void countdownAndHint(Scene& s, Object& play, Manager& m) {
  auto& countdown =
      ui::label(s, play, "Countdown", {{0.5f, 0.5f}, {0, 160}, {700, 360}}, "3", 300, ui::kSunny);
  countdown.bold = true;
  ui::turned(countdown.object(), {{0.5f, 0.5f}, {0, 0}, {700, 360}});
  countdown.object().setActive(false);
  m._startTimerText = countdown;

  Object& hint = ui::panel(s, play, "SteeringHint", {{0.5f, 0}, {0, 520}, {760, 150}}, ui::kPanel);
  // Turned sideways, the hint and the first match's tip stand side by side, low, so the end
  // boxes keep clear of them.
  ui::turned(hint, {{0.5f, 0}, {-450, 300}, {720, 130}});
  auto& hintText = ui::label(s, hint, "SteeringHintText", {{0.5f, 0.5f}, {0, 0}, {740, 140}},
                             "Drag anywhere to steer", 60);
  ui::turned(hintText.object(), {{0.5f, 0.5f}, {0, 0}, {700, 120}});
  Object& tip = ui::panel(s, hint, "FirstMatchTip", {{0.5f, 0.5f}, {0, -130}, {900, 96}}, ui::kPanel);
  ui::turned(tip, {{0.5f, 0.5f}, {860, 0}, {820, 96}});
  auto& tipText = ui::label(s, tip, "FirstMatchTipText", {{0.5f, 0.5f}, {0, 0}, {880, 90}},
                            "Eat smaller animals, run from bigger ones!", 46, ui::kSunny);
  ui::turned(tipText.object(), {{0.5f, 0.5f}, {0, 0}, {800, 90}});
  // Added before the bottle shop's first frame marks the profile as started.
  hint.add<FirstMatchTip>().tip = tip;
  hint.setActive(false);
  m._tutorial = hint;
}

/// The match's sound cues and vibration, each heard from the HUD object that shows its news.
void matchCues(Object& c, Manager& m) {
  auto& cues = c.add<MatchCues>();
  cues.countdown = m._startTimerText->object();
  cues.beep = sounds::beep;
  cues.go = sounds::go;  // "GO" has its own chord
  cues.levelUp = sounds::levelup;
  cues.timeUpBox = m._timeUpBox;
  cues.timeUp = sounds::timeup;
  cues.eatenBox = m._YouDiedBox;
  cues.eaten = sounds::eaten;
  // Eating, heard from where it happens.
  auto& bites = c.add<BiteCues>();
  bites.villager.takes.assign(std::begin(sounds::biteVillager), std::end(sounds::biteVillager));
  bites.pickup.takes.assign(std::begin(sounds::bitePickup), std::end(sounds::bitePickup));
  bites.building.takes.assign(std::begin(sounds::biteBuilding), std::end(sounds::biteBuilding));
  bites.animal.takes.assign(std::begin(sounds::biteAnimal), std::end(sounds::biteAnimal));
  bites.fall.takes = {sounds::collapse};
  c.add<Remains>();
  c.add<BuildingDamage>();
  c.add<FallShake>();
  auto& music = c.add<MatchMusic>();
  music.menu = sounds::musicMenu;
  music.match = sounds::musicMatch;
  music.finale = sounds::musicFinale;
}

/// The in-match display, hidden until the match starts.
void gamePlay(Scene& s, Object& c, Manager& m, const town::TownData& t) {
  Object& play = ui::fullScreen(s, c, "GamePlayUI");
  timer(s, play, m);
  edgeArrows(s, play, m, t);
  killFeed(s, play, m);
  countdownAndHint(s, play, m);
  // The steering ring, under the finger while it steers.
  Object& ringGroup = ui::fullScreen(s, play, "SteeringRing");
  auto& ring = ringGroup.add<SteeringRing>();
  ring._player = m._Player;
  Object& ringImage = ui::panel(s, ringGroup, "SteeringRingBase", {{0, 0}, {0, 0}, {240, 240}},
                                Color{1, 1, 1, 0.55f}, Image::Shape::Ring);
  Object& knob = ui::panel(s, ringImage, "SteeringRingKnob", {{0.5f, 0.5f}, {0, 0}, {96, 96}},
                           Color{1, 1, 1, 0.8f}, Image::Shape::Circle);
  ringImage.setActive(false);
  knob.setActive(false);
  ring._ring = ringImage;
  ring._knob = knob;
  auto& levelUp =
      ui::label(s, play, "LevelUpNotice", {{0.5f, 0.5f}, {0, -290}, {560, 110}}, "LEVEL UP!", 80, ui::kSunny);
  levelUp.bold = true;
  ui::turned(levelUp.object(), {{0.5f, 0.5f}, {0, -200}, {560, 110}});
  levelUp.object().setActive(false);
  auto& pause = ui::button(s, play, "PauseButton",
                           {{1, 1}, {-kSideMargin - 65, -kTopMargin - 65}, {130, 130}}, "II", ui::kPanel, 64);
  pause.object().get<Image>()->color = ui::kPanel;
  play.setActive(false);
  m._GamePlayUI = play;
}

/// The pause panel over everything, on a dimmed screen: resume, settings and restart.
PauseMenu& pausePanel(Scene& s, Object& c) {
  auto& menu = c.add<PauseMenu>();
  Object& dim = ui::fullScreen(s, c, "PausePanel");
  dim.add<Image>().color = Color{0.05f, 0.04f, 0.1f, 0.6f};
  // Turned sideways, a wide box with the three controls in a row.
  Object& box =
      ui::panel(s, dim, "PauseBox", {{0.5f, 0.5f}, {0, 0}, {720, 820}}, Color{0.2f, 0.18f, 0.33f, 1});
  ui::turned(box, {{0.5f, 0}, {0, 440}, {1500, 560}});
  ui::label(s, box, "PauseTitle", {{0.5f, 1}, {0, -110}, {640, 130}}, "PAUSED", 104, ui::kSunny).bold = true;
  auto& resume =
      ui::button(s, box, "ResumeButton", {{0.5f, 0.5f}, {0, 90}, {520, 150}}, "RESUME", ui::kGo, 72);
  resume.bind(menu, &PauseMenu::Resume, "PauseMenu.Resume");
  ui::turned(resume.object(), {{0.5f, 0.5f}, {-480, -70}, {440, 150}});
  auto& settings = ui::button(s, box, "PauseSettingsButton", {{0.5f, 0.5f}, {0, -90}, {520, 130}}, "SETTINGS",
                              ui::kSky, 60);
  settings.bind(menu, &PauseMenu::Settings, "PauseMenu.Settings");
  ui::turned(settings.object(), {{0.5f, 0.5f}, {0, -70}, {440, 150}});
  auto& restart =
      ui::button(s, box, "RestartButton", {{0.5f, 0.5f}, {0, -250}, {520, 130}}, "RESTART", ui::kCoral, 60);
  restart.bind(menu, &PauseMenu::Restart, "PauseMenu.Restart");
  ui::turned(restart.object(), {{0.5f, 0.5f}, {480, -70}, {440, 150}});
  dim.setActive(false);
  menu._pausePanel = dim;
  menu._settingsButton = settings.object();
  if (Object* button = s.findObject("PauseButton")) {
    menu._pauseButton = *button;
    button->get<mt::Button>()->bind(menu, &PauseMenu::Pause, "PauseMenu.Pause");
  }
  return menu;
}

/// The live leaderboard, top left: five places. Turned sideways, the top row has the width to
/// spare: the board widens so that the longest names read at their full size.
void leaderboard(Scene& s, Object& c, Manager& m) {
  auto place = [](mt::Vec2 size) -> ui::Place {
    return {{0, 1}, {kSideMargin + size.x / 2, -kTopMargin - size.y / 2}, size};
  };
  Object& board = ui::panel(s, c, "Leaderboard", place(kBoardSize), ui::kPanel);
  ui::turned(board, place(kTurnedBoardSize));
  // A row's cells from the board's left edge: the place, the name, then the points with room
  // for six figures at the right edge; the name takes what the board's width leaves it.
  auto cell = [](float left, float width, float y, mt::Text& t) {
    ui::turned(t.object(), {{0.5f, 0.5f}, {left + width / 2 - kTurnedBoardSize.x / 2, y}, {width, 54}});
    return mt::Ref<mt::Text>(t);
  };
  auto& marks = board.add<PlayerRowMark>();
  for (int i = 0; i < 5; ++i) {
    float y = 116 - 58.f * float(i);
    std::string n = std::to_string(i + 1);
    Object& mark = rowMark(s, board, "Leader Mark " + n, {0, y}, {kBoardSize.x - 16, 54});
    ui::turned(mark, {{0.5f, 0.5f}, {0, y}, {kTurnedBoardSize.x - 16, 54}});
    marks.rows.push_back(mark);
    cell(20, 40, y,
         ui::label(s, board, "Leader Place " + n, {{0.5f, 0.5f}, {-150, y}, {40, 54}}, n, 36, ui::kSunny));
    // The points keep room for six figures; the name takes the rest.
    m._namesText.push_back(cell(68, kTurnedBoardSize.x - 68 - 140, y,
                                ui::label(s, board, "Leader Name " + n, {{0.5f, 0.5f}, {-27, y}, {190, 54}},
                                          "", 36, ui::kCream, mt::TextAlign::Left)));
    m._scoresText.push_back(
        cell(kTurnedBoardSize.x - 20 - 106, 106, y,
             ui::label(s, board, "Leader Points " + n, {{0.5f, 0.5f}, {117, y}, {106, 54}}, "", 36,
                       ui::kCream, mt::TextAlign::Right)));
    // Tinted in each rival's colour, they keep to a colour of it that reads on the board.
    m._namesText.back()->minContrast = m._scoresText.back()->minContrast = ui::kLegible;
  }
  board.setActive(false);
  m._topScores = board;
}

/// One of the two boxes that end a match (eaten, time up); its control starts the match end.
Object& endBox(Scene& s, Object& parent, Manager& m, const std::string& name, const std::string& title,
               Color color, const std::string& buttonName) {
  Object& b = ui::panel(s, parent, name, {{0.5f, 0.5f}, {0, 60}, {860, 520}}, ui::kPanel);
  // Turned sideways: shorter and higher up, clear of the steering hint below.
  ui::turned(b, {{0.5f, 0.5f}, {0, 130}, {860, 420}});
  ui::label(s, b, name + " Title", {{0.5f, 0.5f}, {0, 120}, {820, 150}}, title, 104, color).bold = true;
  auto& go = ui::button(s, b, buttonName, {{0.5f, 0.5f}, {0, -120}, {500, 150}}, "CONTINUE", ui::kGo, 72);
  go.bind(m, &Manager::PlayerKilledContinue, "Manager.PlayerKilledContinue");
  b.setActive(false);
  return b;
}

/// The two end boxes over a light dimming of the whole screen, shown while either is up: the
/// match's edge arrows and labels go on beneath them. Eaten and then out of time, both boxes
/// stand side by side.
void endBoxes(Scene& s, Object& c, Manager& m) {
  Object& dim = ui::fullScreen(s, c, "EndBoxes");
  dim.add<Image>().color = Color{0.05f, 0.04f, 0.1f, 0.22f};
  m._YouDiedBox = endBox(s, dim, m, "YouDiedBox", "YOU GOT EATEN!", ui::kCoral, "YouDiedContinue");
  m._timeUpBox = endBox(s, dim, m, "TimeUpBox", "TIME'S UP!", ui::kSunny, "TimeUpContinue");
  // The dimming follows the boxes; its keeper sits beside it, so it runs while the dimming is hidden.
  auto& pair = s.create("EndBoxesLayout", &c).add<EndBoxPair>();
  pair.backdrop = dim;
  pair.left = m._YouDiedBox;
  pair.right = m._timeUpBox;
  dim.setActive(false);
}

/// Match end: place, reward, final standings (ten rows), the new-best badge, then on to the
/// rewards. Upright it is one column short enough to stand below the banner wherever the
/// banner is; turned sideways the standings take the right half and the rest the left.
void matchEnd(Scene& s, Object& c, Manager& m) {
  Object& end = ui::panel(s, c, "MatchEndPanel", {{0.5f, 0.5f}, {0, 0}, {960, 1420}}, ui::kPanel);
  ui::turned(end, {{0.5f, 0}, {0, 448}, {1760, 696}});
  // The coins are paid as the panel shows; a moment after the continue control's own click.
  auto& paid = end.add<ShowCue>();
  paid.clip = sounds::coin;
  paid.delay = 0.25f;
  auto& title =
      ui::label(s, end, "MatchEndTitle", {{0.5f, 1}, {0, -86}, {900, 120}}, "MATCH OVER", 96, ui::kSunny);
  title.bold = true;
  ui::turned(title.object(), {{0.5f, 1}, {-460, -80}, {800, 110}});
  m.playerPosText = ui::label(s, end, "Place", {{0.5f, 1}, {-180, -226}, {400, 140}}, "1st", 120, ui::kCream);
  m.playerPosText->bold = true;
  ui::turned(m.playerPosText->object(), {{0.5f, 1}, {-640, -250}, {340, 140}});
  auto& caption =
      ui::label(s, end, "RewardCaption", {{0.5f, 1}, {200, -182}, {360, 50}}, "COINS EARNED", 40, ui::kSunny);
  ui::turned(caption.object(), {{0.5f, 1}, {-280, -206}, {360, 50}});
  m._rewardCoinsText = ui::label(s, end, "RewardCoins", {{0.5f, 1}, {200, -264}, {360, 90}}, "0", 72);
  ui::turned(m._rewardCoinsText->object(), {{0.5f, 1}, {-280, -288}, {360, 90}});
  auto& marks = end.add<PlayerRowMark>();
  for (int i = 0; i < 10; ++i) {
    std::string n = std::to_string(i + 1);
    float y = -350 - 78.f * float(i);
    Object& row = ui::panel(s, end, "Final Row " + n, {{0.5f, 1}, {0, y}, {860, 72}}, Color{1, 1, 1, 0.12f});
    ui::turned(row, {{0.5f, 1}, {430, -68 - 62.f * float(i)}, {860, 58}});
    Object& mark = rowMark(s, row, "Final Mark " + n, {0, 0}, {852, 64});
    ui::turned(mark, {{0.5f, 0.5f}, {0, 0}, {852, 52}});
    marks.rows.push_back(mark);
    // The row's three labels, their boxes as high as a turned screen's row allows.
    auto cell = [&](mt::Text& t) {
      mt::RectTransform& r = *t.object().get<mt::RectTransform>();
      ui::turned(t.object(), {r.anchor, r.anchoredPosition, {r.size().x, 58}});
      return mt::Ref<mt::Text>(t);
    };
    cell(ui::label(s, row, "Final Place " + n, {{0.5f, 0.5f}, {-380, 0}, {80, 70}}, n, 44, ui::kSunny));
    m._finalNamesText.push_back(cell(ui::label(s, row, "Final Name " + n, {{0.5f, 0.5f}, {-60, 0}, {520, 70}},
                                               "", 44, ui::kCream, mt::TextAlign::Left)));
    m._finalPointsText.push_back(
        cell(ui::label(s, row, "Final Points " + n, {{0.5f, 0.5f}, {320, 0}, {180, 70}}, "", 44, ui::kCream,
                       mt::TextAlign::Right)));
    m._finalNamesText.back()->minContrast = m._finalPointsText.back()->minContrast = ui::kLegible;
    row.setActive(false);
    m.finalscores.push_back(row);
  }
  Object& badge = ui::panel(s, end, "NewHighScore", {{0.5f, 0}, {0, 270}, {700, 110}}, ui::kSunny);
  ui::turned(badge, {{0.5f, 0}, {-460, 250}, {700, 110}});
  ui::label(s, badge, "NewHighScoreCaption", {{0.5f, 0.5f}, {-110, 0}, {420, 100}}, "NEW BEST!", 60, ui::kInk)
      .bold = true;
  m._newHighscoreText =
      ui::label(s, badge, "NewHighScoreValue", {{0.5f, 0.5f}, {200, 0}, {220, 100}}, "0", 64, ui::kInk);
  // Shown with the panel: the new best is heard after the coins.
  auto& fanfare = badge.add<ShowCue>();
  fanfare.clip = sounds::best;
  fanfare.delay = 0.7f;
  badge.setActive(false);
  m._newHighScore = badge;
  auto& next = ui::button(s, end, "ContinueButton", {{0.5f, 0}, {0, 110}, {500, 150}}, "NEXT", ui::kGo, 72);
  ui::turned(next.object(), {{0.5f, 0}, {-460, 100}, {500, 150}});
  next.bind(m, &Manager::ContinueBtn1, "Manager.ContinueBtn1");
  next.object().setActive(false);
  m.Btn1 = next.object();
  end.setActive(false);
  m._gameOverBox = end;
}

/// Rewards: the coin balance, the double-coins offer with its notices and the control that
/// starts the next match.
void rewards(Scene& s, Object& c, Manager& m, const town::TownData& t) {
  // Over the match end, on a dimmed screen.
  Object& screen = ui::fullScreen(s, c, "RewardsScreen");
  screen.add<Image>().color = Color{0.05f, 0.04f, 0.1f, 0.6f};
  // Turned sideways: the balance on the left, the offer and its notices on the right.
  Object& rewards =
      ui::panel(s, screen, "RewardsPanel", {{0.5f, 0.5f}, {0, 0}, {960, 1400}}, Color{0.2f, 0.18f, 0.33f, 1});
  ui::turned(rewards, {{0.5f, 0}, {0, 448}, {1600, 696}});
  auto& title =
      ui::label(s, rewards, "RewardsTitle", {{0.5f, 1}, {0, -110}, {900, 120}}, "REWARDS", 96, ui::kSunny);
  title.bold = true;
  ui::turned(title.object(), {{0.5f, 1}, {0, -80}, {900, 110}});
  Object& balance = ui::panel(s, rewards, "CoinBalance", {{0.5f, 1}, {0, -300}, {640, 130}}, ui::kPanel);
  ui::turned(balance, {{0.5f, 0.5f}, {-380, 88}, {640, 130}});
  ui::label(s, balance, "CoinBalanceCaption", {{0.5f, 0.5f}, {-150, 0}, {300, 110}}, "YOUR COINS", 48,
            ui::kSunny)
      .bold = true;
  auto& coins = balance.add<ProfileLabel>();
  coins.key = profile::coins.key;
  coins.fallback = profile::coins.fallback;
  // Right of the caption, never under it, however many figures the balance has.
  coins.label = ui::label(s, balance, "CoinBalanceValue", {{0.5f, 0.5f}, {165, 0}, {270, 110}}, "100", 72);
  Object& offer = s.create("DoubleCoins", &rewards);
  auto& r2x = offer.add<Reward2x>();
  auto& watch = ui::button(s, rewards, "DoubleCoinsButton", {{0.5f, 0.5f}, {0, 150}, {640, 170}},
                           "WATCH: 2x COINS", ui::kSky, 60);
  const ui::Place offerTurned{{0.5f, 0.5f}, {380, 88}, {640, 150}};
  ui::turned(watch.object(), offerTurned);
  r2x.Btn2x = watch.object();
  r2x.videoGameId = t.ads.videoGameId;
  // The offer shows with the rewards panel; the button hides itself once pressed.
  watch.bind(r2x, &Reward2x::ShowRewardedVideo, "Reward2x.ShowRewardedVideo");
  auto notice = [&](const std::string& name, const std::string& text, Color color) {
    auto& l = ui::label(s, rewards, name, {{0.5f, 0.5f}, {0, -40}, {860, 100}}, text, 56, color);
    ui::turned(l.object(), {offerTurned.anchor, offerTurned.position, {700, 100}});
    l.object().setActive(false);
    return &l;
  };
  // The paid notice says what the number is: the bonus coins just added to the balance, the
  // caption above the number, both centred whatever the number's width.
  Object& paidNotice = ui::group(s, rewards, "RewardNotice", {{0.5f, 0.5f}, {0, -60}, {860, 220}});
  ui::turned(paidNotice, {offerTurned.anchor, {380, 60}, {700, 220}});
  auto& paidCaption = ui::label(s, paidNotice, "RewardNoticeCaption", {{0.5f, 0.5f}, {0, 55}, {860, 80}},
                                "BONUS COINS PAID", 52, ui::kSunny);
  ui::turned(paidCaption.object(), {{0.5f, 0.5f}, {0, 55}, {700, 80}});
  mt::Text& paid =
      ui::label(s, paidNotice, "RewardNoticeValue", {{0.5f, 0.5f}, {0, -45}, {500, 120}}, "", 96, ui::kCream);
  paid.bold = true;
  paidNotice.add<ShowCue>().clip = sounds::coin;  // the doubled coins are paid as it shows
  paidNotice.setActive(false);
  r2x.Reward = paidNotice;
  r2x._RewardText = paid;
  r2x.Skipped = notice("SkippedNotice", "Video skipped: no bonus", ui::kCoral)->object();
  r2x.Failed = notice("FailedNotice", "No video right now", ui::kCoral)->object();
  auto& again =
      ui::button(s, rewards, "NextMatchButton", {{0.5f, 0}, {0, 150}, {560, 170}}, "PLAY AGAIN", ui::kGo, 72);
  ui::turned(again.object(), {{0.5f, 0}, {0, 110}, {560, 150}});
  again.bind(m, &Manager::RestartGame, "Manager.RestartGame");
  again.object().setActive(false);
  m.Btn2 = again.object();
  screen.setActive(false);
  m._rewardsPanel = screen;
  m._reward = r2x;
}

using Bands = std::vector<std::vector<const char*>>;

/// One screen's banner room: its bands from top to bottom by the names of their panels, and
/// where the screen is laid out otherwise when turned, its turned bands.
void bannerRoom(Scene& s, Object& c, const std::string& name, const Bands& bands, const Bands& turned = {}) {
  auto& room = s.create(name, &c).add<BannerRoom>();
  auto resolve = [&](const Bands& names, std::vector<std::vector<mt::Ref<Object>>>& out) {
    for (const auto& band : names) {
      out.emplace_back();
      for (const char* n : band)
        if (Object* o = s.findObject(n)) out.back().push_back(*o);
    }
  };
  resolve(bands, room.bands);
  resolve(turned, room.turnedBands);
}

void bannerRooms(Scene& s, Object& c) {
  bannerRoom(s, c, "MenuBannerRoom",
             {{"ExperiencePanel", "Wallet"},
              {"Title"},
              {"Tagline"},
              {"BestPanel"},
              {"NameField", "SettingsButton"},
              {"NameHint"},
              {"BottleHint"},
              {"SpeedCard", "DamageCard"},
              {"SkinsButton", "StartButton", "RateUsButton", "MoreGamesButton"}},
             {{"ExperiencePanel", "Title", "Wallet"},
              {"Tagline", "BestPanel", "NameField", "NameHint", "BottleHint", "SpeedCard", "DamageCard",
               "SkinsButton", "SettingsButton", "StartButton", "RateUsButton", "MoreGamesButton"}});
  bannerRoom(s, c, "ShopBannerRoom",
             {{"SkinsBackButton", "SkinsTitle", "SkinsCoins"},
              {"SkinName"},
              {"PrevSkinButton", "NextSkinButton"},
              {"PriceTag"},
              {"SelectSkinButton", "BuySkinButton", "SelectedSkin"}},
             {{"SkinsBackButton", "SkinsTitle", "SkinsCoins"},
              {"SkinName", "PrevSkinButton", "NextSkinButton", "PriceTag", "SelectSkinButton",
               "BuySkinButton", "SelectedSkin"}});
  // The match's HUD: the panels along the top, and the steering hint. Turned sideways, the
  // timer and the pause button stay above a banner under them, and the deeper leaderboard and
  // kill feed go below it without taking the timer off the top; each keeps to its own stretch
  // of the width, so a banner at the top takes the leaderboard no lower than the timer.
  bannerRoom(s, c, "HudBannerRoom", {{"Timer", "PauseButton", "KillFeed", "Leaderboard"}, {"SteeringHint"}},
             {{"Timer", "PauseButton"}, {"KillFeed"}, {"Leaderboard"}, {"SteeringHint"}});
  // The boxes and panels that stand alone over the rest.
  const char* single[][2] = {
      {"EndBannerRoom", "YouDiedBox"},          {"MatchEndBannerRoom", "MatchEndPanel"},
      {"RewardsBannerRoom", "RewardsPanel"},    {"PauseBannerRoom", "PauseBox"},
      {"SettingsBannerRoom", "SettingsDialog"}, {"RankBannerRoom", "RankAchievedBox"},
      {"NoCashBannerRoom", "NoCashDialog Box"}, {"UnlockedBannerRoom", "UnlockedDialog Box"},
  };
  for (const auto& [room, panel] : single) bannerRoom(s, c, room, {{panel}});
  // The two end boxes move as one.
  if (Object* o = s.findObject("EndBannerRoom"))
    if (Object* timeUp = s.findObject("TimeUpBox")) o->get<BannerRoom>()->bands[0].push_back(*timeUp);
}

}  // namespace

void buildMatchUi(Scene& s, Manager& m, const town::TownData& t) {
  Object& c = ui::canvas(s, "MatchCanvas");
  SettingsManager& settings = buildSettingsKeeper(s);
  mainMenu(s, c, m, settings, t);
  gamePlay(s, c, m, t);
  leaderboard(s, c, m);
  endBoxes(s, c, m);
  matchCues(c, m);
  matchEnd(s, c, m);
  rewards(s, c, m, t);
  PauseMenu& pause = pausePanel(s, c);
  // Settings open over the pause panel too.
  buildSettingsPanel(s, c, settings);
  pause._settingsPanel = settings._settingsPanel;
  // Every screen makes room for the banner wherever it stands.
  bannerRooms(s, c);
  // The arrows keep below the panels along the top.
  if (Object* arrows = s.findObject("Arrows"))
    if (auto* layout = arrows->get<ArrowLayout>())
      layout->keepBelow = {mt::Ref<Object>(*s.findObject("Timer")), m._killedbox, m._topScores,
                           mt::Ref<Object>(*s.findObject("PauseButton"))};
}

}  // namespace game

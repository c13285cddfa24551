#pragma once
// The match manager: owns one match from the main menu to the hand-over to the match end.
// Every other behaviour reaches it through Manager::Instance, registered at the end of the
// manager's first frame.
#include <string>
#include <vector>

#include "platform/camera/Camera.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Scene.h"
#include "platform/inspect/Inspect.h"
#include "platform/ui/Ui.h"

class Reward2x;

class Manager : public mt::Behaviour {
 public:
  /// One standings entry per animal of the match: the player's first, then the opponents in
  /// spawn order. The list is never reordered; ranking works on a sorted copy.
  struct Scores {
    /// The animal's object (carries its xpAnimal and its tag); never changed after creation.
    mt::Ref<mt::Object> _animal;
    /// Points as of the last standings refresh.
    int points = 0;
    /// Level as of the last standings refresh (the animal's level when the entry was made).
    int level = 1;
    /// The name given at creation; never refreshed.
    std::string name;
    Scores(mt::Ref<mt::Object> g, std::string _name, int _points);
  };

  // --- Fields in the designer's order. ---------------------------------------------------------
  /// The match has been started (StartGame); false again when the timer runs out or at the end.
  bool GameStart = false;
  /// The start control of the main menu; hidden by StartGame.
  mt::Ref<mt::Object> _startbtn;
  /// The match-end panel; the per-frame step tests whether it is shown.
  mt::Ref<mt::Object> _gameOverBox;
  /// The you-died box; shown by PlayerKilled.
  mt::Ref<mt::Object> _YouDiedBox;
  /// The time-up box; shown when the timer runs out.
  mt::Ref<mt::Object> _timeUpBox;
  /// The main menu; hidden by StartGame.
  mt::Ref<mt::Object> _mainMenuUI;
  /// The in-match display; shown by StartGame.
  mt::Ref<mt::Object> _GamePlayUI;
  /// Minutes of the match timer (two or more digits).
  mt::Ref<mt::Text> mmText;
  /// Seconds of the match timer (two digits).
  mt::Ref<mt::Text> ssText;
  /// Match time left (seconds); counts down while the timer runs.
  float _t = 120;
  /// The single instance; see start() for how it passes from one scene load to the next.
  static mt::Ref<Manager> Instance;
  /// Points-per-level table: entry k is the total of match points at which an animal of level
  /// k + 1 reaches level k + 2. Read by every creature record.
  std::vector<int> pointslevel;
  /// The template every opponent is copied from.
  mt::Template enemy;
  /// Opponent spawn points; the opponent spawning removes each point it uses.
  std::vector<mt::Ref<mt::Object>> _spawnPoints;
  /// Spawn points of the player's animal; one is chosen at random on the first frame.
  std::vector<mt::Ref<mt::Object>> _playerSapwns;
  /// The player's animal (carries xpAnimal).
  mt::Ref<mt::Object> _Player;
  /// The live leaderboard panel; shown when the timer starts.
  mt::Ref<mt::Object> _topScores;
  /// Leaderboard name rows.
  std::vector<mt::Ref<mt::Text>> _namesText;
  /// Leaderboard points rows, at least as many as _namesText.
  std::vector<mt::Ref<mt::Text>> _scoresText;
  /// Rows of the final standings, revealed one by one at the match end.
  std::vector<mt::Ref<mt::Object>> finalscores;
  /// Final standings name rows.
  std::vector<mt::Ref<mt::Text>> _finalNamesText;
  /// Final standings points rows, at least as many as _finalNamesText.
  std::vector<mt::Ref<mt::Text>> _finalPointsText;
  /// The kill-feed box.
  mt::Ref<mt::Object> _killedbox;
  /// Kill feed: name of the eater.
  mt::Ref<mt::Text> _killP1;
  /// Kill feed: name of the eaten animal.
  mt::Ref<mt::Text> _killP2;
  /// The countdown label ("3", "2", "1", "GO"); StartTime shows and hides its object.
  mt::Ref<mt::Text> _startTimerText;
  /// Edge arrows, one per opponent in spawn order.
  std::vector<mt::Ref<mt::Object>> _arrows;
  /// Level label of each arrow, at least as many as _arrows.
  std::vector<mt::Ref<mt::Text>> _arrowLevel;
  /// The match camera; placed on the first frame and raised to priority 15 by StartGame.
  mt::Ref<mt::VirtualCamera> vcam;
  /// Pool of opponent names; each spawned opponent takes one out.
  std::vector<std::string> _EnemyNames;
  /// Best score on the main menu.
  mt::Ref<mt::Text> _HighscoreText;
  /// Coins earned by the match.
  mt::Ref<mt::Text> _rewardCoinsText;
  /// The new best score.
  mt::Ref<mt::Text> _newHighscoreText;
  /// The player's finishing place, such as 3rd.
  mt::Ref<mt::Text> playerPosText;
  /// Entry of the player's name on the main menu.
  mt::Ref<mt::InputField> _nameField;
  /// The steering hint shown after the countdown until the first drag.
  mt::Ref<mt::Object> _tutorial;
  /// New-best-score badge.
  mt::Ref<mt::Object> _newHighScore;
  /// The rewards panel shown by ContinueBtn1.
  mt::Ref<mt::Object> _rewardsPanel;
  /// First control of the match-end panel.
  mt::Ref<mt::Object> Btn1;
  /// Second control, shown 1.75 s after ContinueBtn1.
  mt::Ref<mt::Object> Btn2;
  /// The countdown is over and the timer runs.
  bool _timeStart = false;
  /// The player has made the first steering drag; never reset within a match.
  bool _canmove = false;
  /// The rewarded double-coins behaviour; the match end hands it the reward.
  mt::Ref<Reward2x> _reward;
  /// The standings list, owned by the manager: created on the first frame with the player's
  /// entry, opponents appended as they spawn, never reordered and never shortened. Public so
  /// the spawning, the arrows and the match end (and tests) reach it.
  std::vector<Scores> scoreList;

  // --- Operations. ------------------------------------------------------------------------------
  void awake() override;
  void start() override;
  void update() override;
  void fixedUpdate() override;

  /// The start control: starts the match, the opponent spawning and the countdown.
  void StartGame();
  /// The player's animal has been eaten: shows the you-died box; the match goes on.
  void PlayerKilled();
  /// The continue control of the you-died and time-up boxes: starts the match end.
  void PlayerKilledContinue();
  /// The name entry: stores the field's text as typed (empty included) and shows it again.
  void SaveName();
  /// The kill feed: shows the eater's and the eaten animal's names for 2 s.
  void ShowKillStats(std::string p1, std::string p2);

  /// The ordering of the standings: negative puts p2 first, so more points come first.
  static int SortByPoints(const Scores& p2, const Scores& p1);
  /// A copy of scoreList ranked by SortByPoints, most points first; equal points in spawn order
  /// (the player's first).
  std::vector<Scores> ranked() const;
  /// The same ranking as places in scoreList, into `out` (kept by the caller from frame to
  /// frame); valid until scoreList changes.
  void rankInto(std::vector<const Scores*>& out) const;
  /// Copies every animal's points and level into its standings entry. Runs every 11 physics
  /// steps while the match goes on, and once more as it ends: from then on the entries hold the
  /// match's final figures, whatever an animal is paid later.
  void RefreshStandings();
  /// True from the match end on: scoreList holds the final figures every output gives.
  bool standingsFinal() const { return standingsFinal_; }
  /// Ranks a sorted copy of scoreList, fills the live rows (and with k >= 1 the final rows),
  /// crowns the leader and returns the player's place from 0 (-1 when no entry is the player's).
  int FindPositions(int k);

  /// The timer labels from _t.
  void UpdateTime();
  /// The name field from the profile name.
  void LoadName();

  /// The start countdown; ends by setting _timeStart.
  mt::Routine StartTime();
  /// One kill-feed showing.
  mt::Routine ShowKillBox();

  // Defined with the opponent spawning, the edge arrows and the match end.
  /// Fills the town with opponents, one per frame.
  mt::Routine SpawnEnemies();
  /// Places the edge arrows of the opponents that are off screen.
  void ShowArrows();
  /// Ends the match and pays the rewards.
  mt::Routine GameOver();
  /// Match-end panel's first control: on to the rewards panel.
  void ContinueBtn1();
  /// Shows Btn2 a moment after ContinueBtn1.
  mt::Routine delayBtn2();
  /// Leaves the rewards panel: asks for an ad and loads the game scene afresh.
  void RestartGame();
  /// Coins and experience for a finishing place from 0: 100, 50, 30, then 10.
  static int placeReward(int place);
  /// A finishing place from 0 as shown: "1st", "2nd", "3rd", "4th" ... "21th".
  static std::string placeText(int place);

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }

 private:
  /// Physics-step counter spacing out the standings and arrow refreshes.
  int xx = 0;
  /// Set by the match end (GameOver).
  bool standingsFinal_ = false;
};

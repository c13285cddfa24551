#pragma once
// The creature record every animal carries: points, level, growth, bonus points, being eaten
// and death. It does not move the animal; the controllers read level, _speed and _isdead.
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Behaviour.h"
#include "platform/inspect/Inspect.h"
#include "platform/ui/Ui.h"

class xpAnimal : public mt::Behaviour {
 public:
  /// Total points of this match; never goes down.
  int points = 0;
  /// Points earned within the current level (recomputed each physics step; display only).
  int currentPoints = 0;
  /// Display name: the profile name for the player, a pool name for an opponent.
  std::string _name;
  /// Shows currentPoints (optional).
  mt::Ref<mt::Text> _pointsText;
  /// Shows the table entry that ends the current level (optional); at the top level, where no
  /// entry is left, it keeps showing the last entry.
  mt::Ref<mt::Text> _pointsNeededText;
  /// Shows level (optional).
  mt::Ref<mt::Text> _levelText;
  /// Shows _name, tinted _myColor.
  mt::Ref<mt::Text> _nameText;
  /// Level progress bar (optional); full at the top level.
  mt::Ref<mt::Image> _fillBar;
  /// Current level, from 1; rises at most one per physics step and never falls.
  int level = 1;
  /// Level-up notice, shown during part of each Grow.
  mt::Ref<mt::Object> _levelUpBox;
  /// Set by Die; never cleared within a match.
  bool _isdead = false;
  /// The panel of the animal's labels: shown while alive and the match has started.
  mt::Ref<mt::Object> _canvas;
  /// Crown marker over the leader; the standings show and hide it.
  mt::Ref<mt::Object> _crown;
  /// The animal's colour; tints the circle, the name label, leaderboard rows and arrows.
  mt::Color _myColor = mt::Color::white();
  /// Circle marker tinted _myColor at first frame (optional).
  mt::Ref<mt::Image> _circle;
  /// Played once when the animal is eaten, on its own audio source (optional).
  mt::AudioClip deathSound;
  /// Bite strength bonus: a bite deals level + _damage - 1.
  int _damage = 1;
  /// Base walking speed at level 1 (world units per second).
  float _speed = 3.0f;

  void start() override;
  void fixedUpdate() override;

  /// Being bitten by `other`: only a strictly higher-level animal eats a living one.
  void TakeDamage(xpAnimal& other);
  /// Raises level by one and starts a Grow (never past the top of the points table).
  void LevelUp();

  /// One level-up's animation: overshoot, settle, notice.
  mt::Routine Grow();
  /// Free points for computer-controlled animals while the timer runs.
  mt::Routine GiveBonus();
  /// Death animation and removal of the body and its collision volumes.
  mt::Routine Die();

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }

 private:
  /// The points, level, name and needed labels and the level bar, by the points `table`.
  void showLabels(const std::vector<int>& table, bool hasNext);
};

#pragma once
// A simple bot for whole matches without a person: it presses the start and continue controls
// and steers the player's animal only through the pointer drags a person would make (press in
// the middle of the screen, slide toward where the animal should head, hold).
#include <functional>
#include <string>
#include <vector>

#include "automation/BotKind.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

class Manager;
class xpAnimal;
namespace mt {
class Runtime;
class Object;
class Button;
}  // namespace mt

namespace automation {

class Autoplay {
 public:
  /// The controls the bot presses when they show, found by the operation they are bound to.
  struct Controls {
    std::string start = "Manager.StartGame";
    std::string proceed = "Manager.PlayerKilledContinue";
  };
  explicit Autoplay(mt::Runtime& runtime, BotKind kind = BotKind::Greedy);
  Autoplay(mt::Runtime& runtime, Controls controls, BotKind kind = BotKind::Greedy);

  /// Decides this frame's pointer input and control presses; call before each frame.
  void beforeFrame();
  /// True once the continue control has been pressed and the match end has had time to play.
  bool matchOver() const { return matchOver_; }

  /// How far the bot looks for something to eat (world units).
  static constexpr float kReach = 30.f;
  /// A building is worth biting when it falls in this many bites or fewer.
  static constexpr int kMaxBitesForABuilding = 30;
  /// About how long one bite of a building takes, bounce and approach included (seconds): the
  /// push-back lands the animal back at the wall just as its bite ends, so one bite follows the
  /// next about every half second.
  static constexpr float kSecondsPerBuildingBite = 0.5f;

 private:
  enum class Phase { Menu, Playing, Over };
  /// A bigger animal's surroundings that the bot keeps out of.
  struct Danger {
    mt::Vec3 at;
    float radius;
  };
  /// Keeps references to the buttons bound to the two controls (once per match).
  void findControls();
  /// The first of `buttons` that shows and can be pressed, or nullptr.
  static mt::Button* shown(const std::vector<mt::Ref<mt::Button>>& buttons);
  /// Possible meals (animals, pickups, buildings) with a collision volume whose bounds come within
  /// `reach` of `at` on every axis, each once, in creation order.
  std::vector<mt::Object*> mealsWithin(mt::Vec3 at, float reach);
  void steer(mt::Object& player);
  /// World heading on the ground plane the animal should take now (unit, or zero to keep on).
  mt::Vec3 chooseHeading(mt::Object& player);
  /// Away from the bigger animals near the player, stronger the closer they are; fills `dangers`.
  mt::Vec3 threats(mt::Object& player, std::vector<Danger>* dangers);
  /// The animal's record (what get<xpAnimal> finds), remembered per animal: the bot asks for
  /// every animal's several times a frame.
  const xpAnimal* recordOf(mt::Object& animal);
  /// How strongly bigger animals must press before the bot runs from them.
  float fleeAt() const;
  /// Moves the held finger so that the drag from the anchor points along `heading`.
  void dragToward(mt::Vec3 heading);
  void releasePointer();

  mt::Runtime* runtime_;
  Controls controls_;
  BotKind kind_;
  mt::Ref<Manager> manager_;  // the match being played
  std::vector<mt::Ref<mt::Button>> startButtons_, proceedButtons_;
  Phase phase_ = Phase::Menu;
  bool matchOver_ = false;
  int waitFrames_ = 0;          // frames spent waiting on the current control
  double overSince_ = 0;        // game time of the continue press
  bool pressed_ = false;        // the bot's finger is down
  mt::Vec2 anchor_{0};          // where it went down (px)
  mt::Vec3 heading_{0};         // heading of the current drag
  int framesToDecide_ = 0;      // frames until the next look around
  mt::Ref<mt::Object> target_;  // what it is heading for
  struct Record {
    mt::Ref<mt::Object> animal;
    mt::Ref<xpAnimal> record;
  };
  std::vector<Record> records_;
  std::vector<uint32_t> taken_;  // by handle place: the look that last took the object
  uint32_t look_ = 0;
  mt::Vec3 lastPosition_{0};  // for noticing that the animal is stuck
  double lastProgressAt_ = 0;
  double escapeUntil_ = 0;  // heading away from an obstacle until then (game time)
  mt::Vec3 escapeHeading_{0};
  int escapes_ = 0;
};

/// Plays the loaded game scene with the bot at the controls, one fixed frame of `frameTime`
/// seconds at a time, through the menu, the countdown, the match and the match-end screens; stops
/// there or at `limitSeconds` of game time, whichever comes first. `afterFrame`, when given, runs
/// after every frame.
void playToTheEnd(mt::Runtime& runtime, double frameTime, double limitSeconds, BotKind kind = BotKind::Greedy,
                  const std::function<void()>& afterFrame = {});

}  // namespace automation

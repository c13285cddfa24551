#pragma once
// A simple bot for whole matches without a person: it presses the start and continue controls
// and steers the player's animal only through the pointer drags a person would make (press in
// the middle of the screen, slide toward where the animal should head, hold).
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "automation/BotKind.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"

class Manager;
class health;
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
  /// `seed` seeds the bot's own random source (a player tier's errors and lapses); it never
  /// draws from the game's, so a recording of its match replays without it.
  explicit Autoplay(mt::Runtime& runtime, BotKind kind = BotKind::Greedy, uint64_t seed = 1);
  Autoplay(mt::Runtime& runtime, Controls controls, BotKind kind = BotKind::Greedy, uint64_t seed = 1);

  /// How a player tier falls short of the greedy bot; all zero for the other bots.
  struct Skill {
    double reactionSeconds = 0;     ///< from seeing to steering
    float missChance = 0;           ///< of overlooking a bigger animal when it comes into view
    float calmErrorDegrees = 0;     ///< the largest steering error held with no threat near
    float pressedErrorDegrees = 0;  ///< added to it with bigger animals pressing close
    bool screenOnly = false;        ///< sees only what the camera shows
  };
  static Skill skillOf(BotKind kind);
  /// True for the player tiers (novice, casual, expert).
  bool playsAsAPerson() const;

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
  /// Steers toward `heading` now, or, for a player tier, after its reaction time and off by its
  /// held error.
  void plan(mt::Vec3 heading);
  /// Carries out the planned headings whose time has come.
  void carryOut();
  /// False for what a player tier cannot see: off the screen, or a threat it overlooks for now.
  bool seen(const mt::Object& o) const;
  bool overlooked(const mt::Object& animal, float distance, float radius);
  /// The camera's view for `seen`, taken once per look.
  void takeView();
  /// Moves the held finger so that the drag from the anchor points along `heading`.
  void dragToward(mt::Vec3 heading);
  void releasePointer();

  mt::Runtime* runtime_;
  Controls controls_;
  BotKind kind_;
  uint64_t seed_;
  Skill skill_;
  mt::RandomSource random_;
  struct Planned {
    double at;  // game time it is carried out
    mt::Vec3 heading;
  };
  std::deque<Planned> planned_;
  float error_ = 0;  // degrees, held until errorUntil_
  double errorUntil_ = 0;
  float pressure_ = 0;  // 0 calm .. 1 bigger animals pressing close
  struct Sighting {
    mt::Ref<mt::Object> animal;
    double lastSeen = 0;
    double overlookedUntil = 0;
  };
  std::vector<Sighting> sightings_;
  mt::Mat4 view_{1};
  bool viewKnown_ = false;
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
  /// Each object's T (what get<T> finds), remembered by the object's handle place: the bot asks
  /// for the same ones every look.
  template <class T>
  class Remembered {
   public:
    T* of(mt::Object& o);

   private:
    struct Entry {
      mt::Ref<mt::Object> object;
      mt::Ref<T> component;
    };
    std::vector<Entry> byPlace_;
  };
  Remembered<xpAnimal> records_;
  Remembered<health> healths_;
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
                  const std::function<void()>& afterFrame = {}, uint64_t seed = 1);

}  // namespace automation

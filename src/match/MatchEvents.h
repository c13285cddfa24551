#pragma once
// What happens in a match travels one road. Whoever makes it happen pushes a typed event while
// the frame runs (a bite in a routine, a meal in a trigger contact, a level in a physics step);
// the queue hands every event to its readers after the physics step that pushed it, and once
// more after the frame's updates and routines, always on the main thread and in push order.
// Readers (statistics, the "+N" pop-ups, the interface's cues and vibration, automation's stats) never
// change what happened; they only learn of it. Nobody learns of a meal by diffing points or by
// watching a UI object appear.
//
//   match::push(match::BiteStarted{animal});                        // from anywhere in the game
//   match::listen(*this, [this](const match::Event& e) { ... });   // in a reader's awake/start
//
// A reader is a behaviour: it is told of events while it lives and dropped once it is destroyed.
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"

namespace match {

/// What an eaten object was, as the statistics count it.
enum class MealKind { Villager, Pickup, Building, Animal };

/// An animal started a bite (its wind-up and hit-box window).
struct BiteStarted {
  mt::Ref<mt::Object> animal;
};

/// A bite landed on something it hurts: an object with health, whether or not the bite brings
/// it down, or a smaller animal. Sound cues and damage marks read it; points come with the meal.
struct BiteLanded {
  mt::Ref<mt::Object> biter;
  mt::Ref<mt::Object> target;
  MealKind kind = MealKind::Pickup;
  mt::Vec3 where{0};  ///< the target's position at the bite (world units)
  bool byPlayer = false;
};

/// An animal ate or destroyed an object (a villager, a pickup, a building, another animal) and
/// was paid `points` for it. A building destroyed is one of these, of kind Building.
struct ObjectEaten {
  mt::Ref<mt::Object> eater;
  mt::Ref<mt::Object> meal;  ///< still readable until the frame's end, when it is removed
  MealKind kind = MealKind::Pickup;
  int points = 0;
  mt::Vec3 where{0};  ///< the meal's position when eaten (world units)
  bool byPlayer = false;
};

/// An animal was eaten by a strictly bigger one: the kill feed's news, and a death.
struct AnimalEaten {
  mt::Ref<mt::Object> eater;
  mt::Ref<mt::Object> animal;
  std::string eaterName, animalName;
  int eaterLevel = 0;   ///< the eater's level at the bite
  int animalLevel = 0;  ///< the eaten animal's level then
  bool player = false;  ///< the eaten animal is the player's
};

/// An animal grew to `level`.
struct LevelReached {
  mt::Ref<mt::Object> animal;
  int level = 1;
  bool player = false;
};

/// One number of the start countdown showed: 3, 2, 1, then 0 for "GO".
struct CountdownTick {
  int left = 0;
};

/// The match stopped for the player: the timer ran out, or the player's animal was eaten.
struct MatchStopped {
  enum class Reason { TimeUp, PlayerEaten } reason = Reason::TimeUp;
};

/// A villager came into the town.
struct VillagerArrived {};

using Event = std::variant<BiteStarted, BiteLanded, ObjectEaten, AnimalEaten, LevelReached, CountdownTick,
                           MatchStopped, VillagerArrived>;
using Reader = std::function<void(const Event&)>;

/// The queue of the running engine: a frame service, so it drains after each physics step and
/// after each frame's routines. Made on first use; freed with the runtime.
class EventQueue : public mt::FrameService {
 public:
  explicit EventQueue(mt::Runtime&) {}

  /// Queues `event` for the next delivery.
  void push(Event event) { pending_.push_back(std::move(event)); }
  /// Tells `reader` of every event delivered from now on, while `owner` lives.
  void listen(mt::Behaviour& owner, Reader reader);
  /// Hands every queued event to the readers, in push order; events pushed by a reader are
  /// delivered in the same call, after those before them.
  void deliver();

  void afterPhysicsStep() override { deliver(); }
  void lateFrame() override { deliver(); }

 private:
  struct Listener {
    mt::Ref<mt::Behaviour> owner;
    Reader reader;
  };
  std::vector<Event> pending_;
  std::vector<Listener> listeners_;
};

/// The running engine's queue.
inline EventQueue& events() {
  return mt::Runtime::current().service<EventQueue>();
}
/// Pushes an event onto the running engine's queue.
inline void push(Event event) {
  events().push(std::move(event));
}
/// Registers a reader owned by `owner` on the running engine's queue.
inline void listen(mt::Behaviour& owner, Reader reader) {
  events().listen(owner, std::move(reader));
}

/// What `object` is as a meal, read from its tag and behaviours.
MealKind kindOf(const mt::Object& object);
/// The meal event for `eater` eating `meal` for `points`, its kind read from the meal.
ObjectEaten meal(const mt::Object& eater, const mt::Object& meal, int points);
/// The bite event for `biter` landing a bite on `target`.
BiteLanded bite(const mt::Object& biter, const mt::Object& target);

}  // namespace match

#pragma once
// What one match did, animal by animal: bites started, what each animal ate, how long it stood
// stuck while it wanted to walk, and when it reached each level. It reads the match events as
// they are delivered; balance work reads it through automation and the headless runner, and the
// game itself never looks at it.
#include <optional>
#include <string>
#include <vector>

#include "match/MatchEvents.h"
#include "platform/core/Behaviour.h"

class Manager;
class xpAnimal;
class PlayerController;
class EnemyController;

class MatchStats : public mt::Behaviour {
 public:
  /// Objects an animal destroyed or ate, by kind.
  struct Eaten {
    int villagers = 0;
    int pickups = 0;
    int buildings = 0;
    int animals = 0;
  };
  /// One animal's figures, as the report gives them.
  struct AnimalRow {
    std::string name;
    bool player = false;
    int level = 1;
    int points = 0;
    int place = 0;  ///< from 1, ranked by points as the standings rank them
    bool alive = true;
    std::optional<double> diedAt;  ///< match seconds
    std::string eatenBy;           ///< the name of the animal that ate it (empty while alive)
    int eaterLevel = 0;            ///< that animal's level at the bite (0 while alive)
    int levelAtDeath = 0;          ///< its own level when it was eaten (0 while alive)
    int bites = 0;                 ///< bites started
    Eaten eaten;
    double stalledSeconds = 0;
    std::vector<double> levelTimes;  ///< entry i: match seconds at which it reached level i + 1
  };
  struct Report {
    double matchSeconds = 0;
    int villagersSpawned = 0;
    int villagersAlive = 0;
    int buildingsStanding = 0;       ///< edible buildings not yet eaten
    std::vector<AnimalRow> animals;  ///< the standings list's order: the player first
  };

  /// Stuck: the animal made less than this much way (world units) in the last kStallWindow.
  static constexpr float kStallDistance = 0.25f;
  static constexpr double kStallWindow = 0.5;  ///< seconds

  /// The match this behaviour watches. Scene wiring.
  mt::Ref<Manager> manager;

  /// The stats of the loaded game scene, if it has them.
  static MatchStats* current() { return instance_.get(); }

  /// Seconds the match timer has run so far.
  double matchSeconds() const;
  Report report();

  void awake() override;
  void start() override;
  void fixedUpdate() override;

 private:
  struct Track {
    mt::Ref<mt::Object> animal;
    // Its record and controller, found once: they are built with the animal.
    mt::Ref<xpAnimal> record;
    mt::Ref<PlayerController> player;
    mt::Ref<EnemyController> enemy;
    int bites = 0;
    Eaten eaten;
    double stalledSeconds = 0;
    std::vector<double> levelTimes{0.0};
    std::optional<double> diedAt;
    std::string eatenBy;
    int eaterLevel = 0, levelAtDeath = 0;
    // Ground positions of the last steps of the current walking run, oldest at `next` once the
    // ring is full (`walked` counts the steps up to its size).
    std::vector<mt::Vec3> recent;
    size_t next = 0, walked = 0;
  };
  void read(const match::Event& event);
  void noteMeal(const match::ObjectEaten& meal);
  /// Notes who ate the animal, at what levels and when, once.
  void noteDeath(const match::AnimalEaten& death);
  void followStandings();
  Track* trackOf(const mt::Object* animal);
  void watch(Track& t, const Manager& m, double now, float dt);

  static mt::Ref<MatchStats> instance_;
  std::vector<Track> tracks_;  // one per standings entry, same order
  float startTime_ = 0;        // the match time set for this match (seconds)
  int villagersSpawned_ = 0;
};

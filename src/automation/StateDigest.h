#pragma once
// A match's state once a second of game time, folded small enough to keep in every recording:
// the random source, each animal's place on the ground, points and level, and every other body's
// place. A replay takes the same digests at the same moments, so the first one that differs
// names the second and the object where the replay parted from the recording.
#include <cstdint>
#include <string>
#include <vector>

namespace mt {
class Runtime;
}

namespace automation {

struct SecondDigest {
  /// One animal of the standings list.
  struct Animal {
    int points = 0;
    int level = 0;
    uint32_t place = 0;  ///< its position, folded
    bool operator==(const Animal&) const = default;
  };
  uint64_t second = 0;          ///< whole seconds of game time
  uint64_t frame = 0;           ///< frames run when it was taken
  uint32_t random = 0;          ///< the random source's state, folded
  uint32_t bodies = 0;          ///< the places of every body that is not an animal, folded
  uint32_t bodyCount = 0;       ///< how many such bodies there are
  std::vector<Animal> animals;  ///< in standings-list order: the player first
  bool operator==(const SecondDigest&) const = default;
};

/// The runtime's state now, filed under `second`.
SecondDigest digestOf(mt::Runtime& runtime, uint64_t second);

/// Empty when the two agree; otherwise what first differs, such as "Opponent 16 stands elsewhere"
/// (animals named as the runtime's standings name them now).
std::string firstDifference(const SecondDigest& recorded, const SecondDigest& replayed, mt::Runtime& runtime);

/// Says when the next digest is due: after the first frame whose game time reaches a whole second
/// that has no digest yet.
class DigestClock {
 public:
  /// True, with the second in `second`, when a digest is due at `time` (game seconds).
  bool due(double time, uint64_t& second);

 private:
  uint64_t next_ = 0;
};

}  // namespace automation

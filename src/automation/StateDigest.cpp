/*
 * Boils a running match down to a few numbers and tells two such records apart in words. digestOf
 * walks the manager's score list first, keeping points, level and a hashed position per entry,
 * then hashes the positions of the scene's other rigid bodies into one number beside their count.
 * firstDifference goes from animals to bodies to the random source and stops at the first
 * mismatch. DigestClock tells the caller on which frames to take a digest.
 */
#include "automation/StateDigest.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "creatures/xpAnimal.h"
#include "match/Manager.h"
#include "platform/core/Runtime.h"
#include "platform/physics/RigidBody.h"
#include "progression/Profile.h"

namespace automation {

namespace {

/// FNV-1a over 32-bit words.
struct Fold {
  uint32_t h = 2166136261u;
  // Shifting takes the bytes lowest first, so the hash does not depend on the machine's byte
  // order.
  void add(uint32_t word) {
    for (int i = 0; i < 4; ++i) h = (h ^ ((word >> (8 * i)) & 0xff)) * 16777619u;
  }
  // Works on the exact bits of the floats, so the smallest shift in position changes the hash.
  void add(mt::Vec3 v) {
    for (float f : {v.x, v.y, v.z}) {
      uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      add(bits);
    }
  }
};

const Manager* matchOf() {
  return Manager::Instance.get();
}

std::string nameOf(mt::Runtime& runtime, size_t animal) {
  const Manager* m = matchOf();
  if (!m || animal >= m->scoreList.size())
    return "animal " + std::to_string(animal + 1) + " of the standings";
  if (animal == 0)
    return "the player's animal (" +
           runtime.prefs().getString(profile::PlayerName.key, profile::PlayerName.fallback) + ")";
  return m->scoreList[animal].name;
}

}  // namespace

SecondDigest digestOf(mt::Runtime& runtime, uint64_t second) {
  SecondDigest d;
  d.second = second;
  d.random = runtime.random().fingerprint();
  const Manager* m = matchOf();
  std::vector<const mt::Object*> animals;
  if (m)
    for (const Manager::Scores& s : m->scoreList) {
      const mt::Object* o = s._animal.get();
      // An entry without an object or an xpAnimal still gets a zeroed row, which keeps index i on
      // the same list entry in both digests.
      const xpAnimal* x = o ? o->get<xpAnimal>() : nullptr;
      SecondDigest::Animal a;
      if (x) {
        Fold place;
        place.add(o->transform().position());
        a = {x->points, x->level, place.h};
      }
      d.animals.push_back(a);
      animals.push_back(o);
    }
  Fold bodies;
  for (const mt::Object* o : runtime.scene().objects()) {
    if (!o->get<mt::RigidBody>() || std::find(animals.begin(), animals.end(), o) != animals.end()) continue;
    bodies.add(o->transform().position());
    ++d.bodyCount;
  }
  d.bodies = bodies.h;
  return d;
}

// `second` and `frame` play no part here, though == compares them.
std::string firstDifference(const SecondDigest& a, const SecondDigest& b, mt::Runtime& runtime) {
  for (size_t i = 0; i < a.animals.size() && i < b.animals.size(); ++i) {
    const SecondDigest::Animal &was = a.animals[i], &now = b.animals[i];
    if (was == now) continue;
    std::string what = nameOf(runtime, i);
    if (was.points != now.points)
      return what + " has " + std::to_string(now.points) + " points where the recording had " +
             std::to_string(was.points);
    if (was.level != now.level)
      return what + " is at level " + std::to_string(now.level) + " where the recording had level " +
             std::to_string(was.level);
    return what + " stands elsewhere than in the recording";
  }
  if (a.animals.size() != b.animals.size())
    return std::to_string(b.animals.size()) + " animals are in the match where the recording had " +
           std::to_string(a.animals.size());
  if (a.bodyCount != b.bodyCount)
    return std::to_string(b.bodyCount) +
           " villagers and other bodies are in the town where the recording had " +
           std::to_string(a.bodyCount);
  if (a.bodies != b.bodies) return "a villager or another body stands elsewhere than in the recording";
  if (a.random != b.random) return "the random source has drawn otherwise than in the recording";
  return {};
}

bool DigestClock::due(double time, uint64_t& second) {
  // With next_ at 4, a time of 6.2 gives second 6 and moves next_ to 7: seconds 4 and 5 are
  // skipped, not caught up.
  if (!(time >= double(next_))) return false;
  second = uint64_t(std::floor(time));
  next_ = second + 1;
  return true;
}

}  // namespace automation

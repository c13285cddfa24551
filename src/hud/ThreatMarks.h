#pragma once
// Who is dangerous, read at a glance: every animal is marked, relative to the player's level, as
// a threat (higher), an equal or prey (lower), by colour and by shape, so the mark reads without
// telling colours apart. The colours are of a palette made for colour-blind eyes (vermillion,
// sky blue, bluish green), the badge shapes differ (a star, a square, a round), and the mark is
// on the animal's ground ring, on its level badge over its head and on its edge arrow. The
// animal's own colour stays on its body, its inner ring, its name and its arrow.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/inspect/Inspect.h"
#include "platform/ui/Ui.h"

class ThreatMarks : public mt::Behaviour {
 public:
  enum class Relation { Threat, Equal, Prey };
  /// The relation of an animal of `level` to a player of `playerLevel`.
  static Relation relation(int level, int playerLevel);
  static mt::Color colorOf(Relation r);
  static mt::Image::Shape shapeOf(Relation r);
  /// "threat", "equal" or "prey", as automation reads the marks.
  static const char* nameOf(Relation r);

  /// One mark per arrow (its badge under the level number), in the order of the manager's arrows.
  std::vector<mt::Ref<mt::Object>> arrowMarks;

  void update() override;

  /// The marks as last set: each opponent's name and relation, in spawn order.
  struct Shown {
    std::string name;
    Relation relation;
  };
  const std::vector<Shown>& shown() const { return shown_; }

  static const mt::inspect::ClassInfo& describe();
  const mt::inspect::ClassInfo* classInfo() const override { return &describe(); }

 private:
  std::vector<Shown> shown_;
};

#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"

namespace mt {

/// Animation parameters: named booleans ("Walking", "Death") and triggers ("Attack"). The
/// desktop renderer turns them into procedural motion; tests read them back.
class Animator : public Component {
 public:
  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const {
    const Param* p = find(name);
    return p && p->value;
  }
  /// Fires a trigger: counted, and stamped with the game time for the renderer.
  void setTrigger(std::string_view name);
  int triggerCount(std::string_view name) const {
    const Param* p = find(name);
    return p ? p->count : 0;
  }
  /// Game time of the last firing, or a negative number when never fired.
  double lastTriggerTime(std::string_view name) const {
    const Param* p = find(name);
    return p ? p->lastTime : -1.0;
  }
  /// Game time at which a boolean last turned true (for animation phase), negative if never.
  double boolSince(std::string_view name) const {
    const Param* p = find(name);
    return p ? p->since : -1.0;
  }

 private:
  // A name is a boolean, a trigger or both; an animator has a handful at most, and a crowd of
  // villagers has one animator each: a short list costs far less than a map per kind.
  struct Param {
    std::string name;
    bool value = false;    // as a boolean
    double since = -1;     // when the boolean last turned true
    int count = 0;         // as a trigger: times fired
    double lastTime = -1;  // and when last
  };
  const Param* find(std::string_view name) const;
  Param& at(std::string_view name);  // made on first use
  std::vector<Param> params_;
};

}  // namespace mt

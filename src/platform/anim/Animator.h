#pragma once
#include <map>
#include <string>

#include "platform/core/Object.h"

namespace mt {

/// Animation parameters: named booleans ("Walking", "Death") and triggers ("Attack"). The
/// desktop renderer turns them into procedural motion; tests read them back.
class Animator : public Component {
 public:
  void setBool(const std::string& name, bool value);
  bool getBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
  }
  /// Fires a trigger: counted, and stamped with the game time for the renderer.
  void setTrigger(const std::string& name);
  int triggerCount(const std::string& name) const {
    auto it = triggers_.find(name);
    return it == triggers_.end() ? 0 : it->second.count;
  }
  /// Game time of the last firing, or a negative number when never fired.
  double lastTriggerTime(const std::string& name) const {
    auto it = triggers_.find(name);
    return it == triggers_.end() ? -1.0 : it->second.lastTime;
  }
  /// Game time at which a boolean last turned true (for animation phase), negative if never.
  double boolSince(const std::string& name) const {
    auto it = since_.find(name);
    return it == since_.end() ? -1.0 : it->second;
  }

 private:
  struct Trigger {
    int count = 0;
    double lastTime = -1;
  };
  std::map<std::string, bool, std::less<>> bools_;
  std::map<std::string, double, std::less<>> since_;
  std::map<std::string, Trigger, std::less<>> triggers_;
};

}  // namespace mt

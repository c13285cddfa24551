#pragma once
// A simple bot for whole matches without a person: it presses the start and continue controls
// and steers the player's animal only through the pointer drags a person would make.
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace mt {
class Runtime;
class Object;
}  // namespace mt

namespace automation {

class Autoplay {
 public:
  /// Controls the bot presses when they show, found by the operation they are bound to.
  struct Controls {
    std::string start = "Manager.StartGame";
    std::string proceed = "Manager.PlayerKilledContinue";
  };
  explicit Autoplay(mt::Runtime& runtime);
  Autoplay(mt::Runtime& runtime, Controls controls);

  /// Decides this frame's pointer input; call before each frame.
  void beforeFrame();
  /// True once the match has reached its end (the continue control has been pressed).
  bool matchOver() const { return matchOver_; }

 private:
  enum class Phase { Menu, Playing, Over };
  void pressControl(const std::string& boundTo);
  void steer();
  /// World direction on the ground plane the animal should head for, or zero for no preference.
  mt::Vec3 chooseHeading(const mt::Object& player);
  void dragToward(mt::Vec3 heading);
  void releasePointer();

  mt::Runtime& runtime_;
  Controls controls_;
  Phase phase_ = Phase::Menu;
  bool matchOver_ = false;
  bool pressed_ = false;     // the bot's finger is down
  mt::Vec2 anchor_{0};       // where it went down (px)
  mt::Vec3 heading_{0};      // heading of the current drag
  int framesOnHeading_ = 0;  // frames since the drag last changed direction
  mt::Vec3 lastPosition_{0};
  float stuckSeconds_ = 0;
  int menuFrames_ = 0;
  int escapeFrames_ = 0;
  mt::Vec3 escapeHeading_{0};
};

}  // namespace automation

#pragma once
// Where the UI canvas lands in the window: the 1080 x 1920 reference canvas scaled to the window
// and widened or heightened to its shape, world canvases at their object's projected position,
// the order elements are drawn in and which button a press lands on.
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/ui/Ui.h"

namespace mt::desktop {

/// Reference pixels to window pixels: window = origin + reference * scale (both y up).
struct UiMapping {
  Vec2 origin{0};
  float scale = 1;
  Vec2 toWindow(Vec2 reference) const { return origin + reference * scale; }
  Vec2 toReference(Vec2 window) const { return (window - origin) / scale; }
};

/// The screen canvas over a window of `width` x `height` pixels (it takes the window's shape).
UiMapping fitReferenceCanvas(int width, int height);

/// Where a world canvas's object is drawn in window pixels (origin bottom-left), and how many
/// window pixels one world unit spans there; false when it is behind the camera.
using WorldProjector = std::function<bool(const Object& anchor, Vec2& windowPixels, float& pixelsPerUnit)>;

/// One UI element to draw, in drawing order (later ones on top).
struct UiItem {
  Object* object = nullptr;
  Vec2 min{0}, size{0};      ///< window pixels, y up
  float scale = 1;           ///< window pixels per reference pixel
  Button* button = nullptr;  ///< the button whose look this element shares (itself or an ancestor)
  bool world = false;        ///< on a world canvas
  Vec2 canvasCenter{0};      ///< centre of its canvas (window pixels)
};

/// Every shown UI element: world canvases first (farthest first), then screen canvases by sort
/// order, each canvas in hierarchy order (parents before children).
std::vector<UiItem> collectUi(const Scene& scene, int width, int height, const WorldProjector& project);

/// The button a press at `window` pixels lands on: the topmost active button under it, unless an
/// image drawn above it covers the point. Null when the press misses every button.
Button* buttonAt(const std::vector<UiItem>& items, Vec2 window);
/// The input field under the point (topmost), or null.
InputField* inputFieldAt(const std::vector<UiItem>& items, Vec2 window);

/// A box in window pixels (y up).
struct PixelBox {
  Vec2 min{0}, size{0};
  bool overlaps(const PixelBox& o) const {
    return min.x < o.min.x + o.size.x && o.min.x < min.x + size.x && min.y < o.min.y + o.size.y &&
           o.min.y < min.y + size.y;
  }
};

/// The boxes of the shown images, labels and input fields, of the screen canvases (`world`
/// false) or of the world canvases (true); backdrops over (almost) the whole screen are left out.
std::vector<PixelBox> shownBoxes(const std::vector<UiItem>& items, bool world, int width, int height);

/// Where a box of `size` window pixels can stand without covering any of `taken`, `margin`
/// pixels inside the window: `previous` while it stays free, else the highest free row (each
/// row tried at the left edge, the middle, then the right edge). Nothing when no place is free.
std::optional<Vec2> freePlace(const std::vector<PixelBox>& taken, Vec2 size, int width, int height,
                              float margin, const Vec2* previous = nullptr);

}  // namespace mt::desktop

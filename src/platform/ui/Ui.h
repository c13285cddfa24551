#pragma once
// The UI canvas model: a portrait reference canvas of 1080 x 1920 reference pixels (1920 x 1080
// on a screen held sideways, where elements may take turned places of their own). UI elements
// are scene objects (showing = activating) with a RectTransform; the desktop renderer draws
// them, the headless runner only keeps their state.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/audio/Audio.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace mt {

inline constexpr Vec2 kReferenceCanvas{1080, 1920};
/// The reference canvas of a screen held sideways: the upright one turned, so that a reference
/// pixel is as big on the turned phone as on the upright one.
inline constexpr Vec2 kTurnedReferenceCanvas{1920, 1080};

/// Whether a screen of `width` x `height` pixels is held sideways (wider than high).
inline bool isTurned(int width, int height) {
  return width > height;
}

/// The screen canvas of a screen of `width` x `height` pixels: the reference canvas of its
/// orientation (upright or turned) scaled by the smaller of the two ratios and widened or
/// heightened to the screen's shape, so that a 9:19.5 phone gets a taller canvas (1080 x 2340)
/// and the same phone turned a wider one (2340 x 1080). Elements anchored to an edge follow that
/// edge; the reference size is what every shape of that orientation holds at least.
Vec2 screenCanvasSize(int width, int height);

/// A root of UI elements. Screen canvases fill the window; world canvases float at their object's
/// world position (labels over the animals) and are drawn in screen space there.
class Canvas : public Component {
 public:
  enum class Mode { Screen, World };
  Mode mode = Mode::Screen;
  int sortOrder = 0;
  /// World canvases: reference pixels per world unit at scale 1.
  float pixelsPerUnit = 100;
  /// World canvases: the drawn size is kept between these shares of the screen canvas's size,
  /// whatever the distance, the lens or the object's scale (0: no bound).
  float smallestScale = 0, largestScale = 0;
  /// World canvases: raised this far on the screen above their object's projected position
  /// (reference pixels of the screen canvas), the same at every distance and lens: labels keep
  /// one gap above a head however big the animal has grown.
  float screenLift = 0;
};

/// Placement of a UI element: a point of the parent's rectangle (anchor, 0..1 on each axis), a
/// position relative to that point in reference pixels (x right, y up), a size and a pivot.
class RectTransform : public Component {
 public:
  Vec2 anchor{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  /// Fills the parent's rectangle whatever the anchor, position and size (a full-screen group).
  bool stretch = false;
  /// Moved by a layout helper on top of its position (reference pixels), so that a game rule's
  /// own position stays as the rule set it.
  Vec2 layoutOffset{0, 0};

  /// A place of its own on a turned screen: anchor, position and size (reference pixels of the
  /// turned canvas) used instead of the upright ones while the screen is wider than high.
  struct Placement {
    Vec2 anchor{0.5f, 0.5f};
    Vec2 position{0, 0};
    Vec2 size{100, 100};
  };
  /// Set for elements laid out anew on a turned screen; the others keep their upright place.
  std::optional<Placement> turned;

  Vec2 size() const { return size_; }
  /// Changes the size and tells the behaviours of this object (onRectSizeChanged).
  void setSize(Vec2 s);

  /// The rectangle in reference pixels of the enclosing canvas: bottom-left corner and size.
  struct Rect {
    Vec2 min{0}, size{0};
    bool contains(Vec2 p) const {
      return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
  };
  Rect canvasRect() const;

 private:
  Vec2 size_{100, 100};
};

enum class TextAlign { Left, Center, Right };

/// A text label.
class Text : public Component {
 public:
  std::string text;
  Color color = Color::white();
  float fontSize = 48;  ///< reference pixels
  TextAlign align = TextAlign::Center;
  bool bold = false;
  /// For text tinted at run time: the least contrast ratio (1 to 4.5) it keeps against what lies
  /// behind it, drawn lightened or darkened in its own hue as far as that takes; 0: drawn as tinted.
  float minContrast = 0;

  /// Shows `shown`, writing the text only when it reads otherwise (labels refreshed every step
  /// change a few times a match).
  void show(std::string_view shown) {
    if (text != shown) text.assign(shown);
  }
};

/// A tinted image; the fill amount in [0, 1] cuts it horizontally or radially.
class Image : public Component {
 public:
  enum class Shape { Rect, Rounded, Circle, Ring, Arrow, Star, Coin, Bottle };
  enum class Fill { None, Horizontal, Radial };
  Color color = Color::white();
  float fillAmount = 1;
  Shape shape = Shape::Rounded;
  Fill fill = Fill::None;
  float cornerRadius = 24;  ///< reference pixels, for Rounded
};

/// A button bound to a no-argument operation; click() does nothing unless it is interactable and
/// its object is shown.
class Button : public Component {
 public:
  bool interactable = true;
  std::function<void()> onClick;
  /// Name of the bound operation, for the inspector ("Manager.StartGame").
  std::string boundTo;
  /// Played (at full, wherever the listener is) on every click that goes through.
  AudioClip pressSound;
  bool canClick() const { return interactable && object().activeInHierarchy(); }
  /// Presses the button as a player would (the runtime's input listener hears of it).
  bool click();
  /// Binds to an operation of a behaviour; the call is skipped once the behaviour is gone.
  template <class B>
  void bind(B& behaviour, void (B::*method)(), std::string name) {
    Ref<B> target(behaviour);
    onClick = [target, method] {
      if (B* b = target.get()) (b->*method)();
    };
    boundTo = std::move(name);
  }
};

/// A one-line text entry; confirming calls the bound operation.
class InputField : public Component {
 public:
  /// What the field holds; setText and submit keep it within characterLimit.
  std::string text;
  size_t characterLimit = 16;  ///< characters (not bytes); 0: no limit
  std::string placeholder;
  std::function<void()> onEndEdit;
  std::string boundTo;
  /// Sets the text, cut to the character limit between characters, without confirming it.
  void setText(std::string_view value);
  /// Sets the text as typed (cut to the limit like setText) and confirms it.
  void submit(std::string typed);
};

}  // namespace mt

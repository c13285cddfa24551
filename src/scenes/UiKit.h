#pragma once
// Small helpers the scene builders lay out the user interface with: panels, labels and buttons
// on the 1080 x 1920 reference canvas (positions relative to an anchor, y up).
#include <string>

#include "platform/core/Scene.h"
#include "platform/ui/Ui.h"

namespace ui {

/// Where an element hangs in its parent: an anchor point (0..1 per axis) and an offset from it
/// in reference pixels.
struct Place {
  mt::Vec2 anchor{0.5f, 0.5f};
  mt::Vec2 position{0, 0};
  mt::Vec2 size{100, 100};
};

inline constexpr mt::Color kInk{0.16f, 0.13f, 0.22f, 1};
inline constexpr mt::Color kCream{1.0f, 0.97f, 0.9f, 1};
/// Panels under text: nearly opaque, so the town behind never reads as strokes through the text.
inline constexpr mt::Color kPanel{0.18f, 0.16f, 0.3f, 0.96f};
inline constexpr mt::Color kGo{0.35f, 0.8f, 0.35f, 1};
inline constexpr mt::Color kSunny{1.0f, 0.78f, 0.22f, 1};
inline constexpr mt::Color kCoral{0.97f, 0.42f, 0.38f, 1};
inline constexpr mt::Color kSky{0.36f, 0.67f, 0.96f, 1};
/// The least contrast ratio kept by text tinted at run time in an animal's colour.
inline constexpr float kLegible = 4.5f;

/// A screen canvas filling the reference canvas.
mt::Object& canvas(mt::Scene& scene, const std::string& name, int sortOrder = 0);
/// An empty element (a group to show or hide together).
mt::Object& group(mt::Scene& scene, mt::Object& parent, const std::string& name, Place place);
/// An empty element over the whole screen, whatever its shape (a screen's worth of panels).
mt::Object& fullScreen(mt::Scene& scene, mt::Object& parent, const std::string& name);
/// A tinted image.
mt::Object& panel(mt::Scene& scene, mt::Object& parent, const std::string& name, Place place, mt::Color color,
                  mt::Image::Shape shape = mt::Image::Shape::Rounded);
/// A text label.
mt::Text& label(mt::Scene& scene, mt::Object& parent, const std::string& name, Place place,
                const std::string& text, float fontSize, mt::Color color = kCream,
                mt::TextAlign align = mt::TextAlign::Center);
/// Gives `element` a place of its own on a turned screen, reference pixels of the turned
/// canvas (1920 x 1080 at least): where the upright place would not do on a screen wider than
/// high. A button's caption follows the button's new size.
mt::Object& turned(mt::Object& element, Place place);
/// A button with a caption, bound to nothing yet; it clicks audibly.
mt::Button& button(mt::Scene& scene, mt::Object& parent, const std::string& name, Place place,
                   const std::string& caption, mt::Color color, float fontSize = 64);

}  // namespace ui

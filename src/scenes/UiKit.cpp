/*
 * Builds interface elements as scene objects: each is created under a parent, given a rectangle
 * from a Place, then given the component that draws it or takes input. The builders stack: button
 * goes through panel and label, these two through group, and group through rect, so a change to
 * rect reaches every element made here.
 */
#include "scenes/UiKit.h"

#include "scenes/Sounds.h"

namespace ui {

namespace {
mt::RectTransform& rect(mt::Object& o, Place p) {
  auto& r = o.add<mt::RectTransform>();
  r.anchor = p.anchor;
  r.anchoredPosition = p.position;
  r.setSize(p.size);
  return r;
}
}  // namespace

mt::Object& canvas(mt::Scene& scene, const std::string& name, int sortOrder) {
  mt::Object& o = scene.create(name);
  auto& c = o.add<mt::Canvas>();
  c.sortOrder = sortOrder;
  // Anchor and pivot both sit at the lower left corner, so the canvas spans from (0, 0) up to the
  // reference size.
  rect(o, {{0, 0}, {0, 0}, mt::kReferenceCanvas}).pivot = {0, 0};
  return o;
}

mt::Object& group(mt::Scene& scene, mt::Object& parent, const std::string& name, Place place) {
  mt::Object& o = scene.create(name, &parent);
  rect(o, place);
  return o;
}

mt::Object& fullScreen(mt::Scene& scene, mt::Object& parent, const std::string& name) {
  mt::Object& o = group(scene, parent, name, {{0.5f, 0.5f}, {0, 0}, mt::kReferenceCanvas});
  o.get<mt::RectTransform>()->stretch = true;
  return o;
}

mt::Object& panel(mt::Scene& scene, mt::Object& parent, const std::string& name, Place place, mt::Color color,
                  mt::Image::Shape shape) {
  mt::Object& o = group(scene, parent, name, place);
  auto& img = o.add<mt::Image>();
  img.color = color;
  img.shape = shape;
  return o;
}

mt::Text& label(mt::Scene& scene, mt::Object& parent, const std::string& name, Place place,
                const std::string& text, float fontSize, mt::Color color, mt::TextAlign align) {
  mt::Object& o = group(scene, parent, name, place);
  auto& t = o.add<mt::Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.color = color;
  t.align = align;
  return t;
}

mt::Object& turned(mt::Object& element, Place place) {
  if (auto* r = element.get<mt::RectTransform>()) r->turned = {place.anchor, place.position, place.size};
  // The caption is looked up by the name that button gave it: an element "Play" has the child
  // "Play Caption". Renaming either one alone leaves the caption at its upright size on a turned
  // screen.
  if (element.get<mt::Button>())
    if (mt::Object* caption = element.find(element.name + " Caption"))
      if (auto* r = caption->get<mt::RectTransform>())
        r->turned = {r->anchor, r->anchoredPosition, place.size};
  return element;
}

mt::Button& button(mt::Scene& scene, mt::Object& parent, const std::string& name, Place place,
                   const std::string& caption, mt::Color color, float fontSize) {
  mt::Object& o = panel(scene, parent, name, place, color);
  auto& b = o.add<mt::Button>();
  b.pressSound = sounds::click;
  // The caption is as large as the button and centred on it, so its text centres on the button's
  // face.
  label(scene, o, name + " Caption", {{0.5f, 0.5f}, {0, 0}, place.size}, caption, fontSize, kCream).bold =
      true;
  return b;
}

}  // namespace ui

#include "desktop/UiReport.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "desktop/CameraView.h"
#include "desktop/TextFit.h"
#include "desktop/UiLayout.h"

namespace mt::desktop {

namespace {

std::string kindOf(const Object& o) {
  if (o.get<Button>()) return "button";
  if (o.get<InputField>()) return "input";
  if (o.get<Text>()) return "text";
  if (o.get<Image>()) return "image";
  return "panel";
}

// The label an input field draws its text with (itself or its first label below), which is then
// not drawn on its own.
const Text* fieldStyle(const Object& field) {
  if (const Text* t = field.get<Text>()) return t;
  for (Object* child : field.children())
    if (child->activeSelf())
      if (const Text* t = child->getInChildren<Text>()) return t;
  return nullptr;
}

void placeText(UiElement& e, const GlyphAtlas& glyphs, const std::string& text, float fontSize, bool bold,
               TextAlign align, float scale, float padX) {
  Vec2 box = e.size / scale - Vec2(padX * 2, 0);
  FittedText f = fitText(glyphs, text, fontSize, bold, box);
  e.shown = glyphs.drawable(f.text);  // as drawn: a character no font holds shows as "?"
  e.fontPx = f.fontSize * scale;
  e.textSize = f.block * scale;
  float left = e.min.x + padX * scale;
  float room = box.x * scale;
  float x = align == TextAlign::Left    ? left
            : align == TextAlign::Right ? left + room - e.textSize.x
                                        : left + (room - e.textSize.x) * 0.5f;
  e.textMin = {x, e.min.y + (e.size.y - e.textSize.y) * 0.5f};
}

bool isAncestor(const Object* a, const Object* b) {
  for (const Object* p = b ? b->parent() : nullptr; p; p = p->parent())
    if (p == a) return true;
  return false;
}

}  // namespace

const GlyphAtlas& sharedGlyphs() {
  static const GlyphAtlas* atlas = [] {
    auto* a = new GlyphAtlas;  // lives for the whole run
    std::string error;
    a->build(findFonts(), error, fontCacheDir());
    return a;
  }();
  return *atlas;
}

float dpPerPixel() {
  return 160.f / 420.f;
}

nlohmann::json uiAnswer(Runtime& runtime) {
  int w = runtime.screen().width, h = runtime.screen().height;
  std::vector<UiElement> elements = describeUi(runtime, w, h, sharedGlyphs());
  auto rect = [](Vec2 min, Vec2 size) {
    auto r = [](float v) { return std::round(v * 10.f) / 10.f; };
    return nlohmann::json::array({r(min.x), r(min.y), r(size.x), r(size.y)});
  };
  nlohmann::json list = nlohmann::json::array();
  for (const UiElement& e : elements) {
    nlohmann::json j = {{"name", e.name},
                        {"id", e.object->id()},
                        {"kind", e.kind},
                        {"text", e.text},
                        {"space", e.world ? "world" : "screen"},
                        {"rect", rect(e.min, e.size)}};
    if (e.kind == "button" || e.kind == "input") {
      const double dp = dpPerPixel();
      auto tenths = [](double v) { return std::round(v * 10.0) / 10.0; };
      j["dp"] = nlohmann::json::array({tenths(e.size.x * dp), tenths(e.size.y * dp)});
    }
    if (!e.shown.empty()) {
      j["shown"] = e.shown;
      j["textRect"] = rect(e.textMin, e.textSize);
    }
    list.push_back(std::move(j));
  }
  return {{"elements", std::move(list)}, {"problems", layoutProblems(elements, w, h)}};
}

std::vector<UiElement> describeUi(Runtime& runtime, int width, int height, const GlyphAtlas& glyphs) {
  CameraView view = cameraView(runtime, width, height, nullptr);
  std::vector<UiItem> items = collectUi(runtime.scene(), width, height, view.projector(nullptr));
  std::unordered_set<const Object*> drawnByField;
  for (const UiItem& it : items)
    if (it.object->get<InputField>())
      if (const Text* style = fieldStyle(*it.object); style && &style->object() != it.object)
        drawnByField.insert(&style->object());

  std::vector<UiElement> out;
  for (const UiItem& it : items) {
    const Object& o = *it.object;
    if (drawnByField.count(&o)) continue;
    UiElement e;
    e.object = &o;
    e.name = o.name;
    e.kind = kindOf(o);
    e.world = it.world;
    e.min = it.min;
    e.size = it.size;
    const Image* img = o.get<Image>();
    e.visible = img && img->color.a > 0.02f;
    if (const InputField* field = o.get<InputField>()) {
      const Text* style = fieldStyle(o);
      std::string shown = field->text.empty() ? field->placeholder : field->text;
      e.text = field->text;
      float size = style ? style->fontSize : it.size.y / it.scale * 0.5f;
      TextAlign align = style ? style->align : TextAlign::Left;
      // Drawn in the box of its label when it has one.
      if (style && &style->object() != &o)
        for (const UiItem& other : items)
          if (other.object == &style->object()) {
            e.min = other.min;
            e.size = other.size;
          }
      if (!shown.empty()) {
        placeText(e, glyphs, shown, size, style && style->bold, align, it.scale,
                  align == TextAlign::Left ? size * 0.4f : 0);
        e.visible = true;
      }
      e.min = it.min;
      e.size = it.size;
    } else if (const Text* label = o.get<Text>()) {
      e.text = label->text;
      if (!label->text.empty() && label->color.a > 0) {
        placeText(e, glyphs, label->text, label->fontSize, label->bold, label->align, it.scale, 0);
        e.visible = true;
      }
    } else if (o.get<Button>()) {
      if (const Text* label = o.getInChildren<Text>()) e.text = label->text;
    }
    out.push_back(std::move(e));
  }
  return out;
}

std::vector<std::string> layoutProblems(const std::vector<UiElement>& elements, int width, int height) {
  std::vector<std::string> problems;
  auto describe = [](const UiElement& e) {
    return "\"" + e.name + "\" [" + std::to_string(int(e.min.x)) + ", " + std::to_string(int(e.min.y)) +
           ", " + std::to_string(int(e.size.x)) + ", " + std::to_string(int(e.size.y)) + "]";
  };
  for (const UiElement& e : elements) {
    if (e.shown.empty()) continue;
    // The same rule the fitting uses, in pixels: the glyphs keep inside even when the line's gap
    // below hangs out a little.
    // The block is centred up and down, so the height test alone places it; across, the
    // alignment does.
    bool across = e.textMin.x >= e.min.x - 1.f && e.textMin.x + e.textSize.x <= e.min.x + e.size.x + 1.f;
    if (!blockFits(e.textSize, e.size) || !across)
      problems.push_back("text of " + describe(e) + " stands outside its box: \"" + e.shown + "\"");
  }

  // Layers: a shown element over (almost) the whole screen, a backdrop or a dialog's dimming,
  // may cover everything drawn before it.
  float screenArea = float(width) * float(height);
  auto fullScreen = [&](const UiElement& e) { return !e.world && e.size.x * e.size.y >= 0.9f * screenArea; };
  std::unordered_map<const Object*, size_t> index;
  for (size_t i = 0; i < elements.size(); ++i) index[elements[i].object] = i;
  std::vector<int> layer(elements.size(), 0);
  int current = 0;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (elements[i].visible && fullScreen(elements[i])) ++current;
    layer[i] = current;
  }
  // Groups: the outermost box below the screen-sized ones (a panel, a button, a card). What one
  // group stacks inside itself (a label on its bar, a badge on its icon) is its own look; two
  // groups must keep apart.
  auto groupOf = [&](size_t i) {
    const Object* root = elements[i].object;
    for (const Object* p = root->parent(); p; p = p->parent()) {
      auto it = index.find(p);
      if (it == index.end() || fullScreen(elements[it->second])) break;
      root = p;
    }
    return root;
  };
  std::vector<const Object*> group(elements.size());
  for (size_t i = 0; i < elements.size(); ++i) group[i] = groupOf(i);
  // What an element covers on the screen: a label its drawn text, anything else its box.
  auto area = [](const UiElement& e, Vec2& min, Vec2& size) {
    min = e.shown.empty() ? e.min : e.textMin;
    size = e.shown.empty() ? e.size : e.textSize;
  };
  for (size_t i = 0; i < elements.size(); ++i) {
    const UiElement& a = elements[i];
    if (a.world || !a.visible || fullScreen(a)) continue;
    for (size_t j = i + 1; j < elements.size(); ++j) {
      const UiElement& b = elements[j];
      if (b.world || !b.visible || fullScreen(b) || layer[i] != layer[j]) continue;
      if (isAncestor(a.object, b.object) || isAncestor(b.object, a.object)) continue;
      bool texts = !a.shown.empty() && !b.shown.empty();
      bool hidesText = !a.shown.empty() && b.shown.empty();  // b is drawn over a's text
      if (group[i] == group[j] && !texts && !hidesText) continue;
      Vec2 amin, asize, bmin, bsize;
      area(a, amin, asize);
      area(b, bmin, bsize);
      float w = std::min(amin.x + asize.x, bmin.x + bsize.x) - std::max(amin.x, bmin.x);
      float h = std::min(amin.y + asize.y, bmin.y + bsize.y) - std::max(amin.y, bmin.y);
      if (w > 1.f && h > 1.f) problems.push_back(describe(a) + " overlaps " + describe(b));
    }
  }
  return problems;
}

}  // namespace mt::desktop

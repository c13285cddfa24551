/*
 * Turns the scene's canvases into a flat list of window-pixel boxes in drawing order, then answers
 * questions about that list. collectUi maps each canvas to the window, sorts the canvases and
 * walks their objects; buttonAt and inputFieldAt read the result from its end, so the element
 * drawn last is asked first. shownBoxes and freePlace use it to find room for an extra box. The
 * items hold plain pointers into the scene, so a list serves only while those objects live.
 */
#include "desktop/UiLayout.h"

#include <algorithm>

namespace mt::desktop {

UiMapping fitReferenceCanvas(int width, int height) {
  // The screen canvas takes the screen's shape (screenCanvasSize), so it covers the window.
  UiMapping m;
  // Only the width is compared, since the canvas already has the window's shape: a canvas 1080
  // wide in a window of 540 gives 0.5. The origin stays at the bottom-left corner.
  m.scale = float(std::max(width, 1)) / screenCanvasSize(width, height).x;
  return m;
}

namespace {

struct CanvasPass {
  const Canvas* canvas;
  UiMapping mapping;
  float depth;  // world canvases: the nearer, the later
};

// Parents are pushed before their children, so children draw on top. `owner` is passed by value: a
// button found here reaches its own subtree but not its siblings. An object without a
// RectTransform adds no item, yet its children are still visited.
void walk(Object& o, const UiMapping& m, bool world, Vec2 center, Button* owner, std::vector<UiItem>& out,
          bool root) {
  if (!o.activeSelf()) return;
  if (!root && o.get<Canvas>()) return;  // a nested canvas draws as its own pass
  if (Button* b = o.get<Button>()) owner = b;
  if (auto* rt = o.get<RectTransform>()) {
    RectTransform::Rect r = rt->canvasRect();
    out.push_back({&o, m.toWindow(r.min), r.size * m.scale, m.scale, owner, world, center});
  }
  for (Object* c : o.children()) walk(*c, m, world, center, owner, out, false);
}

}  // namespace

std::vector<UiItem> collectUi(const Scene& scene, int width, int height, const WorldProjector& project) {
  std::vector<CanvasPass> world, screen;
  UiMapping fitted = fitReferenceCanvas(width, height);
  for (Object* o : scene.objects()) {
    if (!o || !o->activeInHierarchy() || o->isBeingDestroyed()) continue;
    const Canvas* c = o->get<Canvas>();
    if (!c) continue;
    if (c->mode == Canvas::Mode::Screen) {
      screen.push_back({c, fitted, 0});
      continue;
    }
    // A world canvas: its rectangle is centred (by its pivot) on the projected object position,
    // at the size its reference pixels have in the world there.
    Vec2 at;
    float perUnit = 0;
    if (!project || !project(*o, at, perUnit)) continue;
    const RectTransform* rt = o->get<RectTransform>();
    Vec2 size = rt ? rt->size() : Vec2(100);
    Vec2 pivot = rt ? rt->pivot : Vec2(0.5f);
    UiMapping m;
    // Window pixels per reference pixel: at 50 pixels per world unit, an object scale of 1 and 100
    // reference pixels per unit, this is 0.5. The limits below are in units of the screen canvas's
    // scale, and the upper one is applied last, so it wins if the two cross.
    m.scale = perUnit * o->transform().lossyScale().x / std::max(c->pixelsPerUnit, 1e-3f);
    // Readable from afar, never a wall up close.
    if (c->smallestScale > 0) m.scale = std::max(m.scale, c->smallestScale * fitted.scale);
    if (c->largestScale > 0) m.scale = std::min(m.scale, c->largestScale * fitted.scale);
    // Solved so that the pivot, at size * pivot on the canvas, lands on the projected point plus
    // the lift.
    m.origin = at - size * pivot * m.scale + Vec2(0, c->screenLift * fitted.scale);
    world.push_back({c, m, -perUnit});
  }
  // Depth is minus the pixels per unit: canvases at 20 and 80 get -20 and -80, so the far one
  // (-20) comes first and the near one is drawn over it. Equal ones keep scene order.
  std::stable_sort(world.begin(), world.end(), [](auto& a, auto& b) { return a.depth > b.depth; });
  std::stable_sort(screen.begin(), screen.end(),
                   [](auto& a, auto& b) { return a.canvas->sortOrder < b.canvas->sortOrder; });
  std::vector<UiItem> items;
  for (auto* passes : {&world, &screen})
    for (const CanvasPass& p : *passes) {
      Object& o = p.canvas->object();
      const RectTransform* rt = o.get<RectTransform>();
      Vec2 size = rt ? rt->size() : kReferenceCanvas;
      if (p.canvas->mode == Canvas::Mode::Screen) size = screenCanvasSize(width, height);
      Vec2 center = p.mapping.toWindow(size * 0.5f);
      walk(o, p.mapping, p.canvas->mode == Canvas::Mode::World, center, nullptr, items, true);
    }
  return items;
}

namespace {
bool contains(const UiItem& it, Vec2 p) {
  return p.x >= it.min.x && p.y >= it.min.y && p.x <= it.min.x + it.size.x && p.y <= it.min.y + it.size.y;
}
}  // namespace

// A button is returned whether or not it is interactable; that is left to the caller. Images on
// world canvases do not block the press.
Button* buttonAt(const std::vector<UiItem>& items, Vec2 p) {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!contains(*it, p)) continue;
    if (it->button && it->button->object().activeInHierarchy()) return it->button;
    // A visible image that is not part of a button hides what lies below it.
    const Image* img = it->object->get<Image>();
    if (img && img->color.a > 0.02f && !it->world) return nullptr;
  }
  return nullptr;
}

InputField* inputFieldAt(const std::vector<UiItem>& items, Vec2 p) {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!contains(*it, p)) continue;
    // Asked before the image test, so a field's own background does not hide it.
    if (auto* f = it->object->get<InputField>()) return f;
    const Image* img = it->object->get<Image>();
    if (img && img->color.a > 0.02f && !it->world) return nullptr;
  }
  return nullptr;
}

std::vector<PixelBox> shownBoxes(const std::vector<UiItem>& items, bool world, int width, int height) {
  std::vector<PixelBox> out;
  const float screen = float(width) * float(height);
  for (const UiItem& it : items) {
    // Nine tenths of the window's area counts as a backdrop: in a 1000 x 1000 window a box of 900
    // x 1000 is left out.
    if (it.world != world || it.size.x * it.size.y >= 0.9f * screen) continue;
    const Object& o = *it.object;
    const Image* img = o.get<Image>();
    const Text* text = o.get<Text>();
    bool draws = (img && img->color.a > 0.02f) || (text && !text->text.empty() && text->color.a > 0) ||
                 o.get<InputField>();
    if (draws) out.push_back({it.min, it.size});
  }
  return out;
}

std::optional<Vec2> freePlace(const std::vector<PixelBox>& taken, Vec2 size, int width, int height,
                              float margin, const Vec2* previous) {
  auto free = [&](Vec2 at) {
    PixelBox b{at, size};
    if (at.x < 0 || at.y < 0 || at.x + size.x > float(width) || at.y + size.y > float(height)) return false;
    return std::none_of(taken.begin(), taken.end(), [&](const PixelBox& t) { return t.overlaps(b); });
  };
  if (previous && free(*previous)) return *previous;
  const float top = float(height) - margin - size.y;
  const float xs[] = {margin, (float(width) - size.x) * 0.5f, float(width) - margin - size.x};
  // Rows lie a quarter of the box's height apart; the floor of one pixel keeps the loop moving for
  // a very flat box. With a height of 960, a margin of 10 and a box 40 high, rows are tried at
  // 910, 900, 890 and so on down to the margin.
  const float step = std::max(size.y * 0.25f, 1.f);
  for (float y = top; y >= margin; y -= step)
    for (float x : xs)
      if (free({x, y})) return Vec2(x, y);
  return std::nullopt;
}

}  // namespace mt::desktop

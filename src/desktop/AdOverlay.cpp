/*
 * Turns the state of the simulated ad service into flat lists of shapes, labels and press zones in
 * window pixels, and carries presses back to that service. layoutAds builds a fresh layer from the
 * banner and the last ad on screen, tapAt finds the zone under a press, and tapAd passes the
 * result on as a close, skip or click. finishWatchedVideo has to be called repeatedly, as nothing
 * else here ends a video that has played out. No state is kept here between calls: elapsed time
 * and the shown ads live in the service, so drawing and presses depend on the same source.
 */
#include "desktop/AdOverlay.h"

#include <algorithm>
#include <cmath>

#include "desktop/UiLayout.h"
#include "platform/ads/SimulatedAds.h"

namespace mt::desktop {

namespace {

// The fourth number is opacity: at 0.94 a trace of whatever lies behind a full-screen ad still
// shows through.
constexpr Color kBackdrop{0.09f, 0.08f, 0.16f, 0.94f};
constexpr Color kInk{0.16f, 0.13f, 0.22f, 1};
constexpr Color kCream{1.0f, 0.97f, 0.9f, 1};
constexpr Color kSunny{1.0f, 0.78f, 0.22f, 1};
constexpr Color kSky{0.36f, 0.67f, 0.96f, 1};
constexpr Color kCoral{0.97f, 0.42f, 0.38f, 1};
constexpr Color kGo{0.35f, 0.8f, 0.35f, 1};

/// The networks' point: the screen is taken as 640 points tall.
float pointPixels(int height) {
  // In a window 1280 pixels tall a point is 2 pixels, so a banner of 50 points becomes 100 pixels
  // high.
  return float(height) / 640.f;
}

void shape(AdLayer& l, Vec2 min, Vec2 max, Color c, Image::Shape s = Image::Shape::Rounded, float corner = 0,
           float fill = 1) {
  l.pieces.push_back({min, max, c, s, corner, fill, "", 0, false});
}
void label(AdLayer& l, Vec2 min, Vec2 max, const std::string& text, float fontPx, Color c, bool bold = true) {
  l.pieces.push_back({min, max, c, Image::Shape::Rect, 0, 1, text, fontPx, bold});
}

void banner(AdLayer& l, const SimulatedAds::BannerView& b, int width, int height) {
  float pt = pointPixels(height), h = float(b.height) * pt, w = float(width);
  // y grows upward, so a bottom banner has its top edge at h and its lower edge at 0. Any other
  // position is placed by its offset, counted in points down from the window's top.
  float top = b.position == BannerPosition::Top      ? float(height)
              : b.position == BannerPosition::Bottom ? h
                                                     : float(height) - b.offset * pt;
  Vec2 min{0, top - h}, max{w, top};
  shape(l, min, max, kCream, Image::Shape::Rect);
  // The stripe along the lower edge is at least 2 pixels thick, so it stays visible on a small
  // banner.
  shape(l, {0, min.y}, {w, min.y + std::max(2.f, h * 0.06f)}, kSunny, Image::Shape::Rect);
  // The "Ad" badge, then the line of the advertiser.
  float pad = h * 0.18f, badge = h - 2 * pad;
  shape(l, {pad, min.y + pad}, {pad + badge * 1.4f, max.y - pad}, kSunny, Image::Shape::Rounded,
        badge * 0.3f);
  label(l, {pad, min.y + pad}, {pad + badge * 1.4f, max.y - pad}, "Ad", badge * 0.55f, kInk);
  label(l, {pad * 2 + badge * 1.4f, min.y}, {w - pad, max.y}, "Fresh pies at the town bakery!", h * 0.36f,
        kInk, false);
  l.zones.push_back({AdTap::Banner, min, max});
}

void fullScreen(AdLayer& l, const SimulatedAds::OnScreen& ad, float elapsed, int width, int height) {
  const bool video = ad.kind == SimulatedAds::OnScreen::Kind::Video;
  Vec2 screen{float(width), float(height)};
  shape(l, {0, 0}, screen, kBackdrop, Image::Shape::Rect);
  // Pushed first, so every later zone wins over it, and it catches each press inside the window
  // that misses the card and its buttons.
  l.zones.push_back({AdTap::Backdrop, {0, 0}, screen});

  // A portrait card in the middle, whatever the window's shape.
  float unit = std::min(screen.x, screen.y * 0.5625f);
  // All sizes on the card derive from unit. A 1920 x 1080 window gives min(1920, 607.5) = 607.5
  // and a card of about 510 x 753 pixels; a 1080 x 2400 one is limited by its width and gives
  // about 907 x 1339.
  Vec2 half{unit * 0.42f, unit * 0.62f};
  Vec2 c = screen * 0.5f;
  Vec2 cardMin = c - half, cardMax = c + half;
  Color tone = video ? kSky : kSunny;
  shape(l, cardMin, cardMax, tone, Image::Shape::Rounded, unit * 0.06f);
  // A sunny picture: a big star over a soft disc, then the words.
  float r = unit * 0.19f;
  Vec2 art = c + Vec2(0, half.y * 0.4f);
  shape(l, art - Vec2(r * 1.25f), art + Vec2(r * 1.25f), Color{1, 1, 1, 0.35f}, Image::Shape::Circle);
  shape(l, art - Vec2(r), art + Vec2(r), video ? kSunny : kCoral, Image::Shape::Star);
  // The stand-in advertiser's title and line of copy, one pair per kind of ad.
  const bool rewarded = video && ad.label.find("rewarded") != std::string::npos;
  const char* title = rewarded ? "Your bonus awaits!" : video ? "Snack Street Fair" : "Munch more!";
  const char* copy = rewarded ? "Watch to the end to collect your coins"
                     : video  ? "This weekend only: pies, parades and prizes"
                              : "Crunchy Crate Co. - boxes worth biting into";
  label(l, {cardMin.x, c.y - half.y * 0.22f}, {cardMax.x, c.y + half.y * 0.02f}, title, unit * 0.08f, kInk);
  label(l, {cardMin.x + unit * 0.03f, c.y - half.y * 0.4f}, {cardMax.x - unit * 0.03f, c.y - half.y * 0.24f},
        copy, unit * 0.04f, Color{kInk.r, kInk.g, kInk.b, 0.75f}, false);
  l.zones.push_back({AdTap::Ad, cardMin, cardMax});

  // The "Ad" badge in the top-left corner of the card.
  float badgeH = unit * 0.07f;
  Vec2 bMin{cardMin.x + unit * 0.04f, cardMax.y - unit * 0.04f - badgeH};
  shape(l, bMin, bMin + Vec2(badgeH * 1.5f, badgeH), kInk, Image::Shape::Rounded, badgeH * 0.3f);
  label(l, bMin, bMin + Vec2(badgeH * 1.5f, badgeH), "Ad", badgeH * 0.6f, kCream);

  // Progress along the bottom of the card.
  float barH = unit * 0.035f, inset = unit * 0.06f;
  Vec2 barMin{cardMin.x + inset, cardMin.y + inset}, barMax{cardMax.x - inset, cardMin.y + inset + barH};
  // An ad without a positive length counts as complete, which also avoids dividing by zero.
  float done = ad.length > 0 ? std::clamp(elapsed / ad.length, 0.f, 1.f) : 1.f;
  shape(l, barMin, barMax, Color{kInk.r, kInk.g, kInk.b, 0.35f}, Image::Shape::Rounded, barH * 0.5f);
  shape(l, barMin, barMax, kCream, Image::Shape::Rounded, barH * 0.5f, done);

  // The player's way out: a close button at once, or a skip button after a moment, each
  // thumb-sized on any screen: 126 pixels of the reference canvas, 48 dp on a phone.
  const float thumb = 126.f * fitReferenceCanvas(width, height).scale;
  // The skip button is only 0.75 s high, so its thumb size is divided by 0.75 first: a thumb of 60
  // pixels asks for s = 80, which makes the button 60 high and 176 wide.
  float s = std::max(unit * 0.12f, video ? thumb / 0.75f : thumb);
  if (!video) {
    Vec2 at{cardMax.x - s * 0.35f, cardMax.y - s * 0.35f};
    Vec2 min = at - Vec2(s * 0.5f), max = at + Vec2(s * 0.5f);
    shape(l, min, max, kInk, Image::Shape::Circle);
    label(l, min, max, "X", s * 0.5f, kCream);
    // The press zone reaches 0.2 s past the circle on each side. It must come after the card's
    // zone, because the two overlap at the corner.
    l.zones.push_back({AdTap::Close, min - Vec2(s * 0.2f), max + Vec2(s * 0.2f)});
  } else {
    // min reads max.x, so max has to stay the first of the two declared here.
    Vec2 max{cardMax.x - inset, barMax.y + inset * 0.6f + s * 0.75f},
        min{max.x - s * 2.2f, barMax.y + inset * 0.6f};
    if (elapsed >= ad.skipAfter) {
      shape(l, min, max, kGo, Image::Shape::Rounded, s * 0.3f);
      label(l, min, max, "SKIP >", s * 0.34f, kCream);
      l.zones.push_back({AdTap::Skip, min, max});
    } else {
      // Rounding up keeps the count from showing 0: with skipAfter 5 and 3.2 elapsed, the 1.8 left
      // reads 2. No Skip zone exists during the wait, so a press here goes to the zone beneath.
      int wait = int(std::ceil(ad.skipAfter - elapsed));
      shape(l, min, max, Color{kInk.r, kInk.g, kInk.b, 0.45f}, Image::Shape::Rounded, s * 0.3f);
      label(l, min, max, "Skip in " + std::to_string(wait), s * 0.3f,
            Color{kCream.r, kCream.g, kCream.b, 0.8f}, false);
    }
  }
}

}  // namespace

AdTap AdLayer::tapAt(Vec2 px) const {
  // Searched from the back, so the zone drawn last wins an overlap. Edges count as inside.
  for (auto z = zones.rbegin(); z != zones.rend(); ++z)
    if (px.x >= z->min.x && px.y >= z->min.y && px.x <= z->max.x && px.y <= z->max.y) return z->tap;
  return AdTap::None;
}

AdLayer layoutAds(Runtime& runtime, int width, int height) {
  AdLayer layer;
  auto* ads = runtime.findService<SimulatedAds>();
  if (!ads || width <= 0 || height <= 0) return layer;
  if (const SimulatedAds::BannerView* b = ads->banner()) banner(layer, *b, width, height);
  std::vector<SimulatedAds::OnScreen> shown = ads->onScreen();
  // Only the top ad is drawn; the banner below it takes no presses while it is up.
  if (!shown.empty()) {
    // Only the zones are dropped: the banner's pieces stay in the layer and are drawn beneath the
    // backdrop.
    layer.zones.clear();
    fullScreen(layer, shown.back(), ads->topElapsed(), width, height);
  }
  return layer;
}

void tapAd(Runtime& runtime, AdTap tap) {
  auto* ads = runtime.findService<SimulatedAds>();
  if (!ads) return;
  switch (tap) {
    case AdTap::Close:
      ads->end(SimulatedAds::Ending::Close);
      break;
    case AdTap::Skip:
      ads->end(SimulatedAds::Ending::Skip);
      break;
    case AdTap::Ad:
      ads->click();
      break;
    default:
      break;
  }
}

void finishWatchedVideo(Runtime& runtime) {
  auto* ads = runtime.findService<SimulatedAds>();
  if (!ads) return;
  std::vector<SimulatedAds::OnScreen> shown = ads->onScreen();
  // Only the last ad is tested, so at most one video ends per call, and one of zero length ends at
  // the first call that finds it on top.
  if (!shown.empty() && shown.back().kind == SimulatedAds::OnScreen::Kind::Video &&
      ads->topElapsed() >= shown.back().length)
    ads->end(SimulatedAds::Ending::Finish);
}

}  // namespace mt::desktop

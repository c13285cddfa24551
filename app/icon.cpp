// munchtown-icon SIZE FILE.png: paints the game's icon, a round hungry critter's face on a warm
// tile, at any size. Like the rest of the game's art it is made in code: each pixel is covered
// by shapes given as signed distances, so every size comes out equally crisp.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Rgb {
  float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Distances are in icon units: the tile spans [-1, 1] on both axes, y pointing up.
float circle(float x, float y, float cx, float cy, float r) {
  return std::hypot(x - cx, y - cy) - r;
}

float roundedSquare(float x, float y, float half, float radius) {
  float qx = std::abs(x) - half + radius, qy = std::abs(y) - half + radius;
  float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// The part of a shape below the line y = cy (an intersection with the half-plane).
float below(float d, float y, float cy) {
  return std::max(d, y - cy);
}

float ring(float x, float y, float cx, float cy, float r, float thickness) {
  return std::abs(circle(x, y, cx, cy, r)) - thickness;
}

class Painter {
 public:
  explicit Painter(int size) : size_(size), pixels_(size_t(size) * size_t(size) * 4, 0) {}

  /// Paints every layer, back to front.
  void paint() {
    for (int py = 0; py < size_; ++py)
      for (int px = 0; px < size_; ++px) paintPixel(px, py);
  }

  const std::vector<uint8_t>& pixels() const { return pixels_; }

 private:
  // Coverage of a shape with distance d, smoothed over one pixel.
  float cover(float d) const { return std::clamp(0.5f - d * float(size_) * 0.5f, 0.0f, 1.0f); }

  void paintPixel(int px, int py) {
    float x = (float(px) + 0.5f) / float(size_) * 2.0f - 1.0f;
    float y = 1.0f - (float(py) + 0.5f) / float(size_) * 2.0f;
    Rgb colour{0, 0, 0};
    float alpha = 0;
    auto layer = [&](float d, Rgb c) {
      float a = cover(d);
      colour = mix(colour, c, alpha > 0 ? a : 1.0f);
      alpha = alpha + a * (1.0f - alpha);
    };
    const Rgb tileTop{1.00f, 0.62f, 0.25f}, tileBottom{0.93f, 0.33f, 0.22f};
    const Rgb fur{0.99f, 0.86f, 0.55f}, ear{0.86f, 0.52f, 0.30f}, ink{0.20f, 0.12f, 0.10f};
    const Rgb cheek{0.98f, 0.55f, 0.50f}, shine{1.0f, 1.0f, 1.0f}, mouth{0.55f, 0.12f, 0.16f};
    layer(roundedSquare(x, y, 0.96f, 0.36f), mix(tileBottom, tileTop, (y + 1.0f) * 0.5f));
    layer(std::min(circle(x, y, -0.50f, 0.48f, 0.24f), circle(x, y, 0.50f, 0.48f, 0.24f)), ear);
    layer(circle(x, y, 0.0f, -0.04f, 0.66f), fur);
    layer(std::min(circle(x, y, -0.40f, -0.22f, 0.12f), circle(x, y, 0.40f, -0.22f, 0.12f)), cheek);
    layer(std::min(circle(x, y, -0.24f, 0.12f, 0.11f), circle(x, y, 0.24f, 0.12f, 0.11f)), ink);
    layer(std::min(circle(x, y, -0.21f, 0.16f, 0.035f), circle(x, y, 0.27f, 0.16f, 0.035f)), shine);
    layer(below(circle(x, y, 0.0f, -0.14f, 0.22f), y, -0.14f), mouth);
    layer(below(ring(x, y, 0.0f, -0.14f, 0.22f, 0.03f), y, -0.12f), ink);
    layer(circle(x, y, 0.0f, -0.04f, 0.055f), ink);
    uint8_t* out = &pixels_[(size_t(py) * size_t(size_) + size_t(px)) * 4];
    out[0] = uint8_t(std::lround(colour.r * 255.0f));
    out[1] = uint8_t(std::lround(colour.g * 255.0f));
    out[2] = uint8_t(std::lround(colour.b * 255.0f));
    out[3] = uint8_t(std::lround(alpha * 255.0f));
  }

  int size_;
  std::vector<uint8_t> pixels_;
};

}  // namespace

int main(int argc, char** argv) {
  int size = 0;
  if (argc != 3 ||
      std::from_chars(argv[1], argv[1] + std::char_traits<char>::length(argv[1]), size).ec != std::errc{} ||
      size < 16 || size > 4096) {
    std::fprintf(stderr, "usage: munchtown-icon SIZE FILE.png   (SIZE in pixels, 16 to 4096)\n");
    return 2;
  }
  Painter painter(size);
  painter.paint();
  if (!stbi_write_png(argv[2], size, size, 4, painter.pixels().data(), size * 4)) {
    std::fprintf(stderr, "munchtown-icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

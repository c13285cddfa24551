#include "desktop/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace mt::desktop {

namespace {

constexpr float kTau = 6.2831853f;

// A tiny deterministic noise source, so every run sounds the same.
struct Noise {
  uint32_t state = 0x9E3779B9u;
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return float(state) / 2147483648.f - 1.f;
  }
};

SoundClip render(int rate, float seconds, const std::function<float(float t, float u)>& f,
                 float level = 0.8f) {
  SoundClip c;
  size_t n = size_t(float(rate) * seconds);
  c.samples.resize(n);
  for (size_t i = 0; i < n; ++i) {
    float t = float(i) / float(rate);
    c.samples[i] = f(t, t / seconds);
  }
  // Short fades at both ends keep clicks out of the mix; then normalise to a common loudness.
  size_t fade = std::min(n / 4, size_t(rate / 400));
  for (size_t i = 0; i < fade; ++i) {
    float g = float(i) / float(fade);
    c.samples[i] *= g;
    c.samples[n - 1 - i] *= g;
  }
  float peak = 0;
  for (float s : c.samples) peak = std::max(peak, std::abs(s));
  if (peak > 0)
    for (float& s : c.samples) s *= level / peak;
  return c;
}

float envelope(float u, float attack, float power) {
  if (u < attack) return u / attack;
  return std::pow(1.f - (u - attack) / (1.f - attack), power);
}

float tone(float phase) {
  return std::sin(phase) + 0.25f * std::sin(phase * 2.f);
}

}  // namespace

std::map<std::string, SoundClip, std::less<>> synthesizeClips(int rate) {
  std::map<std::string, SoundClip, std::less<>> clips;
  Noise noise;
  // A bite: three quick bursts of filtered noise.
  {
    float low = 0;
    clips["crunch"] = render(rate, 0.22f, [&](float t, float) {
      float burst = std::fmod(t, 0.07f) / 0.07f;
      float env = std::pow(1.f - burst, 3.f) * (t < 0.21f ? 1.f : 0.f);
      low += (noise.next() - low) * 0.35f;
      return low * env + 0.3f * std::sin(kTau * 140 * t) * env;
    });
  }
  // A building going down: a low rumble with a thump.
  {
    float low = 0;
    clips["explosion"] = render(rate, 0.9f, [&](float t, float u) {
      low += (noise.next() - low) * (0.08f + 0.1f * (1 - u));
      return (low * 1.5f + 0.6f * std::sin(kTau * (70 - 40 * u) * t)) * envelope(u, 0.02f, 2.2f);
    });
  }
  // Being eaten: a falling, wobbling tone.
  clips["death"] = render(rate, 0.7f, [&](float t, float u) {
    float f = 520 - 330 * u + 25 * std::sin(kTau * 9 * t);
    return tone(kTau * f * t) * envelope(u, 0.03f, 1.5f);
  });
  // A UI press: a short, bright tick.
  clips["click"] = render(
      rate, 0.05f,
      [&](float t, float u) {
        return (std::sin(kTau * 1800 * t) * 0.7f + noise.next() * 0.3f) * envelope(u, 0.05f, 4.f);
      },
      0.45f);
  // The countdown: a clean beep for each number, a brighter chord for GO.
  clips["beep"] =
      render(rate, 0.16f, [&](float t, float u) { return tone(kTau * 880 * t) * envelope(u, 0.04f, 1.2f); });
  clips["go"] = render(rate, 0.45f, [&](float t, float u) {
    return (tone(kTau * 1046.5f * t) + 0.7f * tone(kTau * 1318.5f * t) + 0.5f * tone(kTau * 1568 * t)) *
           envelope(u, 0.03f, 1.6f);
  });
  // Growing a level: a rising arpeggio.
  clips["levelup"] = render(rate, 0.55f, [&](float t, float u) {
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    int k = std::min(3, int(u * 4));
    float local = u * 4 - float(k);
    return tone(kTau * notes[k] * t) * envelope(local, 0.05f, 1.f) * (0.7f + 0.3f * (1 - u));
  });
  clips["coin"] = render(rate, 0.3f, [&](float t, float u) {
    float f = u < 0.3f ? 988 : 1319;
    return std::sin(kTau * f * t) * envelope(u, 0.02f, 1.3f);
  });
  clips["pop"] = render(rate, 0.12f, [&](float t, float u) {
    return std::sin(kTau * (300 + 900 * u) * t) * envelope(u, 0.05f, 2.f);
  });
  {
    float low = 0;
    clips["whoosh"] = render(rate, 0.35f, [&](float, float u) {
      low += (noise.next() - low) * (0.05f + 0.3f * u);
      return low * std::sin(3.14159f * u);
    });
  }
  clips["blip"] = render(
      rate, 0.09f, [&](float t, float u) { return std::sin(kTau * 660 * t) * envelope(u, 0.1f, 2.f); }, 0.3f);
  return clips;
}

const SoundClip& clipFor(const std::map<std::string, SoundClip, std::less<>>& clips, std::string_view name) {
  auto it = clips.find(name);
  if (it != clips.end()) return it->second;
  return clips.at("blip");
}

}  // namespace mt::desktop

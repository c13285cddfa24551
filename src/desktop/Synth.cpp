#include "desktop/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "scenes/Sounds.h"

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

/// The music: a soft loop of four chords (C, A minor, F, G) at 100 beats a minute, a warm pad,
/// a round bass on every other beat and a quiet plucked arpeggio. Every note dies away inside
/// its own bar, so the loop joins itself without a seam.
SoundClip music(int rate, float seconds) {
  const float chords[4][3] = {{261.63f, 329.63f, 392.f},
                              {220.f, 261.63f, 329.63f},
                              {174.61f, 220.f, 261.63f},
                              {196.f, 246.94f, 293.66f}};
  const float bar = seconds / 4, beat = bar / 4;
  return render(
      rate, seconds,
      [&](float t, float) {
        int k = std::min(3, int(t / bar));
        float inBar = t - float(k) * bar;
        const float* c = chords[k];
        // The pad swells in and out over the bar.
        float pad = 0;
        for (int i = 0; i < 3; ++i) pad += std::sin(kTau * c[i] * t) + 0.2f * std::sin(kTau * c[i] * 2 * t);
        pad *= 0.18f * std::pow(std::sin(3.14159265f * inBar / bar), 2.f);
        // Bass on beats one and three, an octave under the chord's root.
        float inHalf = std::fmod(inBar, 2 * beat);
        float bass =
            0.5f * std::sin(kTau * c[0] * 0.5f * t) * std::exp(-inHalf * 3.f) * std::min(1.f, inHalf * 200.f);
        // Eighth-note arpeggio up and down the chord.
        const int order[8] = {0, 1, 2, 1, 0, 1, 2, 1};
        float eighth = beat / 2;
        int step = std::min(7, int(inBar / bar * 8));
        float inStep = inBar - float(step) * eighth;
        float f = c[order[step]] * 2;
        float pluck =
            0.22f * std::sin(kTau * f * t) * std::exp(-inStep * 9.f) * std::min(1.f, inStep * 400.f);
        return pad + bass + pluck;
      },
      0.5f);
}

}  // namespace

std::map<std::string, SoundClip, std::less<>> synthesizeClips(int rate) {
  std::map<std::string, SoundClip, std::less<>> clips;
  Noise noise;
  // A bite: three quick bursts of filtered noise.
  {
    float low = 0;
    clips["crunch"] = render(rate, sounds::crunch.seconds, [&](float t, float) {
      float burst = std::fmod(t, 0.07f) / 0.07f;
      float env = std::pow(1.f - burst, 3.f) * (t < 0.21f ? 1.f : 0.f);
      low += (noise.next() - low) * 0.35f;
      return low * env + 0.3f * std::sin(kTau * 140 * t) * env;
    });
  }
  // A building going down: a low rumble with a thump.
  {
    float low = 0;
    clips["explosion"] = render(rate, sounds::explosion.seconds, [&](float t, float u) {
      low += (noise.next() - low) * (0.08f + 0.1f * (1 - u));
      return (low * 1.5f + 0.6f * std::sin(kTau * (70 - 40 * u) * t)) * envelope(u, 0.02f, 2.2f);
    });
  }
  // Being eaten: a falling, wobbling tone.
  clips["death"] = render(rate, sounds::death.seconds, [&](float t, float u) {
    float f = 520 - 330 * u + 25 * std::sin(kTau * 9 * t);
    return tone(kTau * f * t) * envelope(u, 0.03f, 1.5f);
  });
  // A UI press: a short, bright tick.
  clips["click"] = render(
      rate, sounds::click.seconds,
      [&](float t, float u) {
        return (std::sin(kTau * 1800 * t) * 0.7f + noise.next() * 0.3f) * envelope(u, 0.05f, 4.f);
      },
      0.45f);
  // The countdown: a clean beep for each number, a brighter chord for GO.
  clips["beep"] = render(rate, sounds::beep.seconds,
                         [&](float t, float u) { return tone(kTau * 880 * t) * envelope(u, 0.04f, 1.2f); });
  clips["go"] = render(rate, sounds::go.seconds, [&](float t, float u) {
    return (tone(kTau * 1046.5f * t) + 0.7f * tone(kTau * 1318.5f * t) + 0.5f * tone(kTau * 1568 * t)) *
           envelope(u, 0.03f, 1.6f);
  });
  // Growing a level: a rising arpeggio.
  clips["levelup"] = render(rate, sounds::levelup.seconds, [&](float t, float u) {
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    int k = std::min(3, int(u * 4));
    float local = u * 4 - float(k);
    return tone(kTau * notes[k] * t) * envelope(local, 0.05f, 1.f) * (0.7f + 0.3f * (1 - u));
  });
  clips["coin"] = render(rate, sounds::coin.seconds, [&](float t, float u) {
    float f = u < 0.3f ? 988 : 1319;
    return std::sin(kTau * f * t) * envelope(u, 0.02f, 1.3f);
  });
  clips["pop"] = render(rate, sounds::pop.seconds, [&](float t, float u) {
    return std::sin(kTau * (300 + 900 * u) * t) * envelope(u, 0.05f, 2.f);
  });
  {
    float low = 0;
    clips["whoosh"] = render(rate, sounds::whoosh.seconds, [&](float, float u) {
      low += (noise.next() - low) * (0.05f + 0.3f * u);
      return low * std::sin(3.14159f * u);
    });
  }
  // Time up: two falling horn notes.
  clips["timeup"] = render(rate, sounds::timeup.seconds, [&](float t, float u) {
    float f = u < 0.4f ? 784 : 523.25f;
    float local = u < 0.4f ? u / 0.4f : (u - 0.4f) / 0.6f;
    return (tone(kTau * f * t) + 0.4f * std::sin(kTau * f * 3 * t)) * envelope(local, 0.06f, 1.4f);
  });
  // Eaten: a slow slide down with a wobble, lower and longer than any other animal's death.
  clips["eaten"] = render(rate, sounds::eaten.seconds, [&](float t, float u) {
    float f = 330 - 200 * u + 12 * std::sin(kTau * 6 * t);
    return (tone(kTau * f * t) + 0.3f * std::sin(kTau * f * 0.5f * t)) * envelope(u, 0.02f, 1.2f);
  });
  // A new best: a quick rising fanfare that holds its top note.
  clips["best"] = render(rate, sounds::best.seconds, [&](float t, float u) {
    const float notes[] = {659.25f, 783.99f, 1046.5f, 1318.5f};
    int k = std::min(3, int(u * 8));
    float local = k < 3 ? u * 8 - float(k) : (u - 3.f / 8.f) / (5.f / 8.f);
    return (tone(kTau * notes[k] * t) + 0.5f * tone(kTau * notes[k] * 1.5f * t)) *
           envelope(local, 0.05f, 1.2f);
  });
  // A rank reached: a major chord that swells and shimmers.
  clips["rank"] = render(rate, sounds::rank.seconds, [&](float t, float u) {
    float shimmer = 1 + 0.15f * std::sin(kTau * 7 * t);
    return (tone(kTau * 523.25f * t) + tone(kTau * 659.25f * t) + tone(kTau * 783.99f * t)) * shimmer *
           envelope(u, 0.2f, 1.5f);
  });
  clips["music"] = music(rate, sounds::music.seconds);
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

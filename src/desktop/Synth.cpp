#include "desktop/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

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

size_t samplesIn(int rate, float seconds) {
  return size_t(float(rate) * seconds);
}

/// A clip made a run of samples at a time: each sample of `f(t, u)` (t in seconds, u its share
/// of the clip, 0..1) as it is made takes its part of the short fades at both ends, which keep
/// clicks out of the mix; once all are made, the clip is brought to a common loudness, `level`
/// at its peak, also a run at a time.
class ClipMaker {
 public:
  ClipMaker(int rate, float seconds, float level)
      : rate_(rate),
        seconds_(seconds),
        level_(level),
        length_(samplesIn(rate, seconds)),
        fade_(std::min(length_ / 4, size_t(rate / 400))) {}

  /// Makes up to `count` more samples.
  template <class Wave>
  void make(Wave&& f, size_t count) {
    std::vector<float>& out = clip_.samples;
    if (out.empty()) out.reserve(length_);
    const size_t to = out.size() + std::min(count, length_ - out.size());
    for (size_t i = out.size(); i < to; ++i) {
      float t = float(i) / float(rate_);
      float x = f(t, t / seconds_);
      if (i < fade_) x *= float(i) / float(fade_);
      if (i >= length_ - fade_) x *= float(length_ - 1 - i) / float(fade_);
      peak_ = std::max(peak_, std::abs(x));
      out.push_back(x);
    }
  }
  bool made() const { return clip_.samples.size() == length_; }
  /// Brings up to `count` more of the made samples to the clip's loudness.
  void bringToLevel(size_t count) {
    const size_t to = leveled_ + std::min(count, length_ - leveled_);
    if (peak_ > 0) {
      const float gain = level_ / peak_;
      for (size_t i = leveled_; i < to; ++i) clip_.samples[i] *= gain;
    }
    leveled_ = to;
  }
  bool done() const { return made() && leveled_ == length_; }
  SoundClip take() { return std::move(clip_); }

 private:
  int rate_;
  float seconds_, level_;
  size_t length_, fade_;  // samples
  SoundClip clip_;
  float peak_ = 0;      // the loudest sample made so far, its fade taken
  size_t leveled_ = 0;  // samples brought to the clip's loudness
};

template <class Wave>
SoundClip render(int rate, float seconds, Wave&& f, float level = 0.8f) {
  ClipMaker clip(rate, seconds, level);
  clip.make(f, std::numeric_limits<size_t>::max());
  clip.bringToLevel(std::numeric_limits<size_t>::max());
  return clip.take();
}

float envelope(float u, float attack, float power) {
  if (u < attack) return u / attack;
  return std::pow(1.f - (u - attack) / (1.f - attack), power);
}

float tone(float phase) {
  return std::sin(phase) + 0.25f * std::sin(phase * 2.f);
}

/// sin(kTau * cycles) from a table: the songs take minutes of samples, made at start-up.
float wave(float cycles) {
  constexpr int kSize = 4096;
  static const std::array<float, kSize + 1> table = [] {
    std::array<float, kSize + 1> t{};
    for (int i = 0; i <= kSize; ++i) t[size_t(i)] = std::sin(kTau * float(i) / float(kSize));
    return t;
  }();
  // Every wave here is past its start (cycles >= 0), where dropping the fraction is the floor.
  float whole = cycles >= 0 ? float(int64_t(cycles)) : std::floor(cycles);
  float x = (cycles - whole) * float(kSize);
  int i = std::min(int(x), kSize - 1);
  return table[size_t(i)] + (table[size_t(i) + 1] - table[size_t(i)]) * (x - float(i));
}

/// std::fmod(x, y) for x >= 0 and y > 0, exactly, without the C library's long division: the
/// whole number of y's in x is found in double, where x less that many y's is exact, and the
/// remainder of two floats is a float.
float remainder(float x, float y) {
  const double dx = x, dy = y;
  double r = dx - double(int64_t(dx / dy)) * dy;
  if (r < 0) r += dy;
  if (r >= dy) r -= dy;
  return float(r);
}

float square(float x) {
  return x * x;
}

/// One note of the music: a sine with a little second harmonic, struck and dying away.
float pluck(float f, float since, float decay) {
  if (since < 0) return 0;
  return (wave(f * since) + 0.3f * wave(2 * f * since)) * std::exp(-since * decay) *
         std::min(1.f, since * 300.f);
}

/// A song laid out in bars: a chord per bar (three frequencies), and per section of eight bars
/// a melody of eighth notes (steps up the scale from the chord's root; -1 rests).
struct Song {
  float beatsPerMinute;
  std::vector<std::array<float, 3>> chords;  // one per bar
  std::vector<std::array<int, 8>> melody;    // one per bar
  float barSeconds() const { return 240.f / beatsPerMinute; }
  float seconds() const { return barSeconds() * float(chords.size()); }
};

/// The scale the melodies climb, as ratios over a chord's root.
constexpr float kScale[] = {1.f, 1.125f, 1.25f, 1.5f, 1.6875f, 2.f, 2.25f, 2.5f, 3.f};

/// Pad, bass and melody of `song` at time `t`; `drive` adds a beat and an offbeat hat (0..1).
float playSong(const Song& song, float t, float drive, Noise& noise) {
  const float bar = song.barSeconds(), beat = bar / 4, eighth = beat / 2;
  const size_t k = std::min(song.chords.size() - 1, size_t(t / bar));
  const float inBar = t - float(k) * bar;
  const std::array<float, 3>& c = song.chords[k];
  float pad = 0;
  for (float f : c) pad += wave(f * t) + 0.15f * wave(2 * f * t);
  pad *= 0.12f * (0.6f + 0.4f * square(wave(0.5f * inBar / bar)));
  const float inHalf = remainder(inBar, 2 * beat);
  const float bass = 0.45f * wave(c[0] * 0.5f * t) * std::exp(-inHalf * 2.5f) * std::min(1.f, inHalf * 200.f);
  const int step = std::min(7, int(inBar / eighth));
  const int note = song.melody[k][size_t(step)];
  const float lead =
      note < 0 ? 0.f : 0.2f * pluck(c[0] * 2 * kScale[note], inBar - float(step) * eighth, 6.f);
  float groove = 0;
  if (drive > 0) {
    const float inBeat = remainder(inBar, beat), inOff = remainder(inBar + eighth, beat);
    const float kick = wave((50 + 90 * std::exp(-inBeat * 30.f)) * inBeat) * std::exp(-inBeat * 12.f);
    const float hat = noise.next() * std::exp(-inOff * 90.f) * 0.25f;
    groove = drive * (0.5f * kick + hat);
  }
  return pad + bass + lead + groove;
}

/// Four bars of chords from roots (Hz) as major or minor triads.
void addChords(Song& song, std::initializer_list<std::pair<float, bool>> roots) {
  for (auto [root, minor] : roots) song.chords.push_back({root, root * (minor ? 1.2f : 1.25f), root * 1.5f});
}

/// A melody that walks the scale by a rule of its own for each section, so no two sections repeat:
/// `seed` picks the steps, `rests` every how many notes rest.
void addMelody(Song& song, size_t bars, uint32_t seed, int rests) {
  Noise pick{seed};
  int at = 2;
  for (size_t b = 0; b < bars; ++b) {
    std::array<int, 8> line{};
    for (int i = 0; i < 8; ++i) {
      at = std::clamp(at + int(std::lround(pick.next() * 2.2f)), 0, 8);
      line[size_t(i)] = (i % rests == rests - 1) ? -1 : at;
    }
    song.melody.push_back(line);
  }
}

/// The menu: a calm song of 24 bars at 90 beats a minute (64 s), three sections of eight bars.
Song menuSong() {
  Song song{90, {}, {}};
  for (int round = 0; round < 3; ++round) {
    addChords(song, {{261.63f, false}, {220.f, true}, {174.61f, false}, {196.f, false}});
    addChords(song, {{164.81f, true}, {220.f, true}, {146.83f, true}, {196.f, false}});
    addMelody(song, 8, 0x51ED270Bu + uint32_t(round) * 977u, round == 1 ? 3 : 4);
  }
  return song;
}

/// The match: 32 bars at 112 beats a minute with a steady beat. The finale is its last 14 bars'
/// harmony with a layer that climbs over the 30 s, an arpeggio in sixteenths rising an octave,
/// and a beat that grows; it starts as loud as the match's song and swells about 2 dB by its end.
Song matchSong(bool finale) {
  Song song{112, {}, {}};
  for (int round = 0; round < 4; ++round) {
    if (round % 2 == 0)
      addChords(song, {{220.f, true}, {174.61f, false}, {261.63f, false}, {196.f, false}});
    else
      addChords(song, {{146.83f, true}, {174.61f, false}, {220.f, true}, {164.81f, false}});
    addChords(song, {{174.61f, false}, {196.f, false}, {220.f, true}, {196.f, false}});
    addMelody(song, 8, 0xC0FFEEu + uint32_t(round) * 7919u, round == 3 ? 3 : 4);
  }
  if (finale) {
    song.chords.erase(song.chords.begin(), song.chords.end() - 14);
    song.melody.erase(song.melody.begin(), song.melody.end() - 14);
  }
  return song;
}

/// The finale's sample at `t` (u: its share of the song): the match's song, driven harder as it
/// goes, under the climbing arpeggio.
float playFinale(const Song& song, float t, float u, Noise& noise) {
  float v = playSong(song, t, 0.6f + 0.4f * u, noise);
  const float sixteenth = song.barSeconds() / 16;
  const size_t k = std::min(song.chords.size() - 1, size_t(t / song.barSeconds()));
  const int step = int(t / sixteenth);
  const float since = t - float(step) * sixteenth;
  const float f = song.chords[k][size_t(step % 3)] * 2 * std::pow(2.f, u);  // up an octave
  v += (0.08f + 0.14f * u) * pluck(f, since, 14.f);
  return v * (0.8f + 0.2f * u);  // and the whole song swells towards the time-up
}

}  // namespace

/// One song being made: its score, its own noise, and how far it got.
struct SongBaker::Take {
  enum class Kind { Menu, Match, Finale };
  std::string name;
  Kind kind;
  Song song;
  Noise noise;
  ClipMaker clip;

  Take(std::string n, Kind k, int rate)
      : name(std::move(n)),
        kind(k),
        song(k == Kind::Menu ? menuSong() : matchSong(k == Kind::Finale)),
        clip(rate, song.seconds(), k == Kind::Finale ? 0.62f : 0.5f) {}
  float sample(float t, float u) {
    switch (kind) {
      case Kind::Menu:
        return playSong(song, t, 0, noise);
      case Kind::Match:
        return playSong(song, t, 0.5f, noise);
      case Kind::Finale:
        return playFinale(song, t, u, noise);
    }
    return 0;
  }
};

SongBaker::SongBaker(int rate) {
  // In the order they are first heard.
  takes_.push_back(std::make_unique<Take>(sounds::musicMenu.name, Take::Kind::Menu, rate));
  takes_.push_back(std::make_unique<Take>(sounds::musicMatch.name, Take::Kind::Match, rate));
  takes_.push_back(std::make_unique<Take>(sounds::musicFinale.name, Take::Kind::Finale, rate));
}

SongBaker::~SongBaker() = default;

std::optional<std::pair<std::string, SoundClip>> SongBaker::bake(size_t samples) {
  if (takes_.empty()) return std::nullopt;
  Take& take = *takes_.front();
  if (!take.clip.made()) {
    take.clip.make([&take](float t, float u) { return take.sample(t, u); }, samples);
    return std::nullopt;
  }
  // Bringing a sample to its level costs a small share of making it.
  constexpr size_t kLevelRun = 16;  // samples brought to level in the time one is made
  take.clip.bringToLevel(samples > std::numeric_limits<size_t>::max() / kLevelRun ? samples
                                                                                  : samples * kLevelRun);
  if (!take.clip.done()) return std::nullopt;
  std::pair<std::string, SoundClip> song{std::move(take.name), take.clip.take()};
  takes_.erase(takes_.begin());
  return song;
}

bool SongBaker::pending(std::string_view name) const {
  for (const auto& take : takes_)
    if (take->name == name) return true;
  return false;
}

ClipBank synthesizeEffects(int rate) {
  ClipBank clips;
  Noise noise;
  // Bites, three takes of each kind, each take a little higher or lower and with its own grain.
  const float takes[3] = {0.94f, 1.f, 1.07f};
  for (int k = 0; k < 3; ++k) {
    const float pitch = takes[k];
    // A villager: a quick gulp, a tone sliding down under a soft smack.
    {
      float low = 0;
      clips[sounds::biteVillager[k].name] =
          render(rate, sounds::biteVillager[k].seconds, [&](float t, float u) {
            low += (noise.next() - low) * 0.3f;
            float f = pitch * (620 - 380 * u);
            return (0.8f * std::sin(kTau * f * t) + low * std::exp(-t * 40.f)) * envelope(u, 0.05f, 2.f);
          });
    }
    // A crate, a barrel or a cone: a dry wooden crack with a hollow knock.
    {
      float band = 0, last = 0;
      clips[sounds::bitePickup[k].name] = render(rate, sounds::bitePickup[k].seconds, [&](float t, float u) {
        float n = noise.next();
        band += (n - last - band) * 0.5f;  // bright, wood-like
        last = n;
        float knock = std::sin(kTau * pitch * 210 * t) * std::exp(-t * 30.f);
        return (band * std::exp(-t * 55.f) * 1.4f + knock) * envelope(u, 0.01f, 1.5f);
      });
    }
    // A building: a heavy thud on a wall and a trickle of plaster.
    {
      float low = 0;
      clips[sounds::biteBuilding[k].name] =
          render(rate, sounds::biteBuilding[k].seconds, [&](float t, float u) {
            low += (noise.next() - low) * 0.06f;
            float thud = std::sin(kTau * pitch * (95 - 35 * u) * t) * std::exp(-t * 14.f);
            float grit = low * 2.2f * std::exp(-t * 9.f);
            return (thud + grit) * envelope(u, 0.01f, 1.2f);
          });
    }
    // An animal: a snapping chomp, two quick bites of jaw.
    {
      float low = 0;
      clips[sounds::biteAnimal[k].name] = render(rate, sounds::biteAnimal[k].seconds, [&](float t, float u) {
        float snap = remainder(t, 0.11f);
        low += (noise.next() - low) * 0.45f;
        float jaw = std::sin(kTau * pitch * 300 * t) * std::exp(-snap * 45.f);
        return (low * std::exp(-snap * 60.f) + 0.6f * jaw) * envelope(u, 0.02f, 1.f);
      });
    }
  }
  // A building coming down: a crack, then a rumble that rolls on and settles.
  {
    float low = 0, rubble = 0;
    clips["collapse"] = render(rate, sounds::collapse.seconds, [&](float t, float u) {
      low += (noise.next() - low) * (0.03f + 0.05f * (1 - u));
      rubble += (noise.next() - rubble) * 0.4f;
      float crack = rubble * std::exp(-t * 25.f) * 1.5f;
      // Lumps of rubble: bursts that thin out as the dust settles.
      float lumps = rubble * std::pow(std::max(0.f, std::sin(kTau * 7.f * t)), 8.f) * (1 - u) * 0.8f;
      float boom = std::sin(kTau * (60 - 25 * u) * t) * std::exp(-t * 3.f);
      return (crack + lumps + low * 2.f + 0.7f * boom) * envelope(u, 0.005f, 1.6f);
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
  clips["blip"] = render(
      rate, 0.09f, [&](float t, float u) { return std::sin(kTau * 660 * t) * envelope(u, 0.1f, 2.f); }, 0.3f);
  return clips;
}

ClipBank synthesizeClips(int rate) {
  ClipBank clips = synthesizeEffects(rate);
  SongBaker songs(rate);
  while (!songs.done())
    if (auto song = songs.bake(std::numeric_limits<size_t>::max()))
      clips[song->first] = std::move(song->second);
  return clips;
}

const SoundClip& clipFor(const ClipBank& clips, std::string_view name) {
  auto it = clips.find(name);
  if (it != clips.end()) return it->second;
  return clips.at("blip");
}

}  // namespace mt::desktop

/*
 * Checks synthesized clips as plain sample data, with nothing played. The first test makes the
 * full bank at 44100 samples a second and holds each listed clip to a length, a level and quiet
 * ends, then tries the lookup by name. The second makes the songs in small slices and compares
 * them with the same songs from a full bank made at the same rate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "desktop/Synth.h"
#include "scenes/Sounds.h"

using namespace mt::desktop;

TEST(Synth_EveryGameSoundIsMadeAtStartUp, Table) {
  auto clips = synthesizeClips(44100);
  struct Case {
    const char* name;
    float minSeconds, maxSeconds;
  } cases[] = {{"bite-villager-1", 0.1f, 0.4f},
               {"bite-pickup-2", 0.1f, 0.4f},
               {"bite-building-3", 0.2f, 0.5f},
               {"bite-animal-1", 0.1f, 0.4f},
               {"collapse", 0.8f, 2.f},
               {"death", 0.3f, 1.0f},
               {"click", 0.02f, 0.1f},
               {"beep", 0.1f, 0.3f},
               {"go", 0.2f, 0.8f},
               {"levelup", 0.3f, 1.0f},
               {"blip", 0.03f, 0.2f},
               {"coin", 0.1f, 0.5f},
               {"timeup", 0.4f, 1.2f},
               {"eaten", 0.5f, 1.5f},
               {"best", 0.4f, 1.2f},
               {"rank", 0.5f, 1.5f},
               {"music-menu", 60.f, 90.f},
               {"music-match", 60.f, 90.f},
               {"music-finale", 29.f, 31.f}};
  for (const Case& c : cases) {
    // The lookup on the next line needs the name to be present, so a missing clip ends the test
    // here.
    ASSERT_TRUE(clips.count(c.name)) << c.name;
    const SoundClip& s = clips.at(c.name);
    EXPECT_GE(s.seconds(44100), c.minSeconds) << c.name;
    EXPECT_LE(s.seconds(44100), c.maxSeconds) << c.name;
    float peak = 0, energy = 0;
    for (float x : s.samples) {
      // std::max(peak, NaN) keeps the old peak, so the peak check alone would miss a NaN sample.
      ASSERT_TRUE(std::isfinite(x)) << c.name;
      peak = std::max(peak, std::abs(x));
      energy += x * x;
    }
    EXPECT_LE(peak, 1.f) << c.name;
    // This is the mean square, so length counts: one full-scale sample among the 4410 of a 0.1 s
    // clip gives only 0.00023.
    EXPECT_GT(energy / float(s.samples.size()), 1e-3f) << c.name << " is silent";
    // Starts and ends at rest, so clips do not click.
    EXPECT_LT(std::abs(s.samples.front()), 0.05f) << c.name;
    EXPECT_LT(std::abs(s.samples.back()), 0.05f) << c.name;
  }
  // Each clip of the bank is exactly as long as the bank says: the mix counts its voices by that.
  for (const mt::AudioClip* bank : sounds::all) {
    ASSERT_TRUE(clips.count(bank->name)) << bank->name;
    EXPECT_NEAR(clips.at(bank->name).seconds(44100), bank->seconds, 1e-4) << bank->name;
  }
  // Comparing addresses shows that the fallback is the bank's own clip and not a copy.
  EXPECT_EQ(&clipFor(clips, "no such sound"), &clips.at("blip"));
  EXPECT_EQ(&clipFor(clips, "go"), &clips.at("go"));
}

TEST(Synth, SongsMadeASliceAtATimeComeOutSampleForSampleAsMadeAtOnce) {
  constexpr int kRate = 8000;  // a low rate keeps the three songs quick to make twice
  const ClipBank whole = synthesizeClips(kRate);
  const ClipBank effects = synthesizeEffects(kRate);
  for (const char* song : {"music-menu", "music-match", "music-finale"})
    EXPECT_FALSE(effects.count(song)) << song << " is made with the effects";
  EXPECT_EQ(effects.size() + 3, whole.size());

  SongBaker baker(kRate);
  std::vector<std::string> order;
  int slices = 0;
  while (!baker.done()) {
    ++slices;
    auto song = baker.bake(997);  // slices that never end on a bar or a note
    // An empty result means that this slice completed no song.
    if (!song) continue;
    EXPECT_FALSE(baker.pending(song->first)) << song->first;
    order.push_back(song->first);
    const std::vector<float>& made = song->second.samples;
    const std::vector<float>& atOnce = whole.at(song->first).samples;
    ASSERT_EQ(made.size(), atOnce.size()) << song->first;
    size_t differ = 0;
    // The comparison is exact, so any state lost between two slices shows up; counting gives one
    // failure per song instead of one per sample.
    for (size_t i = 0; i < made.size(); ++i) differ += made[i] != atOnce[i];
    EXPECT_EQ(differ, 0u) << song->first;
  }
  EXPECT_EQ(order, (std::vector<std::string>{"music-menu", "music-match", "music-finale"}))
      << "in the order they are first heard";
  // By the shortest lengths in the table above, the songs last 60 + 60 + 29 s, which is 1,192,000
  // samples or about 1196 slices.
  EXPECT_GT(slices, 1000);
  EXPECT_FALSE(baker.pending("music-menu"));
  // Baking after the last song is allowed and yields nothing.
  EXPECT_FALSE(baker.bake(997));
}

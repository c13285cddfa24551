#include <gtest/gtest.h>

#include <cmath>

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
    ASSERT_TRUE(clips.count(c.name)) << c.name;
    const SoundClip& s = clips.at(c.name);
    EXPECT_GE(s.seconds(44100), c.minSeconds) << c.name;
    EXPECT_LE(s.seconds(44100), c.maxSeconds) << c.name;
    float peak = 0, energy = 0;
    for (float x : s.samples) {
      ASSERT_TRUE(std::isfinite(x)) << c.name;
      peak = std::max(peak, std::abs(x));
      energy += x * x;
    }
    EXPECT_LE(peak, 1.f) << c.name;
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
  EXPECT_EQ(&clipFor(clips, "no such sound"), &clips.at("blip"));
  EXPECT_EQ(&clipFor(clips, "go"), &clips.at("go"));
}

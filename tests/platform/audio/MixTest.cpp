#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/camera/Camera.h"
#include "platform/core/HeadlessRunner.h"

using namespace mt;

namespace {

const AudioClip kCrunch{"crunch", 1, 0.22f};
const AudioClip kBeep{"beep", 1, 0.16f};

/// A town seen by a camera looking north (+z) over the listener at the origin: +x is screen right.
struct Town : ::testing::Test {
  HeadlessRunner runner;
  Scene& s = runner.scene();
  AudioSystem& mix = AudioSystem::current();
  Object& player = s.create("Player");

  Town() {
    player.add<AudioListener>();
    player.add<AudioSource>();
    Object& cam = s.create("Main Camera");
    cam.add<Camera>();
    cam.transform().setPosition({0, 18, -14});
  }
  AudioSource& animalAt(const std::string& name, Vec3 at) {
    Object& o = s.create(name);
    o.transform().setPosition(at);
    return o.add<AudioSource>();
  }
  AudioSystem::Played last() const { return mix.played().back(); }
};

}  // namespace

TEST_F(Town, SoundsFadeWithDistanceToSilenceAcrossTheTownAndPanBySide) {
  player.get<AudioSource>()->playOneShot(kCrunch);
  const AudioSystem::Played own = last();
  EXPECT_EQ(own.source, "Player");
  EXPECT_FLOAT_EQ(own.volume, 1);
  EXPECT_FLOAT_EQ(own.pan, 0);

  struct Case {
    Vec3 at;
    float minVolume, maxVolume;
    float minPan, maxPan;
  } cases[] = {
      {{1, 0, 2}, 1, 1, 0, 0.5f},                // within reach: as loud as the player's own
      {{8, 0, 0}, 0.3f, 0.6f, 0.99f, 1},         // beside the player on the right
      {{-8, 0, 6}, 0.2f, 0.5f, -1, -0.7f},       // ahead on the left
      {{0, 0, 25}, 0.01f, 0.2f, -0.01f, 0.01f},  // far ahead: faint, in the middle
      {{60, 0, 40}, 0, 0, -1, 1},                // across the town: silent
  };
  float previous = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.x);
    animalAt("Rex", c.at).playOneShot(kBeep);
    AudioSystem::Played p = last();
    EXPECT_EQ(p.source, "Rex");
    EXPECT_GE(p.volume, c.minVolume);
    EXPECT_LE(p.volume, c.maxVolume);
    EXPECT_GE(p.pan, c.minPan);
    EXPECT_LE(p.pan, c.maxPan);
    runner.runFor(0.2);  // let the voice end
    EXPECT_LE(p.volume, previous);
    previous = p.volume;
  }
  // The curve itself: full near, falling all the way, nothing from the edge on.
  EXPECT_EQ(AudioSystem::townFalloff(0), 1);
  for (float d = 1; d < 60; d += 1) EXPECT_LE(AudioSystem::townFalloff(d), AudioSystem::townFalloff(d - 1));
  EXPECT_EQ(AudioSystem::townFalloff(AudioSystem::kSilentBeyond), 0);
}

TEST_F(Town, AnOpponentsCrunchAcrossTheTownIsUnderAFifthOfThePlayersOwn) {
  player.get<AudioSource>()->playOneShot(kCrunch);
  float own = last().volume;
  for (Vec3 at : {Vec3{20, 0, 15}, Vec3{-30, 0, -10}, Vec3{0, 0, 45}}) {
    runner.runFor(0.3);
    animalAt("Rex", at).playOneShot(kCrunch);
    EXPECT_LT(last().volume, own / 5) << at.x << "," << at.z;
  }
}

TEST_F(Town, AClipSoundsAtMostAFewTimesAtOnceKeepingTheNearest) {
  // Six animals crunch in the same frame, the nearest last.
  const float distances[] = {30, 12, 20, 6, 25, 2};
  for (float d : distances) animalAt("at " + std::to_string(int(d)), {d, 0, 0}).playOneShot(kCrunch);
  std::vector<AudioSystem::Played> started = mix.takePending();
  std::vector<uint32_t> stopped = mix.takeStopped();
  ASSERT_EQ(started.size(), 6u);  // every start is reported, heard or not

  std::vector<std::string> sounding;
  for (const auto& p : started)
    if (p.volume > 0 && std::find(stopped.begin(), stopped.end(), p.voice) == stopped.end())
      sounding.push_back(p.source);
  EXPECT_EQ(sounding, (std::vector<std::string>{"at 12", "at 6", "at 2"}));
  EXPECT_LE(int(sounding.size()), AudioSystem::kVoicesPerClip);

  // Other clips are not held up by them, and once the crunches end a far one is heard again.
  animalAt("far", {30, 0, 0}).playOneShot(kBeep);
  EXPECT_GT(last().volume, 0);
  animalAt("far", {30, 0, 0}).playOneShot(kCrunch);
  EXPECT_EQ(last().volume, 0);
  runner.runFor(0.25);
  animalAt("far", {30, 0, 0}).playOneShot(kCrunch);
  EXPECT_GT(last().volume, 0);
}

TEST_F(Town, SettingsGateEffectsMusicAndVibration) {
  mix.playMusic(AudioClip{"music"});
  EXPECT_EQ(mix.music().clip, "music");
  EXPECT_GT(mix.music().volume, 0);
  Haptics::vibrate();
  EXPECT_EQ(mix.vibrations(), 1);

  mix.settings = {.effects = false, .music = false, .vibration = false};
  player.get<AudioSource>()->playOneShot(kCrunch);
  EXPECT_EQ(last().clip, "crunch");  // still reported, at volume 0
  EXPECT_EQ(last().volume, 0);
  EXPECT_EQ(mix.music().clip, "");  // the loop stops
  EXPECT_EQ(mix.music().volume, 0);
  Haptics::vibrate();
  EXPECT_EQ(mix.vibrations(), 1);  // no vibration call at all
  EXPECT_EQ(mix.takePendingVibrations(), 1);

  mix.settings = {};
  EXPECT_EQ(mix.music().clip, "music");  // and comes back with the setting
}

TEST_F(Town, MusicDipsUnderACueAndComesBack) {
  mix.playMusic(AudioClip{"music"});
  runner.runFor(0.1);
  const float full = mix.music().volume;
  EXPECT_FLOAT_EQ(full, AudioSystem::kMusicLevel);

  Object& label = s.create("Countdown");
  label.transform().setPosition({50, 0, 50});  // the interface's sounds do not care where they are
  mix.play(AudioClip{"go", 1, 0.45f}, label, false);
  EXPECT_FLOAT_EQ(last().volume, 1);
  EXPECT_FLOAT_EQ(last().pan, 0);
  runner.runFor(0.2);
  EXPECT_NEAR(mix.music().volume, full * AudioSystem::kMusicDucked, 1e-4);
  runner.runFor(1.0);
  EXPECT_FLOAT_EQ(mix.music().volume, full);
}

TEST_F(Town, UntakenSoundsAreBounded) {
  AudioSource& own = *player.get<AudioSource>();
  for (size_t i = 0; i < AudioSystem::kQueueLimit + 10; ++i)
    own.playOneShot(AudioClip{"tick" + std::to_string(i)});
  EXPECT_EQ(mix.played().size(), AudioSystem::kQueueLimit);
  EXPECT_EQ(mix.played().front().clip, "tick10");  // the oldest went first
  EXPECT_EQ(mix.takePending().size(), AudioSystem::kQueueLimit);
  EXPECT_TRUE(mix.played().empty());
}

TEST(Listener, WithoutOneTheObjectTheLiveCameraFollowsHears) {
  HeadlessRunner runner;
  Scene& s = runner.scene();
  CameraBrain::current();
  s.create("Main Camera").add<Camera>();
  Object& animal = s.create("Player");
  animal.transform().setPosition({40, 0, 40});
  animal.add<AudioSource>();
  VirtualCamera& menu = s.create("Menu Camera").add<VirtualCamera>();
  menu.follow = Ref<Object>(animal);
  runner.runFrames(1);

  animal.get<AudioSource>()->playOneShot(kCrunch);
  EXPECT_FLOAT_EQ(AudioSystem::current().played().back().volume, 1);
}

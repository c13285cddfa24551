#pragma once
// Positional one-shot sounds, one music loop and device vibration. The engine only decides what
// is heard and how loud; the desktop front end turns that into samples, headless runs keep it
// for tests and automation to read.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"

namespace mt {

/// A sound the game can play; the desktop build synthesises the named clips at start-up.
struct AudioClip {
  std::string name;
  float volume = 1;       ///< the clip's own level, 0..1
  float seconds = 0.25f;  ///< how long one play lasts: a voice counts as busy this long
  explicit operator bool() const { return !name.empty(); }
};

/// The ears of the mix: sounds are heard by their distance to the first active listener.
/// With none in the scene, the object the live camera follows listens instead.
class AudioListener : public Component {
 public:
  AudioListener();
  ~AudioListener() override;
};

/// Plays one-shot clips from its object.
class AudioSource : public Component {
 public:
  /// True: heard from where the object stands (a bite in the town). False: heard at full in both
  /// ears wherever the listener is (the interface's cues), and the music dips under it.
  bool spatial = true;
  void playOneShot(const AudioClip& clip);
};

/// What the player has switched on; everything starts on.
struct AudioSettings {
  bool effects = true;    ///< one-shot sounds; off plays them at volume 0
  bool music = true;      ///< the music loop; off stops it
  bool vibration = true;  ///< off makes no vibration calls at all
};

/// The mix: decides each sound's volume and pan as it starts, caps the voices of one clip, and
/// keeps the started sounds for the front end (the window's mixer or automation) to take.
class AudioSystem : public FrameService {
 public:
  explicit AudioSystem(Runtime&) {}
  static AudioSystem& current() { return Runtime::current().service<AudioSystem>(); }

  /// Full volume this close to the listener (world units): about an animal's reach, so the
  /// player's own bites and what its bites destroy are heard at full.
  static constexpr float kNearRadius = 4;
  /// Silent from this far (world units): a little beyond what the match camera shows.
  static constexpr float kSilentBeyond = 40;
  /// Voices of one clip sounding at once; a further start keeps the nearest of them.
  static constexpr int kVoicesPerClip = 3;
  /// Started sounds kept for the front end; the oldest go first once nobody takes them.
  static constexpr size_t kQueueLimit = 512;
  /// Music volume with nothing else going on, and the share it keeps while a cue sounds.
  static constexpr float kMusicLevel = 0.5f;
  static constexpr float kMusicDucked = 0.3f;

  /// The town fall-off, 1 at the listener down to 0 at kSilentBeyond.
  static float townFalloff(float worldUnits);

  /// One started sound, as heard.
  struct Played {
    uint32_t voice = 0;  ///< names the voice for a later stop
    std::string clip;
    std::string source;  ///< name of the object that played it
    float volume = 0;    ///< after distance, the voice cap and the settings, 0..1
    float pan = 0;       ///< -1 left .. 1 right, as seen by the camera
    double time = 0;     ///< game time it started (seconds)
  };
  /// The music loop as it should sound now; `clip` is empty while none plays.
  struct Music {
    std::string clip;
    float volume = 0;
  };

  AudioSettings settings;

  /// Starts `clip` from `from`: heard by its distance to the listener when `spatial`, else at
  /// full in both ears (and the music dips under it).
  void play(const AudioClip& clip, const Object& from, bool spatial = true);
  void vibrate();
  /// Loops `clip` as the music until another replaces it (the same clip again goes on playing).
  void playMusic(const AudioClip& clip);
  Music music() const;

  /// Sounds started and not yet taken, oldest first (at most kQueueLimit).
  const std::deque<Played>& played() const { return pending_; }
  /// Takes the sounds started since the last take.
  std::vector<Played> takePending();
  /// Voices the cap cut short since the last take; the window's mixer stops them.
  std::vector<uint32_t> takeStopped();
  /// Vibrations made so far, and since the last take.
  int vibrations() const { return vibrations_; }
  int takePendingVibrations();

  /// Step 6: the music dips while a cue sounds and comes back after it.
  void lateFrame() override;

 private:
  struct Voice {
    uint32_t id;
    std::string clip;
    float loudness;  // before the settings: the cap keeps the loudest
    double ends;
    bool cue;
  };
  struct Hearing {
    float gain = 1;
    float pan = 0;
  };
  Hearing hear(const Object& from) const;
  void forgetEnded(double now);

  std::deque<Played> pending_;
  std::vector<uint32_t> stopped_;
  std::vector<Voice> voices_;
  uint32_t nextVoice_ = 1;
  Music music_;
  float duck_ = 1;
  int vibrations_ = 0;
  int vibrationsDrained_ = 0;
};

/// Device vibration.
struct Haptics {
  static void vibrate() { AudioSystem::current().vibrate(); }
};

}  // namespace mt

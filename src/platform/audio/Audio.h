#pragma once
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"

namespace mt {

/// A sound the game can play; the desktop build synthesises the named clips at start-up.
struct AudioClip {
  std::string name;
  float volume = 1;
  explicit operator bool() const { return !name.empty(); }
};

/// Everything played and every vibration, in order. Headless runs only record; the desktop
/// front end also plays them.
class AudioSystem : public FrameService {
 public:
  explicit AudioSystem(Runtime&) {}
  struct Played {
    std::string clip;
    std::string source;  ///< name of the object that played it
    float volume;
    double time;
  };
  static AudioSystem& current() { return Runtime::current().service<AudioSystem>(); }
  void play(const AudioClip& clip, const std::string& source);
  void vibrate();
  const std::vector<Played>& played() const { return played_; }
  int vibrations() const { return vibrations_; }
  /// Sounds and vibrations since the last call (the desktop mixer drains these).
  std::vector<Played> takePending();
  int takePendingVibrations();

 private:
  std::vector<Played> played_;
  size_t drained_ = 0;
  int vibrations_ = 0;
  int vibrationsDrained_ = 0;
};

/// Plays one-shot clips from its object.
class AudioSource : public Component {
 public:
  void playOneShot(const AudioClip& clip);
};

/// Device vibration.
struct Haptics {
  static void vibrate() { AudioSystem::current().vibrate(); }
};

}  // namespace mt

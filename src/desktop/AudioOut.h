#pragma once
// Sound and vibration out of the desktop build: the synthesised clips mixed on SDL's audio
// device, and rumble on the first haptic device that has it.
#include <SDL2/SDL.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/Synth.h"

namespace mt::desktop {

class AudioOut {
 public:
  AudioOut() = default;
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  /// Opens the default output; false (with the reason) leaves the game silent.
  bool open(std::string& error);
  /// Starts a clip at `volume` (0..1); unknown names play the soft blip.
  void play(std::string_view clip, float volume);
  bool isOpen() const { return device_ != 0; }

 private:
  struct Voice {
    const SoundClip* clip;
    size_t at;
    float volume;
  };
  static void callback(void* self, Uint8* stream, int bytes);
  void mix(float* out, int frames);

  SDL_AudioDeviceID device_ = 0;
  int rate_ = 44100;
  std::map<std::string, SoundClip, std::less<>> clips_;
  std::vector<Voice> voices_;  // guarded by the device lock
};

class Rumble {
 public:
  ~Rumble();
  /// Opens the first haptic device that can rumble; false when there is none.
  bool open();
  void vibrate();

 private:
  SDL_Haptic* haptic_ = nullptr;
};

}  // namespace mt::desktop

#pragma once
// Sound and vibration out of the desktop build: the synthesised clips mixed on SDL's audio
// device, and rumble on the first haptic device that has it.
#include <SDL2/SDL.h>

#include <cstdint>
#include <map>
#include <memory>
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
  /// Starts a clip as voice `id` at `volume` (0..1) and `pan` (-1 left .. 1 right); unknown
  /// names play the soft blip.
  void play(uint32_t id, std::string_view clip, float volume, float pan);
  /// Cuts voice `id` short (a short fade keeps it from clicking); gone voices are ignored.
  void stop(uint32_t id);
  /// The music loop: `clip` at `volume`, glided to so ducking does not click; an empty clip
  /// fades the loop out and stops it, and so does a song not made yet (asked for again each
  /// frame, it starts once it is).
  void setMusic(std::string_view clip, float volume);
  /// Makes more of the songs for about `seconds` of the caller's time (between frames, or in
  /// the platform's idle time); true while some are still to be made.
  bool bakeSongs(double seconds);
  bool isOpen() const { return device_ != 0; }

 private:
  struct Voice {
    uint32_t id;
    const SoundClip* clip;
    size_t at;
    float left, right;
    bool stopping = false;
  };
  struct Loop {
    const SoundClip* clip = nullptr;
    size_t at = 0;
    float gain = 0;    // now
    float target = 0;  // where it glides to
  };
  static void callback(void* self, Uint8* stream, int bytes);
  void mix(float* out, int frames);

  SDL_AudioDeviceID device_ = 0;
  int rate_ = 44100;
  ClipBank clips_;  // the songs join it as they are made; the mix holds only pointers into it
  std::unique_ptr<SongBaker> songs_;
  // Guarded by the device lock.
  std::vector<Voice> voices_;
  Loop music_;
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

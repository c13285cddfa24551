#include "desktop/AudioOut.h"

#include <algorithm>
#include <cmath>

namespace mt::desktop {

AudioOut::~AudioOut() {
  if (device_) SDL_CloseAudioDevice(device_);
}

bool AudioOut::open(std::string& error) {
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no sound: ") + SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 512;
  want.callback = &AudioOut::callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!device_) {
    error = std::string("no sound: ") + SDL_GetError();
    return false;
  }
  rate_ = have.freq;
  clips_ = synthesizeClips(rate_);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOut::play(std::string_view name, float volume) {
  if (!device_) return;
  const SoundClip& clip = clipFor(clips_, name);
  SDL_LockAudioDevice(device_);
  if (voices_.size() >= 24) voices_.erase(voices_.begin());  // the oldest gives way
  voices_.push_back({&clip, 0, std::clamp(volume, 0.f, 1.f)});
  SDL_UnlockAudioDevice(device_);
}

void AudioOut::callback(void* self, Uint8* stream, int bytes) {
  static_cast<AudioOut*>(self)->mix(reinterpret_cast<float*>(stream), bytes / int(sizeof(float) * 2));
}

void AudioOut::mix(float* out, int frames) {
  std::fill(out, out + frames * 2, 0.f);
  for (Voice& v : voices_) {
    const auto& s = v.clip->samples;
    int n = int(std::min<size_t>(size_t(frames), s.size() - v.at));
    for (int i = 0; i < n; ++i) {
      float x = s[v.at + size_t(i)] * v.volume * 0.6f;
      out[2 * i] += x;
      out[2 * i + 1] += x;
    }
    v.at += size_t(n);
  }
  std::erase_if(voices_, [](const Voice& v) { return v.at >= v.clip->samples.size(); });
  // A soft limiter keeps several loud clips at once from clipping.
  for (int i = 0; i < frames * 2; ++i) out[i] = std::tanh(out[i]);
}

Rumble::~Rumble() {
  if (haptic_) SDL_HapticClose(haptic_);
}

bool Rumble::open() {
  if (!SDL_WasInit(SDL_INIT_HAPTIC) && SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return false;
  for (int i = 0; i < SDL_NumHaptics(); ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
      haptic_ = h;
      return true;
    }
    if (h) SDL_HapticClose(h);
  }
  return false;
}

void Rumble::vibrate() {
  if (haptic_) SDL_HapticRumblePlay(haptic_, 0.6f, 250);
}

}  // namespace mt::desktop

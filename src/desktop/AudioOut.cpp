#include "desktop/AudioOut.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "desktop/Platform.h"

namespace mt::desktop {

AudioOut::~AudioOut() {
  if (device_) SDL_CloseAudioDevice(device_);
}

bool AudioOut::open(std::string& error) {
  prepareAudio();
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no sound: ") + SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = uint16_t(audioBufferFrames());
  want.callback = &AudioOut::callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!device_) {
    error = std::string("no sound: ") + SDL_GetError();
    return false;
  }
  rate_ = have.freq;
  clips_ = synthesizeEffects(rate_);
  songs_ = std::make_unique<SongBaker>(rate_);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

bool AudioOut::bakeSongs(double seconds) {
  if (!songs_) return false;
  // Slices of about a tenth of a second of sound: short enough to stop close to the time given.
  const size_t slice = size_t(rate_ / 10);
  const Uint64 start = SDL_GetPerformanceCounter();
  const auto budget = Uint64(seconds * double(SDL_GetPerformanceFrequency()));
  while (!songs_->done() && SDL_GetPerformanceCounter() - start < budget)
    if (auto song = songs_->bake(slice)) clips_[song->first] = std::move(song->second);
  if (!songs_->done()) return true;
  songs_.reset();
  return false;
}

namespace {

/// Constant-power pan: the middle sends 1 to each ear, as a mono clip always did.
void panGains(float volume, float pan, float& left, float& right) {
  // Pan -1..1 becomes an angle of 0..pi/2: pan 0 gives pi/4, where cosine and sine are 0.707,
  // times 1.414 is 1. Pan 1 gives 0 left and 1.414 right.
  float angle = (std::clamp(pan, -1.f, 1.f) + 1.f) * 0.25f * 3.14159265f;
  left = volume * std::cos(angle) * 1.41421356f;
  right = volume * std::sin(angle) * 1.41421356f;
}

constexpr float kMasterLevel = 0.6f;  // headroom for several sounds at once before the limiter

}  // namespace

void AudioOut::play(uint32_t id, std::string_view name, float volume, float pan) {
  // Written as a negated comparison so that a NaN volume is turned away too.
  if (!device_ || !(volume > 0)) return;
  const SoundClip& clip = clipFor(clips_, name);
  Voice v{id, &clip, 0, 0, 0};
  panGains(std::clamp(volume, 0.f, 1.f), pan, v.left, v.right);
  SDL_LockAudioDevice(device_);
  if (voices_.size() >= 32) voices_.erase(voices_.begin());  // the oldest gives way
  voices_.push_back(v);
  SDL_UnlockAudioDevice(device_);
}

void AudioOut::stop(uint32_t id) {
  if (!device_) return;
  SDL_LockAudioDevice(device_);
  // Only marks the voice; mix fades it and removes it.
  for (Voice& v : voices_)
    if (v.id == id) v.stopping = true;
  SDL_UnlockAudioDevice(device_);
}

void AudioOut::setMusic(std::string_view name, float volume) {
  if (!device_) return;
  const bool silent = name.empty() || (songs_ && songs_->pending(name));
  const SoundClip* clip = silent ? nullptr : &clipFor(clips_, name);
  SDL_LockAudioDevice(device_);
  if (clip && clip != music_.clip) music_ = {clip, 0, 0, 0};  // a new loop starts from silence
  music_.target = clip ? std::clamp(volume, 0.f, 1.f) : 0.f;
  SDL_UnlockAudioDevice(device_);
}

void AudioOut::callback(void* self, Uint8* stream, int bytes) {
  static_cast<AudioOut*>(self)->mix(reinterpret_cast<float*>(stream), bytes / int(sizeof(float) * 2));
}

void AudioOut::mix(float* out, int frames) {
  // The voices and music add to the buffer, so it must start at zero.
  std::fill(out, out + frames * 2, 0.f);
  // A stopped voice fades over about 5 ms instead of ending mid-wave.
  const float release = std::exp(-1.f / (0.005f * float(rate_)));
  for (Voice& v : voices_) {
    const auto& s = v.clip->samples;
    // Finished voices are erased after every mix, so the position stays below the clip's size and
    // this unsigned subtraction cannot wrap.
    int n = int(std::min<size_t>(size_t(frames), s.size() - v.at));
    for (int i = 0; i < n; ++i) {
      float x = s[v.at + size_t(i)] * kMasterLevel;
      out[2 * i] += x * v.left;
      out[2 * i + 1] += x * v.right;
      if (v.stopping) {
        v.left *= release;
        v.right *= release;
      }
    }
    v.at += size_t(n);
    // The fade never reaches exactly zero, so an inaudible voice is moved to its end for the erase
    // below.
    if (v.stopping && v.left + v.right < 1e-4f) v.at = s.size();
  }
  std::erase_if(voices_, [](const Voice& v) { return v.at >= v.clip->samples.size(); });

  // The music glides to its level over about 50 ms, so ducking and switching it off never click.
  if (Loop& m = music_; m.clip && !m.clip->samples.empty()) {
    const float glide = 1.f - std::exp(-1.f / (0.05f * float(rate_)));
    const auto& s = m.clip->samples;
    for (int i = 0; i < frames; ++i) {
      m.gain += (m.target - m.gain) * glide;
      float x = s[m.at] * m.gain * kMasterLevel;
      out[2 * i] += x;
      out[2 * i + 1] += x;
      if (++m.at >= s.size()) m.at = 0;
    }
    if (m.target == 0 && m.gain < 1e-4f) m = {};
  }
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
    // A device that opens but cannot rumble is closed before the next is tried.
    if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
      haptic_ = h;
      return true;
    }
    if (h) SDL_HapticClose(h);
  }
  return false;
}

void Rumble::vibrate() {
  constexpr int kMs = 250;
  if (vibrateDevice(kMs)) return;  // the phone's own motor, where the platform has one
  if (haptic_) SDL_HapticRumblePlay(haptic_, 0.6f, kMs);
}

}  // namespace mt::desktop

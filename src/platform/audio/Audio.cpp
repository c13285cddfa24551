#include "platform/audio/Audio.h"

namespace mt {

void AudioSystem::play(const AudioClip& clip, const std::string& source) {
  played_.push_back({clip.name, source, clip.volume, Runtime::current().time()});
  // Keep a headless match from growing without bound: forget what has been drained long ago.
  if (played_.size() > 4096 && drained_ > 2048) {
    played_.erase(played_.begin(), played_.begin() + 2048);
    drained_ -= 2048;
  }
}

void AudioSystem::vibrate() {
  ++vibrations_;
}

std::vector<AudioSystem::Played> AudioSystem::takePending() {
  std::vector<Played> out(played_.begin() + long(drained_), played_.end());
  drained_ = played_.size();
  return out;
}

int AudioSystem::takePendingVibrations() {
  int n = vibrations_ - vibrationsDrained_;
  vibrationsDrained_ = vibrations_;
  return n;
}

void AudioSource::playOneShot(const AudioClip& clip) {
  if (clip) AudioSystem::current().play(clip, object().name);
}

}  // namespace mt

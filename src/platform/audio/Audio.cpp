#include "platform/audio/Audio.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/camera/Camera.h"

namespace mt {

namespace {

// Listeners are few; a list spares a walk over every object for each sound.
std::vector<AudioListener*>& listeners() {
  static std::vector<AudioListener*> list;
  return list;
}

/// Who hears the town: the first active listener, else what the live camera follows, else the
/// camera itself. Nobody at all (a bare test scene) hears everything at full.
Object* ears() {
  for (AudioListener* l : listeners())
    if (!l->isBeingDestroyed() && l->object().activeInHierarchy()) return &l->object();
  if (auto* brain = Runtime::current().findService<CameraBrain>())
    if (VirtualCamera* live = brain->live())
      if (Object* target = live->follow.get()) return target;
  if (Camera* cam = Camera::main()) return &cam->object();
  return nullptr;
}

bool isWithin(const Object& o, const Object& root) {
  for (const Object* p = &o; p; p = p->parent())
    if (p == &root) return true;
  return false;
}

}  // namespace

AudioListener::AudioListener() {
  listeners().push_back(this);
}
AudioListener::~AudioListener() {
  std::erase(listeners(), this);
}

float AudioSystem::townFalloff(float d) {
  if (d <= kNearRadius) return 1;
  if (d >= kSilentBeyond) return 0;
  // One over the distance, as a sound thins out in the open air, tapered by a parabola so it
  // reaches nothing at the edge instead of lingering across the whole town.
  float inverse = kNearRadius / d;
  float edge = (d - kNearRadius) / (kSilentBeyond - kNearRadius);
  return inverse * (1 - edge * edge);
}

AudioSystem::Hearing AudioSystem::hear(const Object& from) const {
  Object* listener = ears();
  if (!listener || isWithin(from, *listener)) return {};
  Vec3 offset = from.transform().position() - listener->transform().position();
  offset.y = 0;  // the town is flat: height says nothing about where a sound is
  float distance = glm::length(offset);
  // Pan by the side of the screen the sound is on; a sound close by sits in the middle.
  Camera* cam = Camera::main();
  Vec3 right = cam ? cam->transform().right() : listener->transform().right();
  right.y = 0;
  float pan = 0;
  if (glm::length(right) > 1e-4f)
    pan = std::clamp(glm::dot(offset, glm::normalize(right)) / std::max(distance, kNearRadius), -1.f, 1.f);
  return {townFalloff(distance), pan};
}

void AudioSystem::forgetEnded(double now) {
  std::erase_if(voices_, [now](const Voice& v) { return v.ends <= now; });
}

void AudioSystem::play(const AudioClip& clip, const Object& from, bool spatial) {
  const double now = Runtime::current().time();
  forgetEnded(now);
  Hearing h = spatial ? hear(from) : Hearing{};
  float loudness = std::clamp(clip.volume, 0.f, 1.f) * h.gain;
  uint32_t id = nextVoice_++;

  bool heard = loudness > 0;
  if (heard) {
    // A clip already sounding kVoicesPerClip times keeps its loudest (so nearest) voices.
    Voice* quietest = nullptr;
    int sounding = 0;
    for (Voice& v : voices_)
      if (v.clip == clip.name) {
        ++sounding;
        if (!quietest || v.loudness < quietest->loudness) quietest = &v;
      }
    if (sounding >= kVoicesPerClip) {
      if (quietest->loudness < loudness) {
        stopped_.push_back(quietest->id);
        voices_.erase(voices_.begin() + (quietest - voices_.data()));
      } else {
        heard = false;
      }
    }
  }
  if (heard) voices_.push_back({id, clip.name, loudness, now + clip.seconds, !spatial});

  float volume = heard && settings.effects ? loudness : 0.f;
  pending_.push_back({id, clip.name, from.name, volume, h.pan, now});
  if (pending_.size() > kQueueLimit) pending_.pop_front();
}

void AudioSystem::vibrate() {
  if (settings.vibration) ++vibrations_;
}

void AudioSystem::playMusic(const AudioClip& clip) {
  music_.clip = clip.name;
  music_.volume = std::clamp(clip.volume, 0.f, 1.f);
}

AudioSystem::Music AudioSystem::music() const {
  if (!settings.music || music_.clip.empty()) return {};
  return {music_.clip, music_.volume * kMusicLevel * duck_};
}

void AudioSystem::lateFrame() {
  const double now = Runtime::current().time();
  forgetEnded(now);
  bool cueSounding =
      settings.effects && std::any_of(voices_.begin(), voices_.end(), [](const Voice& v) { return v.cue; });
  // Down in a tenth of a second so the cue stands out at once; back up over half a second.
  float dt = Runtime::current().frameDelta();
  if (cueSounding)
    duck_ = std::max(kMusicDucked, duck_ - dt / 0.1f * (1 - kMusicDucked));
  else
    duck_ = std::min(1.f, duck_ + dt / 0.5f * (1 - kMusicDucked));
}

std::vector<AudioSystem::Played> AudioSystem::takePending() {
  std::vector<Played> out(std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
  pending_.clear();
  return out;
}

std::vector<uint32_t> AudioSystem::takeStopped() {
  return std::exchange(stopped_, {});
}

int AudioSystem::takePendingVibrations() {
  int n = vibrations_ - vibrationsDrained_;
  vibrationsDrained_ = vibrations_;
  return n;
}

void AudioSource::playOneShot(const AudioClip& clip) {
  if (clip) AudioSystem::current().play(clip, object(), spatial);
}

}  // namespace mt

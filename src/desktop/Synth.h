#pragma once
// The game's sounds, synthesised at start-up: no sound files ship with the game.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace mt::desktop {

/// Mono samples in [-1, 1] at a fixed rate.
struct SoundClip {
  std::vector<float> samples;
  float seconds(int rate) const { return float(samples.size()) / float(rate); }
};

/// Every clip of the sound bank (scenes/Sounds.h), each as long as the bank says, and "blip"
/// (the soft sound of a name nobody made).
std::map<std::string, SoundClip, std::less<>> synthesizeClips(int sampleRate);

/// The clip to play for a name: the named one, or "blip".
const SoundClip& clipFor(const std::map<std::string, SoundClip, std::less<>>& clips, std::string_view name);

}  // namespace mt::desktop

#pragma once
// The game's sounds, synthesised as the game starts: no sound files ship with the game.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mt::desktop {

/// Mono samples in [-1, 1] at a fixed rate.
struct SoundClip {
  std::vector<float> samples;
  float seconds(int rate) const { return float(samples.size()) / float(rate); }
};

/// Clips by name.
using ClipBank = std::map<std::string, SoundClip, std::less<>>;

/// Every sound effect of the bank (scenes/Sounds.h), each as long as the bank says, and "blip"
/// (the soft sound of a name nobody made): short clips, made at once.
ClipBank synthesizeEffects(int sampleRate);

/// The bank's songs (the menu's, the match's and the finale), which take nearly all the time
/// the sounds take to make: made a slice at a time between frames, so they never hold up the
/// first picture, in the order they are first heard. Sliced or not, a song comes out the same,
/// sample for sample.
class SongBaker {
 public:
  explicit SongBaker(int sampleRate);
  ~SongBaker();
  SongBaker(const SongBaker&) = delete;
  SongBaker& operator=(const SongBaker&) = delete;

  /// Makes up to `samples` more samples of the song being made; the song (its name and clip)
  /// once it is finished.
  std::optional<std::pair<std::string, SoundClip>> bake(size_t samples);
  /// True once every song is made.
  bool done() const { return takes_.empty(); }
  /// True while `name` is a song still to be made.
  bool pending(std::string_view name) const;

 private:
  struct Take;
  std::vector<std::unique_ptr<Take>> takes_;  // the songs still to make, the one being made first
};

/// Every clip of the bank, the songs too, made at once.
ClipBank synthesizeClips(int sampleRate);

/// The clip to play for a name: the named one, or "blip".
const SoundClip& clipFor(const ClipBank& clips, std::string_view name);

}  // namespace mt::desktop

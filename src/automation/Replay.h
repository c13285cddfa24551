#pragma once
// Recordings of a match: the seed, the town's digest, the frame time, the profile the match began
// with and every outside input with the frame it came before. Played into a fresh runtime set up
// the same way, they give the same match, frame for frame.
//
// The file is plain text, one item per line ('#' starts a comment line):
//   munchtown-replay 1
//   seed 7
//   town 3b9f0c1d2e4a5678          the town's digest
//   frame-time 0.016666666666666666
//   scene 1                        build index loaded first (0 the splash, 1 the game)
//   screen 1080 1920               pixels
//   ads auto                       auto: shown ads end by themselves; player: the player ends them
//   profile "coins" 100            one line per profile key: a number, or a quoted string
//   120 click "Canvas/Menu/Start"  <frame> <input>: the input came after that many frames
//   300 down 540 960               pointer down, move or up, pixels from the bottom-left
//   2410 type "Canvas/Menu/Name" "Bob"
//   2500 ad close                  close, skip, finish or tap the ad on top
//   2600 screen 720 1280
//   end 7300                       the recording stopped after this many frames
//   standing 1 266 5 "You" you     place, points, level, name as the recording ended
// Strings are JSON-quoted. When several objects share a path, "#k" after it picks the k-th (from 0)
// in creation order.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "match/Standings.h"
#include "platform/core/InputEvent.h"
#include "scenes/Game.h"

namespace mt {
class Runtime;
}
namespace town {
struct TownData;
}

namespace automation {

struct Recording {
  static constexpr int kVersion = 1;

  struct ProfileValue {
    std::string key;
    bool isText = false;
    int number = 0;
    std::string text;
  };
  struct Input {
    uint64_t frame = 0;  ///< frames run before the input
    mt::InputEvent::Kind kind = mt::InputEvent::Kind::PointerMove;
    mt::Vec2 position{0};  ///< pointer: pixels; screen: width and height
    std::string target;    ///< click and type: the object's path
    int ordinal = 0;       ///< which of the objects with that path, in creation order
    std::string text;      ///< type: the confirmed text
  };

  uint64_t seed = 1;
  std::string townDigest;
  double frameTime = 1.0 / 60.0;
  int scene = game::kGameScene;
  int screenWidth = 1080, screenHeight = 1920;
  bool adsEndThemselves = true;
  std::vector<ProfileValue> profile;
  std::vector<Input> inputs;
  uint64_t endFrame = 0;
  std::vector<game::StandingRow> standings;  ///< as the recorded match ended
};

/// The recording as its text file.
std::string format(const Recording& recording);
/// Reads a recording; on a broken line gives nothing and one line in `error` ("FILE:12: ...").
std::optional<Recording> parseRecording(std::string_view text, std::string_view label, std::string& error);
std::optional<Recording> loadRecording(const std::string& path, std::string& error);

/// Listens to a runtime's outside input from construction until destruction. Make it once the
/// profile and the screen are as the match begins, before the first scene loads.
class Recorder {
 public:
  Recorder(mt::Runtime& runtime, const town::TownData& town, uint64_t seed, double frameTime, int scene);
  ~Recorder();
  Recorder(const Recorder&) = delete;

  /// The recording up to now, ended at the current frame with the standings as they are.
  Recording finish() const;

 private:
  mt::Runtime& runtime_;
  Recording recording_;
};

/// Sets a fresh runtime up as the recording began, on the installed game: an in-memory profile
/// holding the recorded values (nothing of the person's own profile is read or written) and the
/// screen. Load the recording's first scene after this, then call `afterFirstLoad`.
void prepare(mt::Runtime& runtime, const Recording& recording);
/// Ads the player ended in the recording are left to the replayed inputs.
void afterFirstLoad(mt::Runtime& runtime, const Recording& recording);

/// Plays a recording's inputs into a runtime prepared for it, frame by frame.
class Playback {
 public:
  Playback(mt::Runtime& runtime, const Recording& recording) : runtime_(runtime), recording_(recording) {}

  /// Gives the runtime the inputs that came before its next frame. False once the recording's
  /// last frame has run, or when an input no longer finds what it acted on (then `error` says
  /// which, and the replay has drifted from the recording).
  bool beforeFrame(std::string& error);
  bool finished() const;

 private:
  mt::Runtime& runtime_;
  const Recording& recording_;
  size_t next_ = 0;
};

/// The standings' lines for a person (the table `play --headless` prints).
void printStandings(std::ostream& out, const std::vector<game::StandingRow>& rows);
/// Same places, names, points and levels.
bool sameStandings(const std::vector<game::StandingRow>& a, const std::vector<game::StandingRow>& b);

}  // namespace automation

namespace automation {

/// One line in `error` unless the recording was made on this town.
bool sameTown(const Recording& recording, const town::TownData& town, std::string_view label,
              std::string& error);

/// Replays the recording headless on `town` (its digest checked by the caller) and prints the
/// standings. 0 when they are the recorded ones; 1, with the reason on `err`, when not.
int replayHeadless(const Recording& recording, const town::TownData& town, std::ostream& out,
                   std::ostream& err);

/// Writes the recording's file; one line in `error` when it cannot.
bool saveRecording(const Recording& recording, const std::string& path, std::string& error);

}  // namespace automation

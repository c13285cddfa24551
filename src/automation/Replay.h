#pragma once
// Recordings of a match: the seed, the town's digest, the frame time, the profile the match began
// with, every outside input with the frame it came before, and a digest of the match's state once
// a second. Played into a fresh runtime set up the same way, they give the same match, frame for
// frame, and the digests name the second and the object where a replay parts from it.
//
// The file is plain text, one item per line ('#' starts a comment line); kRecordingLines below
// lists every kind of line, in the order a recording holds them:
//   munchtown-replay 2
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
//   2700 back                      the back key (Esc): pauses or resumes
//   2800 away                      the window went to the background: the match pauses
//   digest 12 721 ...              second 12 of game time, taken after frame 721
//   end 7300 20                    the recording stopped after 7300 frames; 20 standings follow
//   standing 1 266 5 "You" you     place, points, level, name as the recording ended
// Strings are JSON-quoted. When several objects share a path, "#k" after it picks the k-th (from 0)
// in creation order. A file without its end line is a recording whose run stopped early (cut): it
// replays up to the last frame it holds.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "automation/StateDigest.h"
#include "match/Standings.h"
#include "platform/core/InputEvent.h"
#include "platform/core/Runtime.h"
#include "scenes/Game.h"

namespace town {
struct TownData;
}

namespace automation {

/// Every kind of line a recording holds.
enum class LineId {
  Version,
  Seed,
  Town,
  FrameTime,
  Scene,
  Screen,
  Ads,
  Profile,
  Digest,
  End,
  Standing,
  // Inputs: "<frame> <key> ..."
  Down,
  Move,
  Up,
  Click,
  Type,
  Resize,
  Ad,
  Back,
  Away,
};

/// One kind of line: the word that starts it (for an input, the word after its frame) and what
/// follows. The parser, the writer, the README's description and a test all read this table.
struct RecordingLine {
  LineId id;
  const char* key;
  const char* shape;  ///< what follows the key
  bool input;         ///< an input, after its frame number
};

inline constexpr RecordingLine kRecordingLines[] = {
    {LineId::Version, "munchtown-replay", "VERSION", false},
    {LineId::Seed, "seed", "SEED", false},
    {LineId::Town, "town", "DIGEST", false},
    {LineId::FrameTime, "frame-time", "SECONDS", false},
    {LineId::Scene, "scene", "INDEX", false},
    {LineId::Screen, "screen", "WIDTH HEIGHT", false},
    {LineId::Ads, "ads", "auto|player", false},
    {LineId::Profile, "profile", "\"KEY\" NUMBER|\"TEXT\"", false},
    {LineId::Click, "click", "\"PATH\" [#K]", true},
    {LineId::Down, "down", "X Y", true},
    {LineId::Move, "move", "X Y", true},
    {LineId::Up, "up", "X Y", true},
    {LineId::Type, "type", "\"PATH\" [#K] \"TEXT\"", true},
    {LineId::Ad, "ad", "close|skip|finish|tap", true},
    {LineId::Resize, "screen", "WIDTH HEIGHT", true},
    {LineId::Back, "back", "", true},
    {LineId::Away, "away", "", true},
    {LineId::Digest, "digest", "SECOND FRAME RANDOM BODIES COUNT POINTS:LEVEL:PLACE...", false},
    {LineId::End, "end", "FRAMES STANDINGS", false},
    {LineId::Standing, "standing", "PLACE POINTS LEVEL \"NAME\" [you]", false},
};

/// The table's entry for `id`.
const RecordingLine& lineOf(LineId id);

struct Recording {
  static constexpr int kVersion = 2;
  static constexpr int kOldestVersion = 1;  ///< still read: no digests, no count of standings
  /// The largest recording file read (bytes): an hour of match with every input fits many times.
  static constexpr size_t kMaxBytes = size_t(32) << 20;
  /// The most frames a recording may run (over four and a half hours at 60 frames a second).
  static constexpr uint64_t kMaxFrames = 1'000'000;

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
  std::vector<SecondDigest> digests;         ///< in order of their seconds
  uint64_t endFrame = 0;                     ///< a cut recording: the last frame it holds
  bool cut = false;                          ///< no end line: the run that made it stopped early
  std::vector<game::StandingRow> standings;  ///< as the recorded match ended
};

/// The recording as its text file.
std::string format(const Recording& recording);
/// Reads a recording; on a broken line gives nothing and one line in `error` ("FILE:12: ...").
std::optional<Recording> parseRecording(std::string_view text, std::string_view label, std::string& error);
/// Reads a recording file of at most Recording::kMaxBytes.
std::optional<Recording> loadRecording(const std::string& path, std::string& error);

/// Listens to a runtime's outside input and takes a digest every second of game time, from
/// construction until destruction. Make it once the profile and the screen are as the match
/// begins, before the first scene loads. With `streamTo`, the file grows as the match goes (put on
/// disk every second), so a run that is killed leaves a recording of what it played.
class Recorder : public mt::FrameService {
 public:
  Recorder(mt::Runtime& runtime, const town::TownData& town, uint64_t seed, double frameTime, int scene);
  ~Recorder() override;
  Recorder(const Recorder&) = delete;

  /// Writes the recording to `path` ("-": standard output) from now on; false with one line in
  /// `error`.
  bool streamTo(const std::string& path, std::string& error);
  /// The recording up to now, ended at the current frame with the standings as they are.
  Recording finish() const;
  /// Ends the streamed file (the end line and the standings) and closes it; false with one line
  /// in `error` when a write failed.
  bool close(std::string& error);

  void endFrame() override;

 private:
  /// Appends what is new since the last write to the stream: the header first, then inputs and
  /// digests in the order they came.
  void writeNew();

  mt::Runtime& runtime_;
  Recording recording_;
  DigestClock clock_;
  std::FILE* stream_ = nullptr;
  std::string streamPath_;
  bool headerWritten_ = false, writeFailed_ = false;
  size_t inputsWritten_ = 0, digestsWritten_ = 0;
};

/// Sets a fresh runtime up as the recording began, on the installed game: an in-memory profile
/// holding the recorded values (nothing of the person's own profile is read or written) and the
/// screen. Load the recording's first scene after this, then call `afterFirstLoad`.
void prepare(mt::Runtime& runtime, const Recording& recording);
/// Ads the player ended in the recording are left to the replayed inputs.
void afterFirstLoad(mt::Runtime& runtime, const Recording& recording);

/// Plays a recording's inputs into a runtime prepared for it, frame by frame, and compares the
/// state digests as their seconds come.
class Playback : public mt::FrameService {
 public:
  Playback(mt::Runtime& runtime, const Recording& recording);
  ~Playback() override;
  Playback(const Playback&) = delete;

  /// Gives the runtime the inputs that came before its next frame. False once the recording's
  /// last frame has run, or when an input no longer finds what it acted on (then `error` says
  /// which, and the replay has drifted from the recording).
  bool beforeFrame(std::string& error);
  bool finished() const;
  /// Where the replay first parted from the recorded digests ("second 47 (frame 2872): ..."), or
  /// empty while it agrees.
  const std::string& drift() const { return drift_; }

  void endFrame() override;

 private:
  mt::Runtime& runtime_;
  const Recording& recording_;
  size_t next_ = 0, nextDigest_ = 0;
  DigestClock clock_;
  std::string drift_;
};

/// The standings' lines for a person (the table `play --headless` prints).
void printStandings(std::ostream& out, const std::vector<game::StandingRow>& rows);
/// Same places, names, points and levels.
bool sameStandings(const std::vector<game::StandingRow>& a, const std::vector<game::StandingRow>& b);

/// One line in `error` unless the recording was made on this town.
bool sameTown(const Recording& recording, const town::TownData& town, std::string_view label,
              std::string& error);

/// Exit codes of a replay.
inline constexpr int kReplayAlike = 0;
inline constexpr int kReplayDiffers = 1;
inline constexpr int kReplayBroken = 2;

/// Replays the recording headless on `town` (its digest checked by the caller) and prints the
/// standings. kReplayAlike when the match went as recorded; kReplayDiffers, with where it first
/// parted on `err`, when not; kReplayBroken for a recording cut short or one of a scene this game
/// does not have. `atEnd` (when given) sees the runtime once the last recorded frame has run.
int replayHeadless(const Recording& recording, const town::TownData& town, std::ostream& out,
                   std::ostream& err, std::string_view label = "the recording",
                   const std::function<void(mt::Runtime&)>& atEnd = {});

/// Writes the recording's file whole (a temporary file renamed into place); one line in `error`
/// when it cannot.
bool saveRecording(const Recording& recording, const std::string& path, std::string& error);

}  // namespace automation

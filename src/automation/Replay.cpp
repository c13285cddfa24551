/*
 * Turns a run of the game into a line-based text recording, reads such a text back, and replays it
 * to check that the game still plays alike. While a run goes on, Recorder collects input events
 * and a digest per due second in a Recording, and can stream them out as text lines. Reader parses
 * the text in one pass under strict order rules and stops at the first bad line with a message. To
 * replay, prepare() comes before the game is installed and afterFirstLoad() after the first scene
 * is loaded; then Playback feeds the inputs in before each frame and compares digests after it.
 * replayHeadless() runs that whole sequence and turns the outcome into a result code.
 */
#include "automation/Replay.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "automation/OutputFolder.h"
#include "hud/PauseMenu.h"
#include "platform/ads/SimulatedAds.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/core/Pointer.h"
#include "platform/core/Runtime.h"
#include "platform/core/TextCut.h"
#include "platform/ui/Ui.h"
#include "progression/Profile.h"
#include "scenes/TownData.h"

namespace automation {

using Kind = mt::InputEvent::Kind;

// Looks up the table row for an id. An id without a row falls back to the first row, so a new
// LineId needs its own entry in kRecordingLines.
const RecordingLine& lineOf(LineId id) {
  for (const RecordingLine& l : kRecordingLines)
    if (l.id == id) return l;
  return kRecordingLines[0];
}

namespace {

// Written as a JSON string on one line: line breaks and quotes inside the text come out escaped,
// so a text can't break the line format. The replace handler puts a replacement character in place
// of invalid UTF-8, where the default handler would throw.
std::string quoted(const std::string& s) {
  return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The caller picks digits so that the value reads back exactly: 9 significant digits are enough
// for a float, 17 for a double.
std::string number(double v, int digits) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*g", digits, v);
  return buf;
}

// Pads to eight digits, so 42 becomes 0000002a; readHex() accepts no other length.
std::string hex(uint32_t v) {
  char buf[12];
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

/// "Canvas/Menu/Start": the names from the scene's root down to the object.
std::string pathOf(const mt::Object& o) {
  // Climbs from the object to the root and puts each parent's name in front of what is there so
  // far.
  std::string path = o.name;
  for (const mt::Object* p = o.parent(); p; p = p->parent()) path = p->name + "/" + path;
  return path;
}

/// Which of the scene's objects with the same path this one is, in creation order.
int ordinalOf(const mt::Object& target, const std::string& path) {
  // Counts the matches that come before the target, so the first of three objects with one path
  // gets 0 and the third gets 2. The cheap name comparison comes first, so that paths are built
  // just for objects that can match.
  int k = 0;
  for (const mt::Object* o : target.scene().objects()) {
    if (o == &target) return k;
    if (o->name == target.name && pathOf(*o) == path) ++k;
  }
  return 0;
}

// The inverse of pathOf() and ordinalOf(). It must walk the scene's objects in the same order as
// ordinalOf(), or an ordinal would pick another object.
mt::Object* objectAt(mt::Scene& scene, const std::string& path, int ordinal) {
  // For a path without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path
  // is the name.
  const std::string name = path.substr(path.find_last_of('/') + 1);
  // k goes up just when name and path both match, since && stops before k++ otherwise.
  int k = 0;
  for (mt::Object* o : scene.objects())
    if (o->name == name && pathOf(*o) == path && k++ == ordinal) return o;
  return nullptr;
}

/// How each input kind is written: its line and, for an ad, the word after "ad".
struct InputWord {
  Kind kind;
  LineId line;
  const char* adWord = nullptr;
};
// Serves both directions: wordOf() finds the word to write, Reader::ad() finds the kind for a word
// it read. The four ad kinds share one line and differ by adWord alone.
constexpr InputWord kInputWords[] = {
    {Kind::PointerDown, LineId::Down},
    {Kind::PointerMove, LineId::Move},
    {Kind::PointerUp, LineId::Up},
    {Kind::Click, LineId::Click},
    {Kind::Submit, LineId::Type},
    {Kind::Screen, LineId::Resize},
    {Kind::Back, LineId::Back},
    {Kind::Away, LineId::Away},
    {Kind::AdClose, LineId::Ad, "close"},
    {Kind::AdSkip, LineId::Ad, "skip"},
    {Kind::AdFinish, LineId::Ad, "finish"},
    {Kind::AdTap, LineId::Ad, "tap"},
};

// A kind missing from the table would be written as the first entry, so a new input kind needs a
// row here.
const InputWord& wordOf(Kind kind) {
  for (const InputWord& w : kInputWords)
    if (w.kind == kind) return w;
  return kInputWords[0];
}

// An ordinal of 0 is left out; the third object with a path is written as "Canvas/Menu/Start" #2.
// Reader::target() reads this form.
std::string targetText(const Recording::Input& in) {
  return quoted(in.target) + (in.ordinal > 0 ? " #" + std::to_string(in.ordinal) : "");
}

// Writes the frame, the input's key and then what that kind needs. Reader::input() and its helpers
// expect the same words in the same order, so the two must change together.
std::string inputLine(const Recording::Input& in) {
  const InputWord& w = wordOf(in.kind);
  std::string line = std::to_string(in.frame) + " " + lineOf(w.line).key;
  auto at = [&] { return " " + number(in.position.x, 9) + " " + number(in.position.y, 9); };
  switch (w.line) {
    case LineId::Down:
    case LineId::Move:
    case LineId::Up:
      return line + at();
    case LineId::Click:
      return line + " " + targetText(in);
    case LineId::Type:
      return line + " " + targetText(in) + " " + quoted(in.text);
    // A resize carries its width and height in position, and the reader takes them as whole
    // numbers only.
    case LineId::Resize:
      return line + " " + std::to_string(int(in.position.x)) + " " + std::to_string(int(in.position.y));
    case LineId::Ad:
      return line + " " + w.adWord;
    default:
      return line;
  }
}

// After the five fixed fields comes one word per animal, such as 12:3:0000002a for 12 points,
// level 3 and place hash 2a. Reader::digest() splits it at the colons.
std::string digestLine(const SecondDigest& d) {
  std::string line = std::string(lineOf(LineId::Digest).key) + " " + std::to_string(d.second) + " " +
                     std::to_string(d.frame) + " " + hex(d.random) + " " + hex(d.bodies) + " " +
                     std::to_string(d.bodyCount);
  for (const SecondDigest::Animal& a : d.animals)
    line += " " + std::to_string(a.points) + ":" + std::to_string(a.level) + ":" + hex(a.place);
  return line;
}

// Writes the state a replay must start from. The version goes first because the reader accepts
// nothing but blank and comment lines before it.
std::string headerText(const Recording& r) {
  std::ostringstream out;
  out << lineOf(LineId::Version).key << " " << Recording::kVersion << "\n";
  out << lineOf(LineId::Seed).key << " " << r.seed << "\n";
  out << lineOf(LineId::Town).key << " " << r.townDigest << "\n";
  // A frame time that lost digits here would make the replay step by another amount than the
  // recorded run, hence 17 digits.
  out << lineOf(LineId::FrameTime).key << " " << number(r.frameTime, 17) << "\n";
  out << lineOf(LineId::Scene).key << " " << r.scene << "\n";
  out << lineOf(LineId::Screen).key << " " << r.screenWidth << " " << r.screenHeight << "\n";
  out << lineOf(LineId::Ads).key << " " << (r.adsEndThemselves ? "auto" : "player") << "\n";
  for (const Recording::ProfileValue& p : r.profile)
    out << lineOf(LineId::Profile).key << " " << quoted(p.key) << " "
        << (p.isText ? quoted(p.text) : std::to_string(p.number)) << "\n";
  return out.str();
}

/// Inputs and digests from the given places on, in the order they came: a digest taken after
/// frame f comes before the inputs that came before frame f + 1.
std::string bodyText(const Recording& r, size_t input, size_t digest) {
  std::string out;
  while (input < r.inputs.size() || digest < r.digests.size()) {
    // Merges two lists that are each in frame order. With inputs at frames 59 and 60 and a digest
    // at 60, the input at 59 goes out first, then the digest (60 <= 60), then the input at 60.
    bool digestFirst = digest < r.digests.size() &&
                       (input == r.inputs.size() || r.digests[digest].frame <= r.inputs[input].frame);
    out += (digestFirst ? digestLine(r.digests[digest++]) : inputLine(r.inputs[input++])) + "\n";
  }
  return out;
}

// The number of standings goes on the end line so that the reader can tell when some of them are
// missing.
std::string endText(const Recording& r) {
  std::string out = std::string(lineOf(LineId::End).key) + " " + std::to_string(r.endFrame) + " " +
                    std::to_string(r.standings.size()) + "\n";
  for (const game::StandingRow& s : r.standings)
    out += std::string(lineOf(LineId::Standing).key) + " " + std::to_string(s.place) + " " +
           std::to_string(s.points) + " " + std::to_string(s.level) + " " + quoted(s.name) +
           (s.isPlayer ? " you" : "") + "\n";
  return out;
}

// --- Reading ------------------------------------------------------------------------------------

/// Strict whole-word numbers: "12x" is not 12, nor is "nan" a number of seconds.
template <class T>
bool read(const std::string& word, T& out) {
  // Stream extraction would accept "-1" for an unsigned type and wrap it to a huge value, so the
  // sign is refused beforehand. A leading plus is refused for every type.
  if (word.empty() || word[0] == '+' || (std::is_unsigned_v<T> && word[0] == '-')) return false;
  std::istringstream in(word);
  in >> out;
  if constexpr (std::is_floating_point_v<T>)
    if (!std::isfinite(out)) return false;
  // An overflowing number sets the stream's fail state and is refused too; peek() then makes sure
  // nothing follows the number.
  return in && in.peek() == EOF;
}

/// A word of the file as an error line shows it: controls escaped, at most 40 characters. Bytes
/// that are no UTF-8 count as no character, so the word is first cut to a bounded number of bytes.
std::string shown(const std::string& word) {
  // Bounds the work before any decoding, however long the word is. Escaping comes before the final
  // cut because an escaped control takes up several characters.
  const std::string head = word.substr(0, 160);
  return mt::text::cutToChars(mt::text::escapeControls(mt::text::utf8Truncate(head, 80)), 40);
}

// Shared by the screen header line and the resize input, so both obey the same limits.
bool onScreen(int width, int height) {
  return width >= 1 && height >= 1 && width <= mt::Screen::kMaxPx && height <= mt::Screen::kMaxPx;
}

std::string screenNeeds() {
  return "screen needs a width and a height from 1 to " + std::to_string(mt::Screen::kMaxPx) + " pixels";
}

bool readHex(const std::string& word, uint32_t& out) {
  // Eight digits always fit into 32 bits, and with each character checked below, stoul can neither
  // throw nor accept a sign or a 0x prefix. "0000002a" gives 42.
  if (word.size() != 8) return false;
  for (char c : word)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  out = uint32_t(std::stoul(word, nullptr, 16));
  return true;
}

/// Reads a recording line by line; each step reads one kind of line into the recording.
class Reader {
 public:
  // Keeps a view of the label and a reference to the error, so both must outlive the reader.
  Reader(std::string_view label, std::string& error) : label_(label), error_(error) {}

  std::optional<Recording> read(std::string_view text);

 private:
  // Returns false so that a caller can write return fail(...) and hand the failure straight up to
  // read().
  bool fail(const std::string& why) {
    error_ = std::string(label_) + ":" + std::to_string(lineNo_) + ": " + why;
    return false;
  }
  /// Splits the line into words; a word that starts with a quote runs to its closing quote and
  /// is read as a JSON string.
  bool split(std::string_view line);
  // Also false when there is no word i, which saves the caller a separate length check.
  bool quotedAt(size_t i) const { return i < w_.size() && quoted_[i]; }
  /// The first word's line, or nullptr.
  const RecordingLine* lineFor(const std::string& key, bool input) const;

  bool line(std::string_view text);
  bool version();
  bool header(LineId id);
  bool profile();
  bool input(uint64_t frame);
  bool pointer(Recording::Input& in, Kind kind);
  bool target(Recording::Input& in, bool withText);
  bool resize(Recording::Input& in);
  bool ad(Recording::Input& in);
  bool digest();
  bool end();
  bool standing();
  bool complete();

  std::string_view label_;
  std::string& error_;
  Recording r_;
  // Counts from 1 and includes blank and comment lines, so it matches what an editor shows.
  int lineNo_ = 0;
  // 0 until a version line has been accepted; line() and complete() use that as the sign that none
  // came yet.
  int version_ = 0;
  bool sawSeed_ = false, sawTown_ = false, sawEnd_ = false;
  // Filled from the end line from format 2 on; a format 1 recording leaves it at 0 and it isn't
  // compared.
  size_t standingsAnnounced_ = 0;
  // The words of the current line, with quoted_ running parallel to it: quoted_[i] tells whether
  // w_[i] stood in quotes. split() refills both for each line.
  std::vector<std::string> w_;
  std::vector<bool> quoted_;
};

// Stops at the first bad line, whose message is then in error_. The result is moved out of r_, so
// one reader is good for one text.
std::optional<Recording> Reader::read(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    size_t eol = text.find('\n', at);
    // A last line without a line break still counts as a line.
    std::string_view l = text.substr(at, eol == std::string_view::npos ? std::string_view::npos : eol - at);
    at = eol == std::string_view::npos ? text.size() : eol + 1;
    ++lineNo_;
    // Accepts files with Windows line ends.
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (!line(l)) return std::nullopt;
  }
  if (!complete()) return std::nullopt;
  return std::move(r_);
}

bool Reader::split(std::string_view line) {
  w_.clear();
  quoted_.clear();
  // Spaces, tabs and stray carriage returns part words; a bare word holds none of them, so a
  // recording reads back word for word from what it writes.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  size_t i = 0;
  while (i < line.size()) {
    if (blank(line[i])) {
      ++i;
      continue;
    }
    size_t start = i;
    if (line[i] == '"') {
      // A backslash skips the character after it, so an escaped quote does not end the word. If
      // the backslash is the last character, i runs past the end and the next check reports the
      // missing quote.
      for (++i; i < line.size() && line[i] != '"'; ++i)
        if (line[i] == '\\') ++i;
      if (i >= line.size()) return fail("a quoted text has no closing quote");
      // With exceptions turned off, a parse error gives a discarded value, which is no string and
      // so fails the next check.
      auto j = nlohmann::json::parse(line.substr(start, i + 1 - start), nullptr, false);
      if (!j.is_string()) return fail("a quoted text is not a valid JSON string");
      w_.push_back(j.get<std::string>());
      quoted_.push_back(true);
      ++i;
    } else {
      while (i < line.size() && !blank(line[i])) ++i;
      // A bare word has at least one character, because the loop starts on a non-blank. That is
      // why other methods may look at the first character of an unquoted word; a quoted word can
      // be empty.
      w_.emplace_back(line.substr(start, i - start));
      quoted_.push_back(false);
    }
  }
  return true;
}

// The input flag separates the words that follow a frame number from those that begin a line, so a
// header key is not accepted as an input or the other way round.
const RecordingLine* Reader::lineFor(const std::string& key, bool input) const {
  for (const RecordingLine& l : kRecordingLines)
    if (l.input == input && key == l.key) return &l;
  return nullptr;
}

// Sends one line to the method for its kind. The order of the checks matters: comments, version,
// the rule for what follows the end line, inputs, then the keyed lines.
bool Reader::line(std::string_view text) {
  if (!split(text)) return false;
  // Blank lines and lines starting with # are skipped wherever they stand, even ahead of the
  // version line. A quoted first word is not a comment, whatever it starts with.
  if (w_.empty() || (!quoted_[0] && w_[0][0] == '#')) return true;
  if (!version_) return version();
  // Comes before the check for inputs, so that an input after the end line is refused here as
  // well.
  if (sawEnd_ && w_[0] != lineOf(LineId::Standing).key) return fail("only standings may follow the end line");
  uint64_t frame = 0;
  // A line that begins with a whole number is an input at that frame. The free read() needs its
  // namespace because the member function of the same name hides it.
  if (!quoted_[0] && Reader::lineFor(w_[0], false) == nullptr && automation::read(w_[0], frame))
    return input(frame);
  const RecordingLine* l = quoted_[0] ? nullptr : lineFor(w_[0], false);
  if (!l) return fail("\"" + shown(w_[0]) + "\" is not a known line");
  switch (l->id) {
    case LineId::Profile:
      return profile();
    case LineId::Digest:
      return digest();
    case LineId::End:
      return end();
    case LineId::Standing:
      return standing();
    case LineId::Version:
      return fail("a second munchtown-replay line");
    default:
      return header(l->id);
  }
}

bool Reader::version() {
  if (quotedAt(0) || w_[0] != lineOf(LineId::Version).key)
    return fail("not a Munch Town recording (it must begin with munchtown-replay)");
  // The number must lie between the oldest format still read and the current one. Later checks
  // choose their rules by version_, so nothing outside that range may stay in it.
  if (w_.size() != 2 || !automation::read(w_[1], version_) || version_ < Recording::kOldestVersion ||
      version_ > Recording::kVersion) {
    version_ = 0;
    return fail("recording format " + (w_.size() > 1 ? shown(w_[1]) : std::string("?")) +
                " is not known; this game reads formats " + std::to_string(Recording::kOldestVersion) +
                " to " + std::to_string(Recording::kVersion));
  }
  return true;
}

bool Reader::header(LineId id) {
  // These values describe the start of the run, so they can't change once inputs or digests have
  // begun. Before that a repeated line replaces the earlier value.
  if (!r_.inputs.empty() || !r_.digests.empty()) return fail(std::string(w_[0]) + " after the first input");
  // True for exactly one bare value after the key; a quoted number does not pass.
  const bool one = w_.size() == 2 && !quoted_[1];
  switch (id) {
    case LineId::Seed:
      if (!one || !automation::read(w_[1], r_.seed)) return fail("seed needs one whole number");
      sawSeed_ = true;
      return true;
    case LineId::Town:
      if (!one) return fail("town needs the town's digest");
      // Kept as text and not judged here; sameTown() compares it with the town at hand.
      r_.townDigest = w_[1];
      sawTown_ = true;
      return true;
    case LineId::FrameTime:
      // Written as a negated range, so the value has to lie inside it: 0 fails, 0.1 still passes.
      if (!one || !automation::read(w_[1], r_.frameTime) || !(r_.frameTime > 0 && r_.frameTime <= 0.1))
        return fail("frame-time needs seconds above 0 and at most 0.1");
      return true;
    case LineId::Scene:
      if (!one || !automation::read(w_[1], r_.scene) || r_.scene < 0 || r_.scene > 99)
        return fail("scene needs a build index");
      return true;
    case LineId::Screen:
      if (w_.size() != 3 || !automation::read(w_[1], r_.screenWidth) ||
          !automation::read(w_[2], r_.screenHeight) || !onScreen(r_.screenWidth, r_.screenHeight))
        return fail(screenNeeds());
      return true;
    case LineId::Ads:
      if (!one || (w_[1] != "auto" && w_[1] != "player")) return fail("ads must be auto or player");
      r_.adsEndThemselves = w_[1] == "auto";
      return true;
    default:
      return fail("\"" + shown(w_[0]) + "\" is not a known line");
  }
}

bool Reader::profile() {
  if (w_.size() != 3 || !quoted_[1]) return fail("profile needs a quoted key and a value");
  Recording::ProfileValue p;
  p.key = w_[1];
  // A bare 12 is a number, while a quoted "12" stays text, so prepare() stores each value under
  // the type it was recorded with.
  p.isText = quoted_[2];
  if (p.isText)
    p.text = w_[2];
  else if (!automation::read(w_[2], p.number))
    return fail("profile value of " + shown(w_[1]) + " must be a whole number or a quoted text");
  r_.profile.push_back(std::move(p));
  return true;
}

// Words 0 and 1 are the frame and the kind, so x and y are words 2 and 3. Positions may be
// negative, as a pointer can leave the window; only the distance from the origin is limited.
bool Reader::pointer(Recording::Input& in, Kind kind) {
  in.kind = kind;
  const float far = mt::Pointer::kMaxPx;
  if (w_.size() != 4 || !automation::read(w_[2], in.position.x) || !automation::read(w_[3], in.position.y) ||
      std::abs(in.position.x) > far || std::abs(in.position.y) > far)
    return fail(w_[1] + " needs x and y in pixels, each within " + number(far, 9) + " of the origin");
  return true;
}

// click PATH [#k] / type PATH [#k] TEXT
bool Reader::target(Recording::Input& in, bool withText) {
  // Returns false without setting a message; input() words the error, since click and type need
  // different ones.
  if (!quotedAt(2)) return false;
  in.target = w_[2];
  // Index of the word after the path and its optional ordinal. For 120 type "Canvas/Name" #1 "Bo"
  // word 3 is the ordinal, so next becomes 4 and the line must have 5 words. Without #1 it stays 3
  // and 4 words are needed. A quoted "#1" is text, not an ordinal.
  size_t next = 3;
  if (w_.size() > 3 && !quoted_[3] && w_[3][0] == '#') {
    if (!automation::read(w_[3].substr(1), in.ordinal) || in.ordinal < 0) return false;
    next = 4;
  }
  if (w_.size() != next + (withText ? 1 : 0) || (withText && !quoted_[next])) return false;
  if (withText) in.text = w_[next];
  return true;
}

// Reads whole numbers into ints first and then stores them in position, where playback looks for
// the new size.
bool Reader::resize(Recording::Input& in) {
  int width = 0, height = 0;
  if (w_.size() != 4 || !automation::read(w_[2], width) || !automation::read(w_[3], height) ||
      !onScreen(width, height))
    return fail(screenNeeds());
  in.kind = Kind::Screen;
  in.position = mt::Vec2(float(width), float(height));
  return true;
}

bool Reader::ad(Recording::Input& in) {
  // Rows without an adWord are skipped first, because a string must not be compared with a null
  // pointer.
  for (const InputWord& a : kInputWords)
    if (a.adWord && w_.size() == 3 && w_[2] == a.adWord) {
      in.kind = a.kind;
      return true;
    }
  return fail("ad needs close, skip, finish or tap");
}

// Checks the frame first, then lets the helper for the kind fill in the rest. The input is added
// only after everything has passed, so a refused line leaves nothing behind in the recording.
bool Reader::input(uint64_t frame) {
  Recording::Input in;
  in.frame = frame;
  if (frame > Recording::kMaxFrames)
    return fail("an input at frame " + w_[0] + ", past the most a recording runs (" +
                std::to_string(Recording::kMaxFrames) + ")");
  // Several inputs may share a frame; they keep the order of their lines, and playback applies
  // them in that order.
  if (!r_.inputs.empty() && frame < r_.inputs.back().frame) return fail("inputs must come in frame order");
  if (w_.size() < 2 || quoted_[1]) return fail("an input needs a kind after its frame");
  const RecordingLine* l = lineFor(w_[1], true);
  if (!l) return fail("\"" + shown(w_[1]) + "\" is not a known input");
  switch (l->id) {
    case LineId::Down:
      if (!pointer(in, Kind::PointerDown)) return false;
      break;
    case LineId::Move:
      if (!pointer(in, Kind::PointerMove)) return false;
      break;
    case LineId::Up:
      if (!pointer(in, Kind::PointerUp)) return false;
      break;
    case LineId::Click:
      in.kind = Kind::Click;
      if (!target(in, false)) return fail("click needs the quoted path of a button");
      break;
    case LineId::Type:
      in.kind = Kind::Submit;
      if (!target(in, true)) return fail("type needs the quoted path of a text field and the quoted text");
      break;
    case LineId::Resize:
      if (!resize(in)) return false;
      break;
    case LineId::Ad:
      if (!ad(in)) return false;
      break;
    case LineId::Back:
    case LineId::Away:
      if (w_.size() != 2) return fail(w_[1] + " takes nothing after it");
      in.kind = l->id == LineId::Back ? Kind::Back : Kind::Away;
      break;
    // Reached by a row that is marked as an input but has no case here, so a new input line must
    // be added to this switch as well.
    default:
      return fail("\"" + shown(w_[1]) + "\" is not a known input");
  }
  r_.inputs.push_back(std::move(in));
  return true;
}

bool Reader::digest() {
  SecondDigest d;
  auto bad = [&] {
    return fail("digest needs second, frame, random, bodies, count and points:level:place per animal");
  };
  // The key and five fixed fields make six words. A digest with no animals after them is valid.
  if (w_.size() < 6) return bad();
  if (!automation::read(w_[1], d.second) || !automation::read(w_[2], d.frame) || !readHex(w_[3], d.random) ||
      !readHex(w_[4], d.bodies) || !automation::read(w_[5], d.bodyCount))
    return bad();
  for (size_t i = 6; i < w_.size(); ++i) {
    SecondDigest::Animal a;
    // For 12:3:0000002a the colons are at 2 and 4, which gives points 12, level 3 and place 42.
    // Without a first colon c2 becomes npos too, so one comparison catches both.
    size_t c1 = w_[i].find(':'), c2 = c1 == std::string::npos ? c1 : w_[i].find(':', c1 + 1);
    if (quoted_[i] || c2 == std::string::npos || !automation::read(w_[i].substr(0, c1), a.points) ||
        !automation::read(w_[i].substr(c1 + 1, c2 - c1 - 1), a.level) ||
        !readHex(w_[i].substr(c2 + 1), a.place))
      return bad();
    d.animals.push_back(a);
  }
  if (d.frame > Recording::kMaxFrames) return fail("a digest past the most frames a recording runs");
  // Seconds must rise strictly, while two digests may name the same frame. Playback depends on
  // this order, as it only ever moves forward through the list.
  if (!r_.digests.empty() && (d.second <= r_.digests.back().second || d.frame < r_.digests.back().frame))
    return fail("digests must come in the order of their seconds");
  r_.digests.push_back(std::move(d));
  return true;
}

bool Reader::end() {
  if (sawEnd_) return fail("a second end line");
  // The key counts as a word: from format 2 on the line holds frames and standings, in format 1
  // just the frames.
  const size_t words = version_ >= 2 ? 3 : 2;
  if (w_.size() != words || !automation::read(w_[1], r_.endFrame) ||
      (words == 3 && !automation::read(w_[2], standingsAnnounced_)))
    return fail(version_ >= 2 ? "end needs the number of frames and of standings"
                              : "end needs the number of frames");
  if (r_.endFrame > Recording::kMaxFrames)
    return fail("end frame " + w_[1] + " is past the most a recording runs (" +
                std::to_string(Recording::kMaxFrames) + " frames)");
  // Inputs and digests are already known to be in frame order, so checking the last of each covers
  // the whole list.
  if (!r_.inputs.empty() && r_.inputs.back().frame > r_.endFrame)
    return fail("an input comes after the end frame");
  if (!r_.digests.empty() && r_.digests.back().frame > r_.endFrame)
    return fail("a digest comes after the end frame");
  sawEnd_ = true;
  return true;
}

// Each standing line adds one row, so places have to arrive as 1, 2, 3 and so on without gaps or
// repeats.
bool Reader::standing() {
  if (!sawEnd_) return fail("standings come after the end line");
  game::StandingRow s{};
  if (w_.size() < 5 || w_.size() > 6 || !automation::read(w_[1], s.place) ||
      !automation::read(w_[2], s.points) || !automation::read(w_[3], s.level) || !quoted_[4] ||
      (w_.size() == 6 && w_[5] != "you"))
    return fail("standing needs place, points, level, a quoted name and optionally you");
  if (s.place != int(r_.standings.size()) + 1) return fail("standings must run from place 1 on, one by one");
  // Stops at the first row too many; too few rows can be noticed only once the text has ended, in
  // complete().
  if (version_ >= 2 && r_.standings.size() == standingsAnnounced_)
    return fail("more standings than the end line announces");
  s.name = w_[4];
  s.isPlayer = w_.size() == 6;
  r_.standings.push_back(std::move(s));
  return true;
}

// Holds the checks that need the whole text. Their messages carry no line number, because
// something missing has no line to point at.
bool Reader::complete() {
  auto whole = [&](const std::string& why) {
    error_ = std::string(label_) + ": " + why;
    return false;
  };
  if (!version_) return whole("empty; not a Munch Town recording");
  if (!sawSeed_ || !sawTown_)
    return whole(std::string("incomplete recording: needs ") + (!sawSeed_ ? "a seed line" : "a town line"));
  // Format 1 announces no count, so a shortened list of standings can be told only when not a
  // single one follows.
  if (sawEnd_ && version_ < 2 && r_.standings.empty())
    return whole("cut short: no standings follow the end line");
  if (sawEnd_ && version_ >= 2 && r_.standings.size() != standingsAnnounced_)
    return whole("cut short: the end line announces " + std::to_string(standingsAnnounced_) +
                 " standings and " + std::to_string(r_.standings.size()) + " follow");
  if (!sawEnd_) {
    if (version_ < 2) return whole("incomplete recording: needs an end line");
    // The run that wrote it stopped: it replays as far as it reaches.
    r_.cut = true;
    // The later of the last input and the last digest: with an input at frame 130 and a digest at
    // 120 the replay ends at 130. With neither it ends at 0 and no frame runs.
    r_.endFrame = std::max(r_.inputs.empty() ? 0 : r_.inputs.back().frame,
                           r_.digests.empty() ? 0 : r_.digests.back().frame);
  }
  return true;
}

}  // namespace

// A cut recording is written without its end line, so it reads back as cut again.
std::string format(const Recording& r) {
  return headerText(r) + bodyText(r, 0, 0) + (r.cut ? "" : endText(r));
}

std::optional<Recording> parseRecording(std::string_view text, std::string_view label, std::string& error) {
  return Reader(label, error).read(text);
}

std::optional<Recording> loadRecording(const std::string& path, std::string& error) {
  // Binary mode keeps the bytes and their count as they are in the file, without line end
  // translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the recording (does it exist?)";
    return std::nullopt;
  }
  // Read at most one byte past the bound, whatever the file claims to be (a pipe, a device).
  std::string text(Recording::kMaxBytes + 1, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  text.resize(size_t(in.gcount()));
  // The buffer holds one byte more than allowed, so a full buffer means the file is too large,
  // without asking for its size.
  if (text.size() > Recording::kMaxBytes) {
    error = path + ": larger than " + std::to_string(Recording::kMaxBytes >> 20) +
            " MB, which no recording of this game is; not read";
    return std::nullopt;
  }
  // The label is a temporary string seen through a view. It lives until this return expression is
  // done, and the reader needs it no longer than that.
  return parseRecording(text, path.substr(path.find_last_of('/') + 1), error);
}

// --- Recording ----------------------------------------------------------------------------------

Recorder::Recorder(mt::Runtime& runtime, const town::TownData& town, uint64_t seed, double frameTime,
                   int scene)
    : runtime_(runtime) {
  // Captures the starting state in the constructor, so it has to be created before the match
  // changes any of these values.
  Recording& r = recording_;
  r.seed = seed;
  r.townDigest = town.digest;
  r.frameTime = frameTime;
  r.scene = scene;
  r.screenWidth = runtime.screen().width;
  r.screenHeight = runtime.screen().height;

  // Every key the game keeps, as this match begins.
  mt::PreferenceStore& store = runtime.prefs();
  // A key that is not in the store is recorded with its fallback, so the recording holds a
  // definite value for it.
  auto keepInt = [&](const std::string& key, int fallback) {
    r.profile.push_back({key, false, store.getInt(key, fallback), {}});
  };
  for (const profile::IntKey& k : profile::kIntKeys) keepInt(k.key, k.fallback);
  // One key per skin of this town, so the number of profile lines depends on the town.
  for (int i = 0; i < int(town.skins.size()); ++i) keepInt(profile::skinKey(i).key, 0);
  for (const char* rank : profile::kRankNames) keepInt(rank, 0);
  r.profile.push_back({profile::PlayerName.key, true, 0,
                       store.getString(profile::PlayerName.key, profile::PlayerName.fallback)});

  // The listener holds this, so it must be taken away before the recorder is gone; the destructor
  // does that.
  runtime.listenToInput([this](uint64_t frame, const mt::InputEvent& e) {
    Recording::Input in;
    in.frame = frame;
    in.kind = e.kind;
    in.position = e.position;
    in.text = e.text;
    // An object's address means nothing in another run, so the target is kept as path and ordinal.
    // Both are taken at the moment of the event, while the object is in its scene.
    if (e.target) {
      in.target = pathOf(*e.target);
      in.ordinal = ordinalOf(*e.target, in.target);
    }
    recording_.inputs.push_back(std::move(in));
  });
  runtime.addService(*this);
}

Recorder::~Recorder() {
  runtime_.removeService(*this);
  runtime_.listenToInput(nullptr);
  // Reached with an open file when close() was not called. The end line is then missing, and the
  // reader treats what was written as a cut recording. Standard output isn't this object's to
  // close.
  if (stream_ && stream_ != stdout) std::fclose(stream_);
}

void Recorder::endFrame() {
  uint64_t second = 0;
  // Does nothing on frames for which the clock reports no new second.
  if (!clock_.due(runtime_.time(), second)) return;
  recording_.digests.push_back(digestOf(runtime_, second));
  // digestOf() is given the second but not the frame, so the frame is filled in here, as
  // Playback::endFrame() does for its own digest.
  recording_.digests.back().frame = runtime_.frameCount();
  if (stream_) {
    writeNew();
    // Flushing at each digest means that a run which stops abruptly still leaves its recording up
    // to about the last second.
    if (std::fflush(stream_) != 0) writeFailed_ = true;
  }
}

bool Recorder::streamTo(const std::string& path, std::string& error) {
  streamPath_ = path;
  if (path == "-") {
    stream_ = stdout;
    return true;
  }
  // Opening for writing empties an existing file at once, before the first line is ready.
  stream_ = std::fopen(path.c_str(), "wb");
  if (!stream_) {
    error = "cannot write the recording " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

// Appends what came since the last call. inputsWritten_ and digestsWritten_ mark how far the lists
// have gone out, so no line is written twice.
void Recorder::writeNew() {
  std::string text;
  if (!headerWritten_) {
    // The window makes the player end the ads once the game is set up, so this is read as late
    // as it can be: when the first line after the header is due.
    const mt::SimulatedAds* ads = runtime_.findService<mt::SimulatedAds>();
    recording_.adsEndThemselves = !ads || ads->settings.autoClose;
    text = headerText(recording_);
    headerWritten_ = true;
  }
  text += bodyText(recording_, inputsWritten_, digestsWritten_);
  inputsWritten_ = recording_.inputs.size();
  digestsWritten_ = recording_.digests.size();
  // A short write is only remembered here, and the game plays on; close() reports it.
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) writeFailed_ = true;
}

// Works on a copy, so the recorder can go on recording afterwards.
Recording Recorder::finish() const {
  Recording r = recording_;
  r.endFrame = runtime_.frameCount();
  const mt::SimulatedAds* ads = runtime_.findService<mt::SimulatedAds>();
  // Once the header is out, its ad setting is the one that counts, even if the setting has changed
  // since. Without an ad service the ads count as ending by themselves.
  r.adsEndThemselves = headerWritten_ ? recording_.adsEndThemselves : !ads || ads->settings.autoClose;
  r.standings = game::currentStandings();
  return r;
}

bool Recorder::close(std::string& error) {
  if (!stream_) return true;
  // Writes what is left, and the header too if no second was ever due, before the end line goes
  // out.
  writeNew();
  const std::string end = endText(finish());
  if (std::fwrite(end.data(), 1, end.size(), stream_) != end.size()) writeFailed_ = true;
  // Buffered bytes may fail to reach the disk as late as here, so the result of closing or
  // flushing counts as a write like the others.
  if ((stream_ == stdout ? std::fflush(stream_) : std::fclose(stream_)) != 0) writeFailed_ = true;
  // Keeps the destructor from closing the file a second time.
  stream_ = nullptr;
  if (writeFailed_) {
    error = streamPath_ == "-"
                ? "cannot write the recording to standard output"
                : "cannot write the recording " + streamPath_ + " (is the disk full?); it is cut short";
    return false;
  }
  return true;
}

// --- Playback -----------------------------------------------------------------------------------

void prepare(mt::Runtime& runtime, const Recording& r) {
  // A fresh store in memory holds just the recorded values, so the replay neither depends on the
  // preferences of the person running it nor writes to them.
  auto store = std::make_unique<mt::MemoryPreferenceStore>();
  for (const Recording::ProfileValue& p : r.profile)
    if (p.isText)
      store->setString(p.key, p.text);
    else
      store->setInt(p.key, p.number);
  runtime.setPrefs(std::move(store));
  // Pointer positions are in pixels, so the replay needs the recorded screen size for them to hit
  // the same things.
  runtime.screen().resize(r.screenWidth, r.screenHeight);
}

void afterFirstLoad(mt::Runtime& runtime, const Recording& r) {
  // service() is asked for the ads here, so the game must already be installed. When the ads ended
  // by themselves the setting is left as it is.
  if (!r.adsEndThemselves) runtime.service<mt::SimulatedAds>().settings.autoClose = false;
}

Playback::Playback(mt::Runtime& runtime, const Recording& recording)
    : runtime_(runtime), recording_(recording) {
  runtime.addService(*this);
}

Playback::~Playback() {
  runtime_.removeService(*this);
}

bool Playback::finished() const {
  // Also true from the start when the end frame is 0.
  return runtime_.frameCount() >= recording_.endFrame;
}

void Playback::endFrame() {
  uint64_t second = 0;
  if (!clock_.due(runtime_.time(), second)) return;
  const std::vector<SecondDigest>& recorded = recording_.digests;
  while (nextDigest_ < recorded.size() && recorded[nextDigest_].second < second) ++nextDigest_;
  // Keeps only the first drift, since later differences would mostly follow from it. A second
  // without a recorded digest is passed over: with digests for 1, 2 and 4, second 3 compares
  // nothing and 4 is compared when it comes.
  if (!drift_.empty() || nextDigest_ >= recorded.size() || recorded[nextDigest_].second != second) return;
  SecondDigest now = digestOf(runtime_, second);
  now.frame = runtime_.frameCount();
  const SecondDigest& was = recorded[nextDigest_++];
  // The frame is compared first: digests from different frames would differ anyway, and the
  // shifted second is the more useful message.
  std::string what =
      was.frame != now.frame ? "its second began at another frame" : firstDifference(was, now, runtime_);
  if (!what.empty())
    drift_ = "second " + std::to_string(second) + " (frame " + std::to_string(now.frame) + "): " + what;
}

// Returns true when the caller should run a frame. False means either the end, with error left
// alone, or an input that found no target, with error filled in.
bool Playback::beforeFrame(std::string& error) {
  // Comes before the inputs, so those stamped with the end frame are not applied; no frame would
  // follow them.
  if (finished()) return false;
  const uint64_t frame = runtime_.frameCount();
  // Takes all inputs due by this frame in recorded order. next_ remembers the place between calls.
  for (; next_ < recording_.inputs.size() && recording_.inputs[next_].frame <= frame; ++next_) {
    const Recording::Input& in = recording_.inputs[next_];
    auto lost = [&](const std::string& what) {
      error =
          "frame " + std::to_string(in.frame) + ": " + what + "; the game no longer plays as when recorded";
      return false;
    };
    mt::Pointer& pointer = runtime_.pointer();
    switch (in.kind) {
      case Kind::PointerDown:
        pointer.press(in.position);
        break;
      case Kind::PointerMove:
        pointer.move(in.position);
        break;
      case Kind::PointerUp:
        pointer.release(in.position);
        break;
      case Kind::Screen:
        runtime_.screen().resize(in.position.x, in.position.y);
        break;
      case Kind::Back:
        PauseMenu::backKey(runtime_);
        break;
      case Kind::Away:
        PauseMenu::windowAway(runtime_);
        break;
      case Kind::Click:
      case Kind::Submit: {
        // Looked up only now, not ahead of time, because an earlier input or frame may have
        // changed what is in the scene.
        mt::Object* o = objectAt(runtime_.scene(), in.target, in.ordinal);
        if (in.kind == Kind::Click) {
          mt::Button* b = o ? o->get<mt::Button>() : nullptr;
          // A button that is there but refuses the click counts as lost too, because only clicks
          // that reached a target were expected here.
          if (!b || !b->click()) return lost("no button " + quoted(in.target) + " to press");
        } else {
          mt::InputField* f = o ? o->get<mt::InputField>() : nullptr;
          if (!f) return lost("no text field " + quoted(in.target));
          f->submit(in.text);
        }
        break;
      }
      // The ad kinds end up here: a tap clicks the ad, the other three end it in their own way.
      // Without an ad service, or when the ad call returns false, the replay stops.
      default: {
        mt::SimulatedAds* ads = runtime_.findService<mt::SimulatedAds>();
        bool done = false;
        if (ads && in.kind == Kind::AdTap)
          done = ads->click();
        else if (ads)
          done = ads->end(in.kind == Kind::AdClose  ? mt::SimulatedAds::Ending::Close
                          : in.kind == Kind::AdSkip ? mt::SimulatedAds::Ending::Skip
                                                    : mt::SimulatedAds::Ending::Finish);
        if (!done) return lost("no ad on screen");
      }
    }
  }
  return true;
}

// --- Standings ----------------------------------------------------------------------------------

void printStandings(std::ostream& out, const std::vector<game::StandingRow>& rows) {
  out << "Place  Name                 Points  Level\n";
  for (const game::StandingRow& r : rows) {
    // A name is the player's own text: its controls are shown escaped, never sent to the
    // terminal, and it is cut between characters to its column of 20.
    std::string name = mt::text::cutToChars(mt::text::escapeControls(mt::text::utf8Truncate(r.name, 40)), 20);
    // Pads by characters, not bytes: a name of 3 characters in 4 bytes gets 17 spaces. The cut to
    // 20 keeps the subtraction from going below zero.
    name.append(20 - mt::text::utf8Length(name), ' ');
    char place[16], numbers[64];
    std::snprintf(place, sizeof place, "%5d  ", r.place);
    std::snprintf(numbers, sizeof numbers, " %6d  %5d%s\n", r.points, r.level, r.isPlayer ? "  (you)" : "");
    out << place << name << numbers;
  }
}

// Compares row by row, so the same rows in another order count as different.
bool sameStandings(const std::vector<game::StandingRow>& a, const std::vector<game::StandingRow>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].place != b[i].place || a[i].name != b[i].name || a[i].points != b[i].points ||
        a[i].level != b[i].level || a[i].isPlayer != b[i].isPlayer)
      return false;
  return true;
}

// replayHeadless() does not compare the digests itself, so a caller has to ask here before
// replaying on a town.
bool sameTown(const Recording& r, const town::TownData& town, std::string_view label, std::string& error) {
  if (r.townDigest == town.digest) return true;
  error = std::string(label) + ": recorded on the town with digest " + r.townDigest +
          ", but this town's digest is " + town.digest + "; give the recording's town with --town";
  return false;
}

// Reports the first outcome that applies: drift, a lost input, a cut recording, different
// standings, and otherwise alike. The standings are printed in all cases that get as far as
// playing.
int replayHeadless(const Recording& r, const town::TownData& town, std::ostream& out, std::ostream& err,
                   std::string_view label, const std::function<void(mt::Runtime&)>& atEnd) {
  mt::HeadlessRunner runner(r.seed, r.frameTime);
  mt::Runtime& rt = runner.runtime();
  // The order matters: the recorded profile and screen size must be in place before the game is
  // installed and the scene is built from them, and the ads are set only after loading.
  prepare(rt, r);
  game::install(rt, town);
  if (!rt.scenes().hasBuilder(r.scene)) {
    err << label << ": recorded from scene " << r.scene << ", which this game does not have\n";
    return kReplayBroken;
  }
  rt.scenes().loadNow(rt.scene(), r.scene);
  afterFirstLoad(rt, r);
  Playback playback(rt, r);
  // Each turn of the loop applies the inputs due and then runs one frame of the recorded length,
  // never of real time. An empty error after the loop means the end frame was reached.
  std::string error;
  while (playback.beforeFrame(error)) rt.frame(r.frameTime);
  // Runs while the runtime still holds the final state, and before the verdict, so it is called
  // for a failed replay too.
  if (atEnd) atEnd(rt);
  printStandings(out, game::currentStandings());
  // Drift goes before a lost input: playback stops at a lost input, so any drift noted came
  // earlier and is closer to the cause.
  if (!playback.drift().empty()) {
    err << "The replay parted from the recording at " << playback.drift()
        << "; the game no longer plays as when recorded\n";
    return kReplayDiffers;
  }
  if (!error.empty()) {
    err << "The replay stopped at " << error << "\n";
    return kReplayDiffers;
  }
  // A cut recording has no final standings, so it must leave before the comparison below.
  if (r.cut) {
    err << label << ": cut at frame " << r.endFrame
        << " (the run that recorded it stopped before its end); it replayed as recorded up to there\n";
    return kReplayBroken;
  }
  if (!sameStandings(game::currentStandings(), r.standings)) {
    err << "The replay ended with other standings than the recording; the game no longer plays as when "
           "recorded\n";
    return kReplayDiffers;
  }
  return kReplayAlike;
}

bool saveRecording(const Recording& r, const std::string& path, std::string& error) {
  std::filesystem::path p(path);
  // A bare file name has no parent path, so the current directory stands in for it: "run.txt" is
  // written to ".", "out/run.txt" to "out".
  std::filesystem::path dir = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
  return writeAtomically(dir, p.filename().string(), format(r), error);
}

}  // namespace automation

#include "automation/Replay.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "platform/ads/SimulatedAds.h"
#include "platform/core/HeadlessRunner.h"
#include "platform/core/Runtime.h"
#include "platform/core/TextCut.h"
#include "platform/ui/Ui.h"
#include "progression/Profile.h"
#include "scenes/TownData.h"

namespace automation {

using Kind = mt::InputEvent::Kind;

namespace {

std::string quoted(const std::string& s) {
  return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string number(double v, int digits) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*g", digits, v);
  return buf;
}

/// "Canvas/Menu/Start": the names from the scene's root down to the object.
std::string pathOf(const mt::Object& o) {
  std::string path = o.name;
  for (const mt::Object* p = o.parent(); p; p = p->parent()) path = p->name + "/" + path;
  return path;
}

/// Which of the scene's objects with the same path this one is, in creation order.
int ordinalOf(const mt::Object& target, const std::string& path) {
  int k = 0;
  for (const mt::Object* o : target.scene().objects()) {
    if (o == &target) return k;
    if (o->name == target.name && pathOf(*o) == path) ++k;
  }
  return 0;
}

mt::Object* objectAt(mt::Scene& scene, const std::string& path, int ordinal) {
  const std::string name = path.substr(path.find_last_of('/') + 1);
  int k = 0;
  for (mt::Object* o : scene.objects())
    if (o->name == name && pathOf(*o) == path && k++ == ordinal) return o;
  return nullptr;
}

struct AdWord {
  Kind kind;
  const char* word;
};
constexpr AdWord kAdWords[] = {
    {Kind::AdClose, "close"}, {Kind::AdSkip, "skip"}, {Kind::AdFinish, "finish"}, {Kind::AdTap, "tap"}};

std::string targetText(const Recording::Input& in) {
  return quoted(in.target) + (in.ordinal > 0 ? " #" + std::to_string(in.ordinal) : "");
}

std::string inputLine(const Recording::Input& in) {
  std::string line = std::to_string(in.frame) + " ";
  auto at = [&] { return number(in.position.x, 9) + " " + number(in.position.y, 9); };
  switch (in.kind) {
    case Kind::PointerDown:
      return line + "down " + at();
    case Kind::PointerMove:
      return line + "move " + at();
    case Kind::PointerUp:
      return line + "up " + at();
    case Kind::Click:
      return line + "click " + targetText(in);
    case Kind::Submit:
      return line + "type " + targetText(in) + " " + quoted(in.text);
    case Kind::Screen:
      return line + "screen " + std::to_string(int(in.position.x)) + " " + std::to_string(int(in.position.y));
    default:
      for (const AdWord& w : kAdWords)
        if (w.kind == in.kind) return line + "ad " + w.word;
  }
  return line;
}

/// Splits a line into words; a word that starts with a quote runs to its closing quote and is
/// read as a JSON string (and marked in `wasQuoted`).
bool words(const std::string& line, std::vector<std::string>& out, std::vector<bool>& wasQuoted,
           std::string& error) {
  out.clear();
  wasQuoted.clear();
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    size_t start = i;
    if (line[i] == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i)
        if (line[i] == '\\') ++i;
      if (i >= line.size()) {
        error = "a quoted text has no closing quote";
        return false;
      }
      try {
        out.push_back(nlohmann::json::parse(line.substr(start, i + 1 - start)).get<std::string>());
        wasQuoted.push_back(true);
      } catch (const nlohmann::json::exception&) {
        error = "a quoted text is not a valid JSON string";
        return false;
      }
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
      out.push_back(line.substr(start, i - start));
      wasQuoted.push_back(false);
    }
  }
  return true;
}

/// Strict whole-word numbers: "12x" is not 12.
template <class T>
bool read(const std::string& word, T& out) {
  std::istringstream in(word);
  in >> out;
  return in && in.peek() == EOF;
}

}  // namespace

std::string format(const Recording& r) {
  std::ostringstream out;
  out << "munchtown-replay " << Recording::kVersion << "\n";
  out << "seed " << r.seed << "\n";
  out << "town " << r.townDigest << "\n";
  out << "frame-time " << number(r.frameTime, 17) << "\n";
  out << "scene " << r.scene << "\n";
  out << "screen " << r.screenWidth << " " << r.screenHeight << "\n";
  out << "ads " << (r.adsEndThemselves ? "auto" : "player") << "\n";
  for (const Recording::ProfileValue& p : r.profile)
    out << "profile " << quoted(p.key) << " " << (p.isText ? quoted(p.text) : std::to_string(p.number))
        << "\n";
  for (const Recording::Input& in : r.inputs) out << inputLine(in) << "\n";
  out << "end " << r.endFrame << "\n";
  for (const game::StandingRow& s : r.standings)
    out << "standing " << s.place << " " << s.points << " " << s.level << " " << quoted(s.name)
        << (s.isPlayer ? " you" : "") << "\n";
  return out.str();
}

std::optional<Recording> parseRecording(std::string_view text, std::string_view label, std::string& error) {
  Recording r;
  std::istringstream in{std::string(text)};
  std::string line;
  int lineNo = 0;
  bool sawVersion = false, sawSeed = false, sawTown = false, sawEnd = false;
  std::vector<std::string> w;
  std::vector<bool> wasQuoted;
  auto fail = [&](const std::string& why) {
    error = std::string(label) + ":" + std::to_string(lineNo) + ": " + why;
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string why;
    if (!words(line, w, wasQuoted, why)) return fail(why);
    if (w.empty() || (!wasQuoted[0] && w[0][0] == '#')) continue;
    const std::string& key = w[0];
    if (!sawVersion) {
      if (key != "munchtown-replay")
        return fail("not a Munch Town recording (it must begin with munchtown-replay)");
      int version = 0;
      if (w.size() != 2 || !read(w[1], version) || version != Recording::kVersion)
        return fail("recording format " + (w.size() > 1 ? w[1] : std::string("?")) +
                    " is not known; this game reads format " + std::to_string(Recording::kVersion));
      sawVersion = true;
    } else if (key == "seed") {
      if (w.size() != 2 || !read(w[1], r.seed)) return fail("seed needs one whole number");
      sawSeed = true;
    } else if (key == "town") {
      if (w.size() != 2) return fail("town needs the town's digest");
      r.townDigest = w[1];
      sawTown = true;
    } else if (key == "frame-time") {
      if (w.size() != 2 || !read(w[1], r.frameTime) || !(r.frameTime > 0 && r.frameTime <= 0.1))
        return fail("frame-time needs seconds above 0 and at most 0.1");
    } else if (key == "scene") {
      if (w.size() != 2 || !read(w[1], r.scene)) return fail("scene needs a build index");
    } else if (key == "screen") {
      if (w.size() != 3 || !read(w[1], r.screenWidth) || !read(w[2], r.screenHeight) || r.screenWidth < 1 ||
          r.screenHeight < 1)
        return fail("screen needs a width and a height in pixels");
    } else if (key == "ads") {
      if (w.size() != 2 || (w[1] != "auto" && w[1] != "player")) return fail("ads must be auto or player");
      r.adsEndThemselves = w[1] == "auto";
    } else if (key == "profile") {
      if (w.size() != 3) return fail("profile needs a quoted key and a value");
      Recording::ProfileValue p;
      p.key = w[1];
      p.isText = wasQuoted[2];
      if (p.isText)
        p.text = w[2];
      else if (!read(w[2], p.number))
        return fail("profile value of " + w[1] + " must be a whole number or a quoted text");
      r.profile.push_back(std::move(p));
    } else if (key == "end") {
      if (w.size() != 2 || !read(w[1], r.endFrame)) return fail("end needs the number of frames");
      sawEnd = true;
    } else if (key == "standing") {
      game::StandingRow s{};
      if (w.size() < 5 || w.size() > 6 || !read(w[1], s.place) || !read(w[2], s.points) ||
          !read(w[3], s.level) || (w.size() == 6 && w[5] != "you"))
        return fail("standing needs place, points, level, a quoted name and optionally you");
      s.name = w[4];
      s.isPlayer = w.size() == 6;
      r.standings.push_back(std::move(s));
    } else {
      Recording::Input input;
      if (!read(key, input.frame)) return fail("\"" + key + "\" is not a known line");
      if (sawEnd) return fail("an input after the end line");
      if (!r.inputs.empty() && input.frame < r.inputs.back().frame)
        return fail("inputs must come in frame order");
      if (w.size() < 2) return fail("an input needs a kind after its frame");
      const std::string& what = w[1];
      auto position = [&](int at) {
        return w.size() == size_t(at) + 2 && read(w[size_t(at)], input.position.x) &&
               read(w[size_t(at) + 1], input.position.y);
      };
      // click PATH [#k] / type PATH [#k] TEXT
      auto target = [&](size_t extra) {
        if (w.size() < 3 || !wasQuoted[2]) return false;
        input.target = w[2];
        size_t next = 3;
        if (w.size() > 3 && !wasQuoted[3] && w[3][0] == '#') {
          if (!read(w[3].substr(1), input.ordinal) || input.ordinal < 0) return false;
          next = 4;
        }
        if (w.size() != next + extra || (extra && !wasQuoted[next])) return false;
        if (extra) input.text = w[next];
        return true;
      };
      if (what == "down" || what == "move" || what == "up") {
        input.kind = what == "down"   ? Kind::PointerDown
                     : what == "move" ? Kind::PointerMove
                                      : Kind::PointerUp;
        if (!position(2)) return fail(what + " needs x and y in pixels");
      } else if (what == "click") {
        input.kind = Kind::Click;
        if (!target(0)) return fail("click needs the quoted path of a button");
      } else if (what == "type") {
        input.kind = Kind::Submit;
        if (!target(1)) return fail("type needs the quoted path of a text field and the quoted text");
      } else if (what == "screen") {
        input.kind = Kind::Screen;
        if (!position(2) || input.position.x < 1 || input.position.y < 1)
          return fail("screen needs a width and a height in pixels");
      } else if (what == "ad") {
        bool known = false;
        for (const AdWord& a : kAdWords)
          if (w.size() == 3 && w[2] == a.word) {
            input.kind = a.kind;
            known = true;
          }
        if (!known) return fail("ad needs close, skip, finish or tap");
      } else {
        return fail("\"" + what + "\" is not a known input");
      }
      r.inputs.push_back(std::move(input));
    }
  }
  if (!sawVersion) {
    error = std::string(label) + ": empty; not a Munch Town recording";
    return std::nullopt;
  }
  if (!sawSeed || !sawTown || !sawEnd) {
    error = std::string(label) + ": incomplete recording: needs " +
            (!sawSeed   ? "a seed line"
             : !sawTown ? "a town line"
                        : "an end line");
    return std::nullopt;
  }
  if (!r.inputs.empty() && r.inputs.back().frame > r.endFrame) {
    error = std::string(label) + ": an input comes after the end frame";
    return std::nullopt;
  }
  return r;
}

std::optional<Recording> loadRecording(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the recording (does it exist?)";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parseRecording(text.str(), path.substr(path.find_last_of('/') + 1), error);
}

// --- Recording ----------------------------------------------------------------------------------

Recorder::Recorder(mt::Runtime& runtime, const town::TownData& town, uint64_t seed, double frameTime,
                   int scene)
    : runtime_(runtime) {
  Recording& r = recording_;
  r.seed = seed;
  r.townDigest = town.digest;
  r.frameTime = frameTime;
  r.scene = scene;
  r.screenWidth = runtime.screen().width;
  r.screenHeight = runtime.screen().height;

  // Every key the game keeps, as this match begins.
  mt::PreferenceStore& store = runtime.prefs();
  auto keepInt = [&](const std::string& key, int fallback) {
    r.profile.push_back({key, false, store.getInt(key, fallback), {}});
  };
  for (const profile::IntKey& k :
       {profile::coins, profile::Xp, profile::XpLevel, profile::Best, profile::speedbottles,
        profile::dmgbottles, profile::FirstTime, profile::Hint, profile::selectedSkin, profile::SoundOn,
        profile::MusicOn, profile::VibrationOn})
    keepInt(k.key, k.fallback);
  for (int i = 0; i < int(town.skins.size()); ++i) keepInt(profile::skinKey(i).key, 0);
  for (const char* rank : profile::kRankNames) keepInt(rank, 0);
  r.profile.push_back({profile::PlayerName.key, true, 0,
                       store.getString(profile::PlayerName.key, profile::PlayerName.fallback)});

  runtime.listenToInput([this](uint64_t frame, const mt::InputEvent& e) {
    Recording::Input in;
    in.frame = frame;
    in.kind = e.kind;
    in.position = e.position;
    in.text = e.text;
    if (e.target) {
      in.target = pathOf(*e.target);
      in.ordinal = ordinalOf(*e.target, in.target);
    }
    recording_.inputs.push_back(std::move(in));
  });
}

Recorder::~Recorder() {
  runtime_.listenToInput(nullptr);
}

Recording Recorder::finish() const {
  Recording r = recording_;
  r.endFrame = runtime_.frameCount();
  // The window makes the player end the ads once the game is set up, so this is read last.
  const mt::SimulatedAds* ads = runtime_.findService<mt::SimulatedAds>();
  r.adsEndThemselves = !ads || ads->settings.autoClose;
  r.standings = game::currentStandings();
  return r;
}

// --- Playback -----------------------------------------------------------------------------------

void prepare(mt::Runtime& runtime, const Recording& r) {
  auto store = std::make_unique<mt::MemoryPreferenceStore>();
  for (const Recording::ProfileValue& p : r.profile)
    if (p.isText)
      store->setString(p.key, p.text);
    else
      store->setInt(p.key, p.number);
  runtime.setPrefs(std::move(store));
  runtime.screen().resize(r.screenWidth, r.screenHeight);
}

void afterFirstLoad(mt::Runtime& runtime, const Recording& r) {
  if (!r.adsEndThemselves) runtime.service<mt::SimulatedAds>().settings.autoClose = false;
}

bool Playback::finished() const {
  return runtime_.frameCount() >= recording_.endFrame;
}

bool Playback::beforeFrame(std::string& error) {
  if (finished()) return false;
  const uint64_t frame = runtime_.frameCount();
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
      case Kind::Click:
      case Kind::Submit: {
        mt::Object* o = objectAt(runtime_.scene(), in.target, in.ordinal);
        if (in.kind == Kind::Click) {
          mt::Button* b = o ? o->get<mt::Button>() : nullptr;
          if (!b || !b->click()) return lost("no button " + quoted(in.target) + " to press");
        } else {
          mt::InputField* f = o ? o->get<mt::InputField>() : nullptr;
          if (!f) return lost("no text field " + quoted(in.target));
          f->submit(in.text);
        }
        break;
      }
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
    name.append(20 - mt::text::utf8Length(name), ' ');
    char place[16], numbers[64];
    std::snprintf(place, sizeof place, "%5d  ", r.place);
    std::snprintf(numbers, sizeof numbers, " %6d  %5d%s\n", r.points, r.level, r.isPlayer ? "  (you)" : "");
    out << place << name << numbers;
  }
}

bool sameStandings(const std::vector<game::StandingRow>& a, const std::vector<game::StandingRow>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].place != b[i].place || a[i].name != b[i].name || a[i].points != b[i].points ||
        a[i].level != b[i].level || a[i].isPlayer != b[i].isPlayer)
      return false;
  return true;
}

}  // namespace automation

namespace automation {

bool sameTown(const Recording& r, const town::TownData& town, std::string_view label, std::string& error) {
  if (r.townDigest == town.digest) return true;
  error = std::string(label) + ": recorded on the town with digest " + r.townDigest +
          ", but this town's digest is " + town.digest + "; give the recording's town with --town";
  return false;
}

int replayHeadless(const Recording& r, const town::TownData& town, std::ostream& out, std::ostream& err) {
  mt::HeadlessRunner runner(r.seed, r.frameTime);
  mt::Runtime& rt = runner.runtime();
  prepare(rt, r);
  game::install(rt, town);
  rt.scenes().loadNow(rt.scene(), r.scene);
  afterFirstLoad(rt, r);
  Playback playback(rt, r);
  std::string error;
  while (playback.beforeFrame(error)) rt.frame(r.frameTime);
  std::vector<game::StandingRow> rows = game::currentStandings();
  printStandings(out, rows);
  if (!error.empty()) {
    err << "The replay stopped at " << error << "\n";
    return 1;
  }
  if (!r.standings.empty() && !sameStandings(rows, r.standings)) {
    err << "The replay ended with other standings than the recording; the game no longer plays as when "
           "recorded\n";
    return 1;
  }
  return 0;
}

bool saveRecording(const Recording& r, const std::string& path, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << format(r);
  out.close();
  if (!out) {
    error = "cannot write the recording " + path + " (does its folder exist and is it writable?)";
    return false;
  }
  return true;
}

}  // namespace automation

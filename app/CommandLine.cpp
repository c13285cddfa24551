/*
 * Turns argv into filled-in Settings, an answer to --help or --version, or a one-line refusal.
 * parse runs the stages in order: readWords sorts the words against the option table, modeOf
 * derives the mode, checkFits refuses options that do not serve it, and then the function in each
 * given option's row converts the text and stores it. The mode has to be settled before values are
 * read, because the reader of --bot depends on it. The stages share one error string: empty means
 * carry on, and a failing stage fills it. The help text is generated from the same tables that
 * drive the parsing.
 */
#include "CommandLine.h"

#include <charconv>
#include <cmath>
#include <map>
#include <ostream>
#include <sstream>

namespace cli {
namespace {

// The enumerators are already distinct single bits, so this is a plain cast that lets modes be
// joined into masks with |.
constexpr unsigned bit(Mode m) {
  return static_cast<unsigned>(m);
}

constexpr unsigned kWindows = bit(Mode::Window) | bit(Mode::ShowReplay);
constexpr unsigned kPlays = bit(Mode::Window) | bit(Mode::Headless);
// Has all bits set, so it passes the mask test for whatever mode is chosen. modesOf and describe
// compare against this exact value, so a mask that merely joined all the named modes would be
// printed as a list instead.
constexpr unsigned kEveryMode = ~0u;
constexpr unsigned kReports = bit(Mode::Simulate) | bit(Mode::Sweep);  // the modes that write a report
constexpr unsigned kRuns = kReports | bit(Mode::Shard);                // the modes that play many matches

/// A sub-command and what it asks for.
struct CommandSpec {
  std::string_view name;
  std::string_view usage;  ///< what follows the name in the usage line
  std::string_view help;
};

// A name may have several rows, one per form of usage. isCommand looks at the name alone and
// modeOf tells the forms apart, while helpText prints one line per row.
const CommandSpec kCommands[] = {
    {"play", "[OPTION...]", "play in the window (also with no sub-command)"},
    {"play", "--headless [OPTION...]", "one match with the bot at the controls; prints the standings"},
    {"play", "--replay FILE [OPTION...]", "show a recorded match in the window"},
    {"replay", "FILE [OPTION...]", "re-run a recording headless and check its standings"},
    {"replay", "--check [OPTION...]", "record and replay seeds S to S+N-1 and name every mismatch"},
    {"simulate", "--matches N [OPTION...]", "many headless bot matches: a table, a report and a summary"},
    {"automate", "[OPTION...]", "drive the game with JSON lines on standard input"},
    {"sweep", "GRID --out DIR [OPTION...]", "a simulate run per variant of a town, compared on one page"},
    {"shard", "--matches N [OPTION...]", "matches played, one outcome line each (a cluster task of sweep)"},
};

/// How each mode is named in messages and in --help.
struct ModeName {
  Mode mode;
  std::string_view name;
};

// A mode without a row here would be called "play" by nameOf and would be left out of the lists
// modesOf builds. The row order is the order of the names in those lists.
const ModeName kModeNames[] = {
    {Mode::Window, "play"},
    {Mode::Headless, "play --headless"},
    {Mode::ShowReplay, "play --replay"},
    {Mode::HeadlessReplay, "play --headless --replay"},
    {Mode::Replay, "replay"},
    {Mode::ReplayCheck, "replay --check"},
    {Mode::Simulate, "simulate"},
    {Mode::Sweep, "sweep"},
    {Mode::Shard, "shard"},
    {Mode::Automate, "automate"},
};

std::string_view nameOf(Mode mode) {
  for (const ModeName& m : kModeNames)
    if (m.mode == mode) return m.name;
  return "play";
}

// --- Reading values -----------------------------------------------------------------------------

using Apply = bool (*)(Settings&, std::string_view value, std::string_view option, std::string& error);

/// A whole number within [low, high]; otherwise a line saying which bound it broke.
bool readWhole(std::string_view text, std::string_view option, uint64_t low, uint64_t high, uint64_t& out,
               std::string& error) {
  // from_chars accepts no leading space, plus sign or, for an unsigned type, minus sign, and it
  // stops at the first character it cannot use. Comparing its end pointer with the end of the text
  // therefore rejects input such as "12x".
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  const bool digitsOnly = !text.empty() && end == text.data() + text.size();
  // A well-formed negative number gets the "at least" message when the lower bound is above zero:
  // "-5" for --jobs yields "must be at least 1". With a lower bound of 0 it falls through to the
  // whole-number message, which states the range.
  const bool negative =
      text.size() > 1 && text[0] == '-' && text.find_first_not_of("0123456789", 1) == std::string_view::npos;
  if (negative && low > 0) {
    error = std::string(option) + " must be at least " + std::to_string(low);
  } else if (!digitsOnly) {
    error = std::string(option) + " must be a whole number from " + std::to_string(low) + " to " +
            std::to_string(high) + ", not \"" + std::string(text.substr(0, 40)) + "\"";
  } else if (ec == std::errc::result_out_of_range || value > high) {
    error = std::string(option) + " must be at most " + std::to_string(high);
  } else if (value < low) {
    error = std::string(option) + " must be at least " + std::to_string(low);
  } else {
    // Written on success alone, so a refused value leaves the caller's variable as it was.
    out = value;
    return true;
  }
  return false;
}

/// A whole number for an int field, within [low, high].
template <int Low, int High>
bool readInt(std::string_view text, std::string_view option, int& out, std::string& error) {
  uint64_t v = 0;
  if (!readWhole(text, option, Low, High, v, error)) return false;
  out = int(v);
  return true;
}

/// Seconds: a finite number above (or from) `low`, at most `high`.
bool readSeconds(std::string_view text, std::string_view option, double low, bool lowIncluded, double high,
                 double& out, std::string& error) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Streams a bound in its short form, "86400" where std::to_string would give "86400.000000". The
  // stream's default precision is six significant digits, so a longer bound would come out
  // rounded.
  auto bound = [](double v) {
    std::ostringstream s;
    s << v;
    return s.str();
  };
  // from_chars for double also accepts "inf" and "nan", hence the isfinite test. It has to come
  // before the range checks, because each comparison with NaN is false and NaN would pass them.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    error =
        std::string(option) + " must be a number of seconds, not \"" + std::string(text.substr(0, 40)) + "\"";
  } else if (lowIncluded ? value < low : value <= low) {
    error = std::string(option) + " must be " + (lowIncluded ? "at least " : "above ") + bound(low);
  } else if (value > high) {
    error = std::string(option) + " must be at most " + bound(high);
  } else {
    out = value;
    return true;
  }
  return false;
}

/// A file or folder name: anything but nothing.
bool readName(std::string_view text, std::string_view option, std::string& out, std::string& error) {
  // Reached with empty text by "--town=" or by an empty quoted argument. The empty string is kept
  // out because several Settings fields use it to mean that the option was not given.
  if (text.empty()) {
    error = std::string(option) + " needs a file name";
    return false;
  }
  out = text;
  return true;
}

/// A file name where the program itself writes one whole document, so "-" may stand for
/// standard output.
bool readOutput(std::string_view text, std::string_view option, std::string& out, std::string& error) {
  return readName(text, option, out, error);
}

/// A file name where "-" cannot stand for standard output.
bool readFileOnly(std::string_view text, std::string_view option, std::string& out, std::string& error) {
  if (text == kStandardOutput) {
    error = std::string(option) + " needs a file name (\"-\", standard output, is not taken here)";
    return false;
  }
  return readName(text, option, out, error);
}

// --- How values land in Settings ------------------------------------------------------------------

template <bool Settings::*Field>
bool flag(Settings& s, std::string_view, std::string_view, std::string&) {
  // Ignores the value, which is empty here: readWords refuses "--force=x" for an option whose row
  // names no value.
  s.*Field = true;
  return true;
}

// Stores a file or folder name in the chosen field. The default reader refuses "-", so a row must
// name readOutput explicitly, as --stats and --record do, before its option may write to standard
// output.
template <std::string Settings::*Field, auto Read = readFileOnly>
bool name(Settings& s, std::string_view v, std::string_view option, std::string& error) {
  return Read(v, option, s.*Field, error);
}

// Reads into 64 bits first and narrows after the range check, so the conversion to int cannot
// overflow: the value is at most High, itself an int. Low must not be negative, since it would
// turn into a huge unsigned bound.
template <int Settings::*Field, int Low, int High>
bool whole(Settings& s, std::string_view v, std::string_view option, std::string& error) {
  uint64_t n = 0;
  if (!readWhole(v, option, Low, High, n, error)) return false;
  s.*Field = int(n);
  return true;
}

// Whole-second bounds: clang 14 takes no floating-point template arguments.
template <double Settings::*Field, int Low, bool LowIncluded, int High>
bool seconds(Settings& s, std::string_view v, std::string_view option, std::string& error) {
  // Low and High are whole seconds, while the value itself may have a fraction: 0.25 is fine for
  // --frame-time, whose bounds are 0 and 1.
  return readSeconds(v, option, double(Low), LowIncluded, double(High), s.*Field, error);
}

bool seed(Settings& s, std::string_view v, std::string_view option, std::string& error) {
  // The upper bound is the largest value the type holds, so a seed that is too big is caught by
  // the overflow code from from_chars and not by the comparison.
  return readWhole(v, option, 0, UINT64_MAX, s.seed, error);
}

bool samples(Settings& s, std::string_view v, std::string_view option, std::string& error) {
  uint64_t n = 0;
  if (!readWhole(v, option, 0, 16, n, error) || (n & (n - 1)) != 0) {
    // Replaces whatever message readWhole left, so text that is no number, a number above 16 and
    // one such as 6 (6 & 5 is 4, not zero) are all answered with the list of choices.
    error = std::string(option) + " must be 0 (off), 2, 4, 8 or 16";
    return false;
  }
  s.msaa = int(n);
  return true;
}

bool bot(Settings& s, std::string_view v, std::string_view option, std::string& error) {
  // simulate takes several, comma-separated; everything else one.
  if (s.mode == Mode::Simulate || s.mode == Mode::Sweep) {
    if (!automation::botsNamed(v, s.bots, error)) return false;
    // Keeps the single-bot field in step with the list by taking its first entry, which needs
    // botsNamed to have produced at least one bot when it succeeds.
    s.bot = s.bots.front();
    return true;
  }
  auto kind = automation::botNamed(v);
  if (!kind) {
    // The choices in the message are gathered from kBotKinds, so a bot added there appears here
    // without further work.
    std::string known;
    for (automation::BotKind k : automation::kBotKinds)
      known += std::string(known.empty() ? "" : ", ") + automation::nameOf(k);
    error = std::string(option) + ": no bot named \"" + std::string(v.substr(0, 40)) + "\"; choose " + known;
    return false;
  }
  s.bot = *kind;
  // Both fields are set so that code reading either one sees the same bot.
  s.bots = {*kind};
  return true;
}

bool limits(Settings& s, std::string_view v, std::string_view, std::string& error) {
  // Drops thresholds already held, so the result is what this value lists and nothing more.
  s.limits.clear();
  // The bound is <= so that an empty last piece is still handed to parseLimit instead of being
  // dropped. For "a=1,b=2" the pieces start at 0 and 4; at then becomes 8, past the size of 7, and
  // the loop ends. For "a=1," the second piece starts at 4, equal to the size, and is empty.
  for (size_t at = 0; at <= v.size();) {
    // With no further comma find returns npos, and the min turns that into the end of the text.
    size_t comma = std::min(v.find(',', at), v.size());
    automation::Limit limit;
    if (!automation::parseLimit(std::string(v.substr(at, comma - at)), limit, error)) return false;
    s.limits.push_back(limit);
    at = comma + 1;
  }
  return true;
}

/// A scheduler's address: tcp:// or tls://, a host and a port.
bool scheduler(Settings& s, std::string_view v, std::string_view option, std::string& error) {
  const size_t colon = v.rfind(':');
  const bool scheme = v.substr(0, 6) == "tcp://" || v.substr(0, 6) == "tls://";
  const std::string_view port = colon == std::string_view::npos ? "" : v.substr(colon + 1);
  if (!scheme || colon <= 6 || port.empty() || port.size() > 5 ||
      port.find_first_not_of("0123456789") != std::string_view::npos ||
      v.substr(6, colon - 6).find_first_of(" /\\") != std::string_view::npos) {
    error = std::string(option) + " must be a scheduler's address such as tcp://127.0.0.1:8786, not \"" +
            std::string(v.substr(0, 60)) + "\"";
    return false;
  }
  s.scheduler = v;
  return true;
}

// The default for rows that store nothing. --headless, --check, --help and --version take effect
// by being present, which modeOf and parse look up in the words themselves.
bool nothing(Settings&, std::string_view, std::string_view, std::string&) {
  return true;
}

// --- The options ----------------------------------------------------------------------------------

struct OptionSpec {
  std::string_view name;
  // Also tells readWords whether the option consumes a value, so a row with a value but no name
  // for it here would be parsed as a flag.
  std::string_view value = {};  ///< what the value is called in --help; empty for a flag
  std::string_view help;
  unsigned modes = 0;           ///< the modes in which it does something
  Apply apply = nothing;        ///< reads the value into Settings
  std::string_view needs = {};  ///< another option it only works with
  unsigned needsIn = 0;         ///< the modes in which `needs` applies
};

// Named constants because the table rows and the lookups in parse must agree on the spelling.
constexpr std::string_view kHelp = "--help", kVersion = "--version";

// clang-format off
const OptionSpec kOptions[] = {
    {.name = "--seed", .value = "N",
     .help = "Seed of the random source: the same seed and inputs play the same match "
             "(0 to 18446744073709551615; default 1)",
     .modes = kPlays | kRuns | bit(Mode::Automate) | bit(Mode::ReplayCheck), .apply = seed},
    {.name = "--profile", .value = "DIR",
     .help = "Folder of the player profile. The window plays the player's own "
             "($XDG_DATA_HOME/munchtown/); everything else a fresh one that is gone after the run",
     .modes = kPlays | bit(Mode::Automate), .apply = name<&Settings::profileDir>},
    {.name = "--town", .value = "FILE", .help = "Town file to play instead of the built-in town",
     .modes = kEveryMode, .apply = name<&Settings::townFile>},
    {.name = "--verbose", .help = "Print the game's log lines on standard error",
     .modes = kPlays | kWindows | bit(Mode::Automate), .apply = flag<&Settings::verbose>},
    {.name = "--fullscreen", .help = "Open the window full screen",
     .modes = kWindows, .apply = flag<&Settings::fullscreen>},
    {.name = "--screenshot", .value = "FILE",
     .help = "Save a PNG of the window after --after seconds of game time, then quit",
     .modes = kWindows, .apply = name<&Settings::screenshotPath>},
    {.name = "--after", .value = "S", .help = "Game seconds before the screenshot (0 to 86400; default 0)",
     .modes = kWindows, .apply = seconds<&Settings::screenshotAfter, 0, true, 86400>,
     .needs = "--screenshot", .needsIn = kWindows},
    {.name = "--msaa", .value = "N",
     .help = "Multisampling of the window: 0 (off), 2, 4, 8 or 16 samples; by default 4 on a "
             "graphics card and off under a software driver",
     .modes = kWindows, .apply = samples},
    {.name = "--show-fps", .help = "Show the frame-time readout from the start (F3 shows and hides it)",
     .modes = kWindows, .apply = flag<&Settings::showFps>},
    {.name = "--frame-log", .value = "FILE",
     .help = "Write every frame's times to FILE, and each part's worst, 99th percentile and mean "
             "frame when the window closes",
     .modes = kWindows, .apply = name<&Settings::frameLogPath>},
    {.name = "--unpaced",
     .help = "Where nothing waits for the display (SDL_VIDEODRIVER=offscreen), run frames as fast as "
             "they come instead of at the display's rate",
     .modes = kWindows, .apply = flag<&Settings::unpaced>},
    {.name = "--headless", .help = "Play without a window: one whole match with the bot at the controls",
     .modes = bit(Mode::Headless) | bit(Mode::HeadlessReplay)},
    {.name = "--autoplay", .help = "Let the bot play the player's animal (headless play always does)",
     .modes = kPlays, .apply = flag<&Settings::autoplay>},
    {.name = "--bot", .value = "NAME",
     .help = "Who plays the player's animal: greedy (the default), cautious, idle, or a player: novice, "
             "casual, expert; simulate and sweep take several, comma-separated, each playing every seed",
     .modes = kPlays | kRuns | bit(Mode::ReplayCheck), .apply = bot,
     .needs = "--autoplay", .needsIn = bit(Mode::Window)},
    {.name = "--stats", .value = "FILE",
     .help = "Write the match statistics there as one JSON document (- for standard output)",
     .modes = bit(Mode::Headless), .apply = name<&Settings::statsFile, readOutput>},
    {.name = "--record", .value = "FILE",
     .help = "Record the match (seed, town, inputs) to a replay file (- for standard output)",
     .modes = kPlays, .apply = name<&Settings::recordPath, readOutput>},
    {.name = "--replay", .value = "FILE",
     .help = "Show a recorded match in the window (with --headless: as replay FILE)",
     .modes = bit(Mode::ShowReplay) | bit(Mode::HeadlessReplay), .apply = name<&Settings::replayFile>},
    {.name = "--matches", .value = "N", .help = "How many matches, seeds S to S+N-1 (1 to 100000; replay --check: default 100)",
     .modes = kRuns | bit(Mode::ReplayCheck), .apply = whole<&Settings::matches, 1, 100000>},
    {.name = "--jobs", .value = "N", .help = "Worker processes (1 to 1024; default one per core)",
     .modes = kRuns | bit(Mode::ReplayCheck), .apply = whole<&Settings::jobs, 1, 1024>},
    {.name = "--check",
     .help = "Record and replay each seed in fresh processes and name the first second and object "
             "where a replay parts from its recording",
     .modes = bit(Mode::ReplayCheck)},
    {.name = "--out", .value = "DIR", .help = "Folder for matches.csv and report.html (default ./simulation)",
     .modes = kReports, .apply = name<&Settings::outDir>},
    {.name = "--force", .help = "Write into an --out folder that holds files simulate did not write",
     .modes = kReports, .apply = flag<&Settings::force>},
    {.name = "--limit", .value = "LIMITS",
     .help = "Thresholds for the verdicts, NAME=VALUE[,NAME=VALUE...]: wins-max, wins-min, reach-min, "
             "reach-min@LEVEL, alive-min "
             "(shares from 0 to 1), death-p50-min (seconds)",
     .modes = kReports, .apply = limits},
    {.name = "--fail-on", .help = "Exit with code 3 when a verdict breaks its --limit",
     .modes = kReports, .apply = flag<&Settings::failOn>},
    {.name = "--scheduler", .value = "ADDRESS",
     .help = "Play the sweep on the Dask cluster whose scheduler is there (tcp://HOST:PORT); its workers "
             "need munchtown at this same path and python3-distributed",
     .modes = bit(Mode::Sweep), .apply = scheduler},
    {.name = "--frame-time", .value = "S", .help = "Seconds per frame (above 0, at most 1; default 1/60)",
     .modes = bit(Mode::Automate), .apply = seconds<&Settings::frameTime, 0, false, 1>},
    {.name = "--scene", .value = "INDEX",
     .help = "Build index of the scene to load first (0 the splash, 1 the game; default 1)",
     .modes = bit(Mode::Automate), .apply = whole<&Settings::scene, 0, 1000>},
    {.name = kVersion, .help = "Print the version and quit", .modes = kEveryMode},
    {.name = kHelp, .help = "Print this help and quit (also -h)", .modes = kEveryMode},
};
// clang-format on

const OptionSpec* optionNamed(std::string_view name) {
  // Matches the whole name; abbreviations are not accepted. The returned pointer refers to the
  // static table and stays valid for the whole run.
  for (const OptionSpec& o : kOptions)
    if (o.name == name) return &o;
  return nullptr;
}

/// "a, b and c"
std::string listOf(const std::vector<std::string_view>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

std::string modesOf(unsigned modes) {
  if (modes == kEveryMode) return "every mode";
  std::vector<std::string_view> names;
  // Walks the name table and not the bits, so the output follows that table's order: kPlays
  // becomes "play and play --headless".
  for (const ModeName& m : kModeNames)
    if (modes & bit(m.mode)) names.push_back(m.name);
  return listOf(names);
}

// --- Reading the words ----------------------------------------------------------------------------

/// One option as given: its value, and whether it stood after the sub-command.
struct Given {
  std::string value;
  // Distinguishes an allowed override from a repetition: "--seed 1 play --seed 2" is accepted,
  // "play --seed 1 --seed 2" is not.
  bool afterCommand = false;
};

/// The words of the command line, sorted into a sub-command, its file and options.
struct Words {
  // A view into argv, which must therefore outlive this object.
  std::string_view command;  ///< empty: none given (play)
  std::string file;          ///< the one file argument (`replay FILE`)
  bool fileGiven = false;
  // The keys view the names in the static table, not argv. Being a map, it is walked in
  // alphabetical order, whatever order the options were typed in.
  std::map<std::string_view, Given> options;  ///< by the option's name in kOptions
  bool given(std::string_view name) const { return options.count(name) != 0; }
};

bool isCommand(std::string_view word) {
  for (const CommandSpec& c : kCommands)
    if (c.name == word) return true;
  return false;
}

/// Files the sub-command takes as a plain word.
bool takesFile(std::string_view command) {
  return command == "replay" || command == "sweep";
}

/// Sorts the words; false with one line in `error` for an unknown option or a stray word.
bool readWords(int argc, const char* const* argv, Words& words, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    // Rewritten to the long form up front, so the rest of the parser knows one spelling.
    if (word == "-h") word = kHelp;
    // A lone "-" or "--" is too short to be an option and falls through to the branches for plain
    // words.
    if (word.size() > 2 && word.substr(0, 2) == "--") {
      // Cuts at the first "=", so a value may contain more of them: "--limit=wins-max=0.5" gives
      // the value "wins-max=0.5". Without one, find returns npos and the whole word is the name.
      std::string_view name = word.substr(0, word.find('='));
      const OptionSpec* option = optionNamed(name);
      if (!option) {
        error =
            "unknown option " + std::string(name.substr(0, 40)) + " (munchtown --help lists every option)";
        return false;
      }
      // Marks the option by whether a sub-command has been seen so far, which is why the words
      // must be read strictly from left to right.
      Given g{{}, !words.command.empty()};
      if (name.size() < word.size()) {
        if (option->value.empty()) {
          error = std::string(name) + " takes no value";
          return false;
        }
        g.value = word.substr(name.size() + 1);
      } else if (!option->value.empty()) {
        if (i + 1 == argc) {
          error = std::string(name) + " needs a value (" + std::string(option->value) + ")";
          return false;
        }
        // Takes the next word whatever it looks like, even one that starts with "--", and advances
        // i so that the loop does not read it again.
        g.value = argv[++i];
      }
      // try_emplace leaves an existing entry alone, so at->second still shows where the earlier
      // one stood and the two positions can be compared.
      auto [at, fresh] = words.options.try_emplace(option->name, g);
      if (!fresh && at->second.afterCommand == g.afterCommand) {
        error = std::string(name) + " is given twice";
        return false;
      }
      // An earlier entry that gets this far stood before the sub-command and the new one after it,
      // as a sub-command once set is never cleared. Overwriting is thus right in both cases.
      at->second = g;  // given after the sub-command, it wins over the same option before it
    } else if (words.command.empty() && isCommand(word)) {
      words.command = word;
    } else if (takesFile(words.command) && !words.fileGiven) {
      // A second plain word finds fileGiven set and is refused below.
      words.file = word;
      words.fileGiven = true;
    } else {
      error = "unexpected argument \"" + std::string(word.substr(0, 40)) + "\"" +
              (words.command.empty() ? " (munchtown --help lists the sub-commands)" : "");
      return false;
    }
  }
  return true;
}

/// The mode the words ask for; false with one line when its own argument is missing.
bool modeOf(const Words& w, Mode& mode, std::string& error) {
  // With a file present this branch is skipped and the mode becomes Replay; checkFits then refuses
  // --check because its row lists ReplayCheck alone.
  if (w.command == "replay" && w.given("--check") && !w.fileGiven) {
    mode = Mode::ReplayCheck;  // with a FILE, --check is refused as doing nothing in replay
  } else if (w.command == "replay") {
    mode = Mode::Replay;
    if (!w.fileGiven) error = "replay needs the recording to play: munchtown replay FILE";
  } else if (w.command == "simulate") {
    mode = Mode::Simulate;
    if (!w.given("--matches")) error = "simulate needs --matches N (how many matches to play)";
  } else if (w.command == "sweep") {
    mode = Mode::Sweep;
    if (!w.fileGiven) error = "sweep needs its grid file: munchtown sweep GRID --out DIR";
  } else if (w.command == "shard") {
    mode = Mode::Shard;
    if (!w.given("--matches")) error = "shard needs --matches N (how many matches to play)";
  } else if (w.command == "automate") {
    mode = Mode::Automate;
  } else if (w.given("--replay")) {
    mode = w.given("--headless") ? Mode::HeadlessReplay : Mode::ShowReplay;
  } else {
    mode = w.given("--headless") ? Mode::Headless : Mode::Window;
  }
  // The branches report a missing argument through error alone, so the caller must pass it in
  // empty.
  return error.empty();
}

/// Every option given does something in the mode, with the options it needs beside it.
bool checkFits(const Words& w, Mode mode, std::string& error) {
  // Goes through the table, so when several options do not fit, the one listed first is reported,
  // not the one typed first.
  for (const OptionSpec& option : kOptions) {
    if (!w.given(option.name)) continue;
    if (!(option.modes & bit(mode))) {
      error = std::string(option.name) + " does nothing in " + std::string(nameOf(mode)) + "; it is for " +
              modesOf(option.modes);
      return false;
    }
    // A requirement can be limited to some modes: --bot needs --autoplay in the window, but not in
    // headless play, where the bot plays anyway.
    if (!option.needs.empty() && (option.needsIn & bit(mode)) && !w.given(option.needs)) {
      error = std::string(option.name) + " works only with " + std::string(option.needs);
      return false;
    }
  }
  return true;
}

/// Standard output carries one file at most; the words of the one that asks for two.
std::string oneStandardOutput(const Words& w) {
  std::vector<std::string_view> asking;
  // Compares the raw text of each option. By the time parse calls this the values have been read,
  // so a "-" given to an option that cannot take it has already been refused.
  for (const auto& [name, given] : w.options)
    if (given.value == kStandardOutput) asking.push_back(name);
  if (asking.size() < 2) return {};
  return listOf(asking) + " all ask for - (standard output), which carries one file at most";
}

/// "  --seed N   Seed of ..." wrapped to the width, with the modes on a line of their own.
void describe(std::ostream& out, const OptionSpec& o) {
  constexpr size_t kIndent = 22, kWidth = 100;
  std::string head = "  " + std::string(o.name) + (o.value.empty() ? "" : " " + std::string(o.value));
  // Pads the head to column 22, with at least one space: "  --scheduler ADDRESS" is 21 characters
  // long and gets exactly one.
  std::string line = head + std::string(head.size() < kIndent ? kIndent - head.size() : 1, ' ');
  std::istringstream words{std::string(o.help)};
  bool first = true;
  for (std::string word; words >> word; first = false) {
    // The extra 1 is the space before the word. The first word on a line is placed without this
    // test, so a word too long for the width is kept whole instead of leaving an empty line.
    if (!first && line.size() + 1 + word.size() > kWidth) {
      out << line << "\n";
      line = std::string(kIndent, ' ');
      // Suppresses the joining space for the word that opens the new line; the loop's own step
      // then clears it again.
      first = true;
    }
    line += (first ? "" : " ") + word;
  }
  out << line << "\n";
  if (o.modes != kEveryMode) out << std::string(kIndent, ' ') << "[" << modesOf(o.modes) << "]\n";
}

}  // namespace

std::string versionLine() {
  return std::string("Munch Town ") + MUNCHTOWN_VERSION;
}

std::string helpText() {
  std::ostringstream out;
  out << versionLine() << ": eat the town, grow, and top the leaderboard.\n\nUsage:\n";
  for (const CommandSpec& c : kCommands) {
    std::string usage = "  munchtown " + std::string(c.name) + " " + std::string(c.usage);
    // Pads the usage to column 46. The sweep line is 44 characters long and gets two spaces; a
    // line of 46 or more would still get one.
    out << usage << std::string(usage.size() < 46 ? 46 - usage.size() : 1, ' ') << c.help << "\n";
  }
  out << "\nOptions may stand before or after the sub-command; given in both places, the one after it\n"
         "wins. An option that does nothing in the chosen mode is refused; [brackets] name its modes.\n\n";
  for (const OptionSpec& o : kOptions) describe(out, o);
  return out.str();
}

Parsed parse(int argc, const char* const* argv, Settings& settings, std::ostream& out, std::ostream& err) {
  // Done before anything can fail, so the original words are available whatever the outcome.
  settings.arguments.assign(argv, argv + argc);
  Words words;
  std::string error;
  if (readWords(argc, argv, words, error)) {
    // Answered before the mode is worked out, so "munchtown replay --help" prints the help instead
    // of asking for a recording. An unknown option or a stray word still takes precedence, as
    // readWords has to succeed first.
    if (words.given(kHelp)) {
      out << helpText();
      return Parsed::Done;
    }
    if (words.given(kVersion)) {
      out << versionLine() << "\n";
      return Parsed::Done;
    }
  }
  // The chain stops at the first failure, so checkFits sees a mode that modeOf has accepted, and
  // no value is stored for a command line that does not fit together.
  if (error.empty() && modeOf(words, settings.mode, error) && checkFits(words, settings.mode, error)) {
    // Must come before the options are applied: with play --replay FILE there is no plain file
    // word, so this stores an empty string that the option then replaces.
    settings.replayFile = words.file;
    if (settings.mode == Mode::Sweep) {
      settings.gridFile = words.file;
      // The plain word of a sweep is its grid, not a recording.
      settings.replayFile.clear();
      // Gives sweep a default folder different from the one simulate uses. It is skipped when
      // --out is present, whose value is stored further down.
      if (!words.given("--out")) settings.outDir = "sweep";
    }
    for (const auto& [name, g] : words.options) settings.given.emplace_back(name);
    for (const OptionSpec& option : kOptions) {
      auto at = words.options.find(option.name);
      // Values are read in table order, and the first failure ends the loop, leaving the fields
      // stored before it in place. An apply function that returns false must also fill error,
      // because that string alone decides between Run and Refused below.
      if (at != words.options.end() && option.apply &&
          !option.apply(settings, at->second.value, option.name, error))
        break;
    }
  }
  if (error.empty()) error = oneStandardOutput(words);
  if (error.empty()) return Parsed::Run;
  err << "munchtown: " << error << "\n";
  return Parsed::Refused;
}

}  // namespace cli

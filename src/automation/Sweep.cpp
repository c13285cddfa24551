/*
 * Turns a grid file into variants of a town, plays their matches and writes a page that compares
 * them. parseGrid applies each variant's fields to a copy of the base town's JSON and parses the
 * result, so a bad value is refused before a match is played. sweep then claims the output folder
 * and passes one RunOutput per variant to playHere or playOnCluster, which call begin, take and
 * finish on them in variant order. Both keep `current` on the variant in progress, so sweep knows
 * which folder to mark when playing stops early.
 */
#include "automation/Sweep.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include "automation/BalanceReport.h"
#include "automation/OutputFolder.h"

using nlohmann::json;

namespace automation {

extern const std::string_view clusterScript;

namespace fs = std::filesystem;

// --- Fields of a town file ----------------------------------------------------------------------

namespace {

std::vector<std::string> stepsOf(const std::string& path) {
  // A trailing slash adds no step, so "a/b/" gives a and b. "/a" and "a//b" do give an empty step,
  // which applyField refuses, and an empty path gives no steps.
  std::vector<std::string> steps;
  std::string step;
  std::istringstream in(path);
  while (std::getline(in, step, '/')) steps.push_back(step);
  return steps;
}

bool isIndex(const std::string& s) {
  // Six digits at most, so std::stoul cannot overflow on a step that passes. Signs fail, leading
  // zeros pass.
  return !s.empty() && s.size() < 7 && s.find_first_not_of("0123456789") == std::string::npos;
}

/// The new value of `target` for a value, a {"times": K} or a {"first": K}.
bool valueFor(json& target, const json& value, const std::string& path, std::string& error) {
  // An object with a second key beside "times" is no scaling: it falls through and is stored as a
  // plain value. The same goes for "first" below.
  if (value.is_object() && value.size() == 1 && value.contains("times")) {
    if (!target.is_number() || !value["times"].is_number()) {
      error = path + ": {\"times\": K} scales a number by a number";
      return false;
    }
    double scaled = target.get<double>() * value["times"].get<double>();
    // A whole number stays whole: 90 times 1.5 gives 135, and 5 times 0.5 gives 2.5, stored as 3
    // because llround rounds halves away from zero.
    target = target.is_number_integer() ? json(std::llround(scaled)) : json(scaled);
    return true;
  }
  if (value.is_object() && value.size() == 1 && value.contains("first")) {
    if (!target.is_array() || !value["first"].is_number_unsigned()) {
      error = path + ": {\"first\": K} keeps the first K entries of a list";
      return false;
    }
    size_t keep = value["first"].get<size_t>();
    // Asking for more than there is fails, so a variant shown as "first 12" does hold 12 entries.
    if (keep > target.size()) {
      error = path + ": the list has " + std::to_string(target.size()) + " entries, fewer than " +
              std::to_string(keep);
      return false;
    }
    target.erase(target.begin() + long(keep), target.end());
    return true;
  }
  target = value;
  return true;
}

bool applyAt(json& node, const std::vector<std::string>& steps, size_t at, const std::string& path,
             const json& value, std::string& error) {
  if (at == steps.size()) return valueFor(node, value, path, error);
  const std::string& step = steps[at];
  if (step == "*") {
    if (!node.is_array() && !node.is_object()) {
      error = path + ": \"*\" stands for every entry of a list or an object";
      return false;
    }
    // Without this check the loop below would run zero times and report success, and the variant
    // would be the base town under another name.
    if (node.empty()) {
      error = path + ": the base town has nothing there";
      return false;
    }
    for (json& child : node)
      if (!applyAt(child, steps, at + 1, path, value, error)) return false;
    return true;
  }
  if (node.is_array()) {
    if (!isIndex(step) || std::stoul(step) >= node.size()) {
      error =
          path + ": " + step + " is not an entry of that list (it has " + std::to_string(node.size()) + ")";
      return false;
    }
    return applyAt(node[std::stoul(step)], steps, at + 1, path, value, error);
  }
  if (node.is_object()) {
    // The last step may name a field the base town leaves at its default.
    if (!node.contains(step) && at + 1 < steps.size()) {
      error = path + ": the base town has no field " + step + " there";
      return false;
    }
    // operator[] adds a missing last field as null. A plain value then fills it, while "times" and
    // "first" are refused, since null is neither a number nor a list.
    return applyAt(node[step], steps, at + 1, path, value, error);
  }
  error = path + ": " + step + " is inside a value that is neither a list nor an object";
  return false;
}

}  // namespace

bool applyField(json& townDoc, const std::string& path, const json& value, std::string& error) {
  const std::vector<std::string> steps = stepsOf(path);
  // Checked before the walk, because applyAt with no steps would replace the whole document by the
  // value.
  if (steps.empty() ||
      std::any_of(steps.begin(), steps.end(), [](const std::string& s) { return s.empty(); })) {
    error = "\"" + path + "\": a field is named by its path, as matchTime or buildings/*/health";
    return false;
  }
  return applyAt(townDoc, steps, 0, path, value, error);
}

// --- The grid -----------------------------------------------------------------------------------

namespace {

constexpr size_t kMostVariants = 1000;

/// A value as a variant's name shows it: 90, first 12, ×1.5, or the JSON for anything longer.
std::string shown(const json& v) {
  if (v.is_object() && v.size() == 1 && v.contains("first")) return "first " + v["first"].dump();
  if (v.is_object() && v.size() == 1 && v.contains("times")) return "x" + v["times"].dump();
  std::string s = v.is_string() ? v.get<std::string>() : v.dump();
  // 37 characters and three dots make 40, the longest text this branch returns.
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

/// A folder name: the variant's number, then its name with anything odd turned into "_".
std::string folderFor(size_t index, const std::string& name) {
  char number[16];
  // The number keeps two folders apart even when their cleaned names are equal. Index 3 with the
  // name buildings/0/health=5 gives 004_buildings_0_health=5; the slashes must go, or the name
  // would mean nested folders.
  std::snprintf(number, sizeof number, "%03zu", index + 1);
  std::string out = std::string(number) + "_";
  for (char c : name.substr(0, 60)) {
    // The cast is needed because isalnum is undefined for negative values, which the bytes of a
    // non-ASCII character can be where char is signed.
    bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '=';
    out += plain ? c : '_';
  }
  return out;
}

// A variant before it is applied to the town. The fields are a list, not a map, because order
// counts: "vary" entries come after those of "set", so for the same path they work on what "set"
// left there.
struct Choice {
  std::string name;
  std::vector<std::pair<std::string, json>> fields;
};

/// The list entries (or one empty one), each crossed with every combination of "vary".
bool choicesOf(const json& grid, std::vector<Choice>& out, std::string& error) {
  std::vector<Choice> listed;
  if (grid.contains("variants")) {
    if (!grid["variants"].is_array() || grid["variants"].empty()) {
      error = "variants: expected a list of {\"name\": ..., \"set\": {FIELD: VALUE}}";
      return false;
    }
    for (const json& v : grid["variants"]) {
      if (!v.is_object() || !v.contains("set") || !v["set"].is_object()) {
        error = "variants: each entry needs \"set\": {FIELD: VALUE, ...}";
        return false;
      }
      Choice c;
      for (const auto& [field, value] : v["set"].items()) c.fields.emplace_back(field, value);
      if (v.contains("name") && v["name"].is_string()) c.name = v["name"].get<std::string>();
      // A given name is kept as it is. One that is not a string leaves c.name empty, and parseGrid
      // falls back to the variant's number unless "vary" adds to the name.
      for (const auto& [field, value] : c.fields)
        if (!v.contains("name")) c.name += (c.name.empty() ? "" : ", ") + field + "=" + shown(value);
      listed.push_back(c);
    }
  } else {
    // One empty choice to start from: crossing with an empty list would give no variants at all.
    listed.push_back({});
  }
  out = listed;
  if (!grid.contains("vary")) return true;
  if (!grid["vary"].is_object() || grid["vary"].empty()) {
    error = "vary: expected {FIELD: [VALUE, ...], ...}";
    return false;
  }
  // Each field multiplies the list by the number of its values: a: [1, 2] and b: [3, 4] give a=1,
  // b=3, then a=1, b=4, then a=2, b=3, then a=2, b=4. Fields come in alphabetical order, since the
  // JSON object sorts its keys, and the last one changes fastest.
  for (const auto& [field, values] : grid["vary"].items()) {
    if (!values.is_array() || values.empty()) {
      error = "vary: " + field + ": expected a list of the values to try";
      return false;
    }
    std::vector<Choice> crossed;
    for (const Choice& c : out)
      for (const json& v : values) {
        Choice next = c;
        next.fields.emplace_back(field, v);
        next.name += (next.name.empty() ? "" : ", ") + field + "=" + shown(v);
        crossed.push_back(next);
        // Tested after every push, so a grid that would make millions of variants stops at entry
        // 1001 instead of filling the memory first.
        if (crossed.size() > kMostVariants) {
          error = "vary: more than " + std::to_string(kMostVariants) + " variants; split the sweep";
          return false;
        }
      }
    out = crossed;
  }
  return true;
}

}  // namespace

std::optional<Grid> parseGrid(const std::string& text, const std::string& gridPath, std::string& error) {
  const std::string label = fs::path(gridPath).filename().string();
  // `why` may be `error` itself, as in refuse(error): the new text is built in full before it is
  // assigned.
  auto refuse = [&](const std::string& why) {
    error = label + ": " + why;
    return std::nullopt;
  };
  // The false turns exceptions off: bad JSON comes back as a discarded value, which the next line
  // tests.
  json grid = json::parse(text, nullptr, false);
  if (grid.is_discarded() || !grid.is_object()) return refuse("not a JSON object");
  for (const auto& field : grid.items()) {
    static const char* const kKeys[] = {"town", "vary", "variants", "matches", "seed", "bots", "limits"};
    const std::string& key = field.key();
    // A misspelt key is refused here; otherwise its setting would quietly stay at the default.
    if (std::none_of(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return key == k; }))
      return refuse(key + ": not a grid field (town, vary, variants, matches, seed, bots, limits)");
  }
  if (!grid.contains("vary") && !grid.contains("variants"))
    return refuse("needs \"vary\", \"variants\" or both");
  Grid g;
  std::string baseText(town::defaultsText());
  if (grid.contains("town")) {
    if (!grid["town"].is_string()) return refuse("town: expected the base town file's name");
    // A relative name is looked up beside the grid file, not in the working directory. An absolute
    // one replaces the folder, by the rule of the path operator.
    fs::path base = fs::path(gridPath).parent_path() / grid["town"].get<std::string>();
    std::ifstream in(base, std::ios::binary);
    if (!in) return refuse("town: cannot read " + base.string());
    std::stringstream s;
    s << in.rdbuf();
    baseText = s.str();
    g.baseLabel = base.filename().string();
  }
  json baseDoc = json::parse(baseText, nullptr, false);
  if (baseDoc.is_discarded()) return refuse("town: " + g.baseLabel + " is not JSON");
  if (grid.contains("matches")) {
    // The type test comes first and turns away -5, 2.5 and "10", so the comparisons see whole
    // numbers from 0 up.
    if (!grid["matches"].is_number_unsigned() || grid["matches"] < 1 || grid["matches"] > 100000)
      return refuse("matches: expected a whole number from 1 to 100000");
    g.matches = grid["matches"].get<int>();
  }
  if (grid.contains("seed")) {
    if (!grid["seed"].is_number_unsigned()) return refuse("seed: expected a whole number");
    g.seed = grid["seed"].get<uint64_t>();
  }
  if (grid.contains("bots")) {
    if (!grid["bots"].is_array() || grid["bots"].empty()) return refuse("bots: expected a list of bot names");
    std::string names;
    // The names are joined with commas for botsNamed. An entry that is not a string goes in as its
    // JSON text, so it is judged as a name too.
    for (const json& b : grid["bots"])
      names += (names.empty() ? "" : ",") + (b.is_string() ? b.get<std::string>() : b.dump());
    std::string why;
    // Cuts the first word off botsNamed's message. In a message without a space, find gives npos,
    // adding 1 wraps to 0 and the whole text stays.
    if (!botsNamed(names, g.bots, why)) return refuse("bots: " + why.substr(why.find(' ') + 1));
  }
  if (grid.contains("limits") && !limitsFromJson(grid["limits"], g.limits, error)) return refuse(error);
  std::vector<Choice> choices;
  if (!choicesOf(grid, choices, error)) return refuse(error);
  for (size_t i = 0; i < choices.size(); ++i) {
    // A fresh copy per variant, so that the changes of one do not carry over into the next.
    json doc = baseDoc;
    for (const auto& [field, value] : choices[i].fields)
      if (!applyField(doc, field, value, error)) return refuse(error);
    Variant v;
    v.name = choices[i].name.empty() ? "variant " + std::to_string(i + 1) : choices[i].name;
    v.folder = folderFor(i, v.name);
    v.text = doc.dump(1) + "\n";
    std::string why;
    // Parses the dumped text rather than `doc`, so what is checked here is the same text that
    // Runs::begin writes to town.json and playOnCluster sends out.
    auto t = town::parse(v.text, v.folder + "/town.json", why);
    if (!t) return refuse("variant \"" + v.name + "\" is not a town the game takes: " + why);
    v.town = *t;
    g.variants.push_back(std::move(v));
  }
  return g;
}

std::optional<Grid> loadGrid(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the grid file";
    return std::nullopt;
  }
  std::stringstream s;
  s << in.rdbuf();
  return parseGrid(s.str(), path, error);
}

// --- Playing the variants -----------------------------------------------------------------------

namespace {

/// Every variant's run, its folder claimed as it starts.
struct Runs {
  // The grid must outlive a Runs and its variants must stay where they are, because each RunOutput
  // keeps a reference to its variant's town. `outputs` and `settings` share the index of
  // grid.variants.
  const Grid& grid;
  const SweepOptions& options;
  std::vector<std::unique_ptr<RunOutput>> outputs;
  std::vector<SimulationOptions> settings;

  Runs(const Grid& g, const SweepOptions& o) : grid(g), options(o) {
    for (const Variant& v : g.variants) {
      SimulationOptions s = o.run;
      s.outDir = (fs::path(o.run.outDir) / v.folder).string();
      s.variant = v.name;
      s.townLabel = v.folder + "/town.json";
      settings.push_back(s);
      outputs.push_back(std::make_unique<RunOutput>(v.town, settings.back()));
    }
  }
  bool begin(size_t v, std::string& error) {
    // The claim comes first, so town.json is not written into a folder that was refused.
    return outputs[v]->begin(error) &&
           writeAtomically(settings[v].outDir, "town.json", grid.variants[v].text, error);
  }
};

/// Plays each variant in turn on this machine's workers.
PlayEnd playHere(Runs& runs, size_t& current, std::string& error) {
  const SimulationOptions& o = runs.options.run;
  const int total = int(runs.grid.variants.size() * o.bots.size()) * o.matches;
  auto progress = o.quiet ? std::function<void(int, int)>() : progressPrinter("matches");
  // playMatches counts from the start of its own variant, so the matches of earlier variants are
  // added. With two bots and 100 matches, match 5 of the third variant shows as 405.
  int before = 0;
  for (current = 0; current < runs.grid.variants.size(); ++current) {
    if (!runs.begin(current, error)) return PlayEnd::Failed;
    RunOutput& run = *runs.outputs[current];
    PlayEnd end = playMatches(
        runs.grid.variants[current].town, tasksOf(runs.settings[current]), o.jobs,
        [&](const MatchOutcome& m) { run.take(m); }, error,
        [&](int done, int) {
          if (progress) progress(before + done, total);
        });
    if (end != PlayEnd::Done) return end;
    before += int(run.rows());
    // Finished before the next variant begins, so its table and report stay in place if a later
    // one fails.
    if (!run.finish(error)) return PlayEnd::Failed;
  }
  return PlayEnd::Done;
}

/// The helper process that talks to the cluster.
struct Helper {
  pid_t pid = -1;
  FILE* in = nullptr;   // its standard input
  FILE* out = nullptr;  // its standard output
  ~Helper() {
    // The pipes close before the wait, so a helper blocked on reading or writing is released. This
    // also runs after a successful sweep, where it collects the ended process.
    if (in) fclose(in);
    if (out) fclose(out);
    // The test matters: kill with the initial -1 would signal every process this user may signal.
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

bool startHelper(const SweepOptions& o, Helper& h, std::string& error) {
  int toHelper[2], fromHelper[2];
  // Close-on-exec keeps the original pipe ends out of the helper, which would otherwise hold the
  // write end of its own input and wait for an end that does not come. The copies dup2 makes do
  // not carry the flag and stay open.
  if (pipe2(toHelper, O_CLOEXEC) != 0 || pipe2(fromHelper, O_CLOEXEC) != 0) {
    error = std::string("cannot start the cluster helper: ") + std::strerror(errno);
    return false;
  }
  std::fflush(nullptr);
  // A string_view need not end in a zero byte, which execlp requires, so the script is copied, and
  // before the fork.
  const std::string script(clusterScript);
  // Debian's python3-distributed belongs to the system's interpreter, which a python3 earlier on
  // the PATH (a virtual environment, a version manager's) may not see; MUNCHTOWN_PYTHON wins.
  const char* chosen = std::getenv("MUNCHTOWN_PYTHON");
  const std::string python = chosen && *chosen                ? chosen
                             : fs::exists("/usr/bin/python3") ? "/usr/bin/python3"
                                                              : "python3";
  pid_t pid = fork();
  if (pid < 0) {
    error = std::string("cannot start the cluster helper: ") + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    // Covers the case where this process is killed and ~Helper does not run: the kernel then sends
    // the helper SIGTERM.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // An ignored signal stays ignored across exec, so the defaults are restored for the helper to
    // be stoppable.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, SIG_DFL);
    dup2(toHelper[0], STDIN_FILENO);
    dup2(fromHelper[1], STDOUT_FILENO);
    execlp(python.c_str(), python.c_str(), "-c", script.c_str(), o.scheduler.c_str(), o.binary.c_str(),
           nullptr);
    // Reached when exec fails. _exit leaves the parent's exit handlers and copied stdio buffers
    // alone; the parent notices the failure as an end of output in readLine.
    _exit(127);
  }
  // With its own copy of the helper's write end still open, this process would not see the end of
  // the output when the helper dies.
  close(toHelper[0]);
  close(fromHelper[1]);
  h.pid = pid;
  h.in = fdopen(toHelper[1], "w");
  h.out = fdopen(fromHelper[0], "r");
  return h.in && h.out;
}

/// Reads one line of the helper's answer; false at its end or on an interrupt.
bool readLine(FILE* f, std::string& line) {
  line.clear();
  for (int c; (c = std::fgetc(f)) != EOF;) {
    if (c == '\n') return true;
    line += char(c);
  }
  // Text without a closing newline counts as the end, so a line cut off half way is not taken for
  // an answer.
  return false;
}

// A stretch of consecutive seeds for one bot on one variant, the unit of work sent to the cluster.
struct Shard {
  size_t variant;
  MatchTask first;
  int matches;
};

/// Plays every variant's shards on the cluster; the answers come back in shard order.
PlayEnd playOnCluster(Runs& runs, size_t& current, std::string& error) {
  const SweepOptions& o = runs.options;
  // 250 matches in shards of 100 become 100, 100 and 50, starting at seed, seed + 100 and seed +
  // 200. The nesting of variant, bot and seed gives rows in the table order of a local run.
  // shardMatches must be above 0, since the loop advances by it.
  std::vector<Shard> shards;
  for (size_t v = 0; v < runs.grid.variants.size(); ++v)
    for (BotKind bot : o.run.bots)
      for (int at = 0; at < o.run.matches; at += o.shardMatches)
        shards.push_back({v, {o.run.seed + uint64_t(at), bot}, std::min(o.shardMatches, o.run.matches - at)});
  Helper helper;
  if (!startHelper(o, helper, error)) return PlayEnd::Failed;
  // A town is sent once, ahead of the shards, which then name it by its index.
  for (size_t v = 0; v < runs.grid.variants.size(); ++v)
    std::fputs((json{{"town", v}, {"text", runs.grid.variants[v].text}}.dump() + "\n").c_str(), helper.in);
  for (size_t i = 0; i < shards.size(); ++i)
    std::fputs((json{{"shard", i},
                     {"town", shards[i].variant},
                     {"seed", shards[i].first.seed},
                     {"matches", shards[i].matches},
                     {"bot", nameOf(shards[i].first.bot)}}
                    .dump() +
                "\n")
                   .c_str(),
               helper.in);
  // Closing tells the helper that no more work follows. The pointer is cleared so that ~Helper
  // does not close the stream a second time.
  std::fclose(helper.in);
  helper.in = nullptr;

  const int total = int(runs.grid.variants.size() * o.run.bots.size()) * o.run.matches;
  auto progress = o.run.quiet ? std::function<void(int, int)>() : progressPrinter("matches");
  int done = 0;
  current = 0;
  // `current` starts at 0, the first shard's variant, so comparing variants alone would not open
  // the first folder.
  bool begun = false;
  std::string line;
  for (size_t i = 0; i < shards.size(); ++i) {
    const Shard& s = shards[i];
    if (!readLine(helper.out, line)) {
      // An interrupt ends the read just as a dead helper does, so it is asked about first;
      // otherwise Ctrl-C would be reported as a failure.
      if (InterruptWatch::interrupted()) return PlayEnd::Interrupted;
      error = "the cluster helper stopped without a word (is python3 installed?)";
      return PlayEnd::Failed;
    }
    if (line.rfind("error ", 0) == 0) {
      error = "the cluster: " + line.substr(6);
      return PlayEnd::Failed;
    }
    // The line must match exactly, as "shard 3 100" for shard 3 of 100 matches. An answer out of
    // order would otherwise put its rows into another variant's table.
    if (line != "shard " + std::to_string(i) + " " + std::to_string(s.matches)) {
      error = "the cluster helper answered \"" + line.substr(0, 80) + "\" for shard " + std::to_string(i);
      return PlayEnd::Failed;
    }
    if (s.variant != current || !begun) {
      // Shards are grouped by variant, so a change of variant means the previous one has its rows
      // and can be finished.
      if (begun && !runs.outputs[current]->finish(error)) return PlayEnd::Failed;
      current = s.variant;
      if (!runs.begin(current, error)) return PlayEnd::Failed;
      begun = true;
    }
    for (int k = 0; k < s.matches; ++k) {
      MatchOutcome m;
      if (!readLine(helper.out, line) || !outcomeFromLine(line, m, error)) {
        if (InterruptWatch::interrupted()) return PlayEnd::Interrupted;
        // readLine leaves `error` alone, so an empty one here means the rows ran out, and a filled
        // one holds what outcomeFromLine objected to.
        error = "the cluster's shard " + std::to_string(i) + ": " + (error.empty() ? "cut short" : error);
        return PlayEnd::Failed;
      }
      runs.outputs[current]->take(m);
      if (progress) progress(++done, total);
    }
  }
  if (begun && !runs.outputs[current]->finish(error)) return PlayEnd::Failed;
  current = runs.grid.variants.size();
  return PlayEnd::Done;
}

}  // namespace

// --- The comparison page ------------------------------------------------------------------------

namespace {

double shareOf(uint64_t part, uint64_t whole) {
  // Zero matches give 0 rather than a division by zero.
  return whole ? double(part) / double(whole) : 0;
}

/// A cell whose background grows with `share`, so a column reads at a glance.
std::string shareCell(double share) {
  // The opacity runs from 0.08 for nothing to 0.58 for a full share; a half gives 0.33.
  return "<td style=\"background:rgba(47,126,216," + fixed(0.08 + 0.5 * share, 2) + ")\">" + percent(share) +
         "</td>";
}

/// One figure of every variant, per bot: the series of a chart whose categories are the variants.
struct Figure {
  std::string title, axis;
  bool share;
  double (*of)(const Tally&);
};

// figureCharts draws one chart per row, so a new figure needs just a row here. The lambdas must
// capture nothing, because `of` is a plain function pointer. With 30 deaths in 100 matches the
// second row gives 0.7.
const Figure kFigures[] = {
    {"Wins", "share of matches", true, [](const Tally& t) { return shareOf(t.wins, t.matches); }},
    {"Lives to the end", "share of matches", true,
     [](const Tally& t) { return 1 - shareOf(t.deathSecond.count(), t.matches); }},
    {"Median points", "points", false, [](const Tally& t) { return t.points.median(); }},
    {"Median final level", "level", false, [](const Tally& t) { return t.finalLevels.median(); }},
};

/// The swept figures side by side, variant by variant, a bar per bot.
std::string figureCharts(const Grid& grid, const std::vector<Tallies>& tallies) {
  if (tallies.empty()) return "";
  std::vector<std::string> variants, bots;
  for (size_t v = 0; v < tallies.size(); ++v) variants.push_back(grid.variants[v].name);
  // The bot names come from the first variant and are matched to the others by position, so the
  // tallies must list the bots in the same order throughout.
  for (const auto& [bot, t] : tallies.front()) bots.push_back(nameOf(bot));
  std::string out;
  for (const Figure& f : kFigures) {
    // Indexed by bot, then variant. A bot without a tally in some variant keeps the 0 set here.
    std::vector<std::vector<double>> series(bots.size(), std::vector<double>(tallies.size(), 0));
    for (size_t v = 0; v < tallies.size(); ++v)
      for (size_t b = 0; b < bots.size() && b < tallies[v].size(); ++b)
        series[b][v] = f.of(tallies[v][b].second);
    out += "<h2>" + escaped(f.title) + "</h2>\n" +
           barChart(f.title + " by variant", variants, series, bots, "variant", f.axis, f.share);
  }
  return out;
}

}  // namespace

std::string sweepHtml(const Grid& grid, const std::vector<Tallies>& tallies,
                      const std::vector<Verdicts>& verdicts, const SimulationOptions& o) {
  // `tallies` and `verdicts` are matched to grid.variants by index, so neither may be longer than
  // it.
  std::ostringstream h;
  h << pageHead("Munch Town sweep: " + grid.baseLabel);
  h << "<h1>Sweep of " << escaped(grid.baseLabel) << ": " << grid.variants.size() << " variants</h1>\n";
  size_t breached = 0;
  std::string list;
  for (size_t v = 0; v < verdicts.size(); ++v)
    for (const Verdict& x : verdicts[v]) {
      breached += x.breached;
      list += std::string("<li class=\"") + (x.breached ? "bad" : "good") + "\">" +
              (x.breached ? "✗ " : "✓ ") + escaped(grid.variants[v].name) + ": " + escaped(x.text) +
              "</li>\n";
    }
  if (!list.empty())
    h << "<p>" << breached << " of the verdicts break their limit.</p>\n<ul class=\"verdicts\">\n"
      << list << "</ul>\n";
  // Seed 1 with 100 matches reads 1–100. The max keeps the last seed from falling below the first
  // when there are no matches.
  h << "<p>Every variant played seeds " << o.seed << "–" << o.seed + uint64_t(std::max(o.matches, 1)) - 1
    << " with each bot, so they differ by their data alone. Made by <code>" << escaped(o.command)
    << "</code></p>\n";
  // Four entries in pointslevel give columns for levels 2 to 5. The first variant sets the width
  // for the whole table; a row whose tally has no such level shows a dash.
  const int top = grid.variants.empty() ? 1 : int(grid.variants.front().town.pointslevel.size()) + 1;
  h << "<table><tr><th>variant</th><th>bot</th><th>wins</th><th>median place</th><th>median points</th>"
       "<th>median level</th><th>lives to the end</th><th>median death</th>";
  for (int l = 2; l <= top; ++l) h << "<th>level " << l << "</th>";
  h << "<th>report</th></tr>\n";
  for (size_t v = 0; v < tallies.size(); ++v)
    for (const auto& [bot, t] : tallies[v]) {
      h << "<tr><td style=\"text-align:left\">" << escaped(grid.variants[v].name) << "</td><td>"
        << nameOf(bot) << "</td>" << shareCell(shareOf(t.wins, t.matches)) << "<td>"
        << fixed(t.places.median(), 1) << "</td><td>" << fixed(t.points.median(), 0) << "</td><td>"
        << fixed(t.finalLevels.median(), 1) << "</td>"
        << shareCell(1 - shareOf(t.deathSecond.count(), t.matches)) << "<td>"
        << (t.deathSecond.count() ? fixed(t.deathSecond.median(), 0) + " s" : "–") << "</td>";
      for (int l = 2; l <= top; ++l)
        h << (l < int(t.reachedAt.size()) ? shareCell(shareOf(t.reachedAt[size_t(l)].count(), t.matches))
                                          : "<td>–</td>");
      h << "<td><a href=\"" << escaped(grid.variants[v].folder) << "/report.html\">report</a></td></tr>\n";
    }
  h << "</table>\n<p class=\"note\">Level columns: share of matches in which the player reached that "
       "level.</p>\n";
  h << figureCharts(grid, tallies);
  h << "</body></html>\n";
  return h.str();
}

// --- The command --------------------------------------------------------------------------------

int sweep(const Grid& grid, const SweepOptions& given, std::ostream& out, std::ostream& err) {
  SweepOptions o = given;
  // hardware_concurrency may return 0 when it cannot tell, hence the floor of one worker.
  if (o.run.jobs <= 0) o.run.jobs = int(std::max(1u, std::thread::hardware_concurrency()));
  // The link leads to the running program itself, whose path the cluster helper gets as its last
  // argument.
  if (o.binary.empty()) o.binary = fs::read_symlink("/proc/self/exe").string();
  std::vector<std::string> ours = {"sweep.html", kRunNote};
  for (const Variant& v : grid.variants) ours.push_back(v.folder);
  std::string error;
  const fs::path dir(o.run.outDir);
  json note = {{"grid", fs::path(o.gridPath).filename().string()},
               {"variants", grid.variants.size()},
               {"matches", o.run.matches},
               {"firstSeed", o.run.seed}};
  // The folder is claimed before the note is written, and both before Runs exists, so a refusal
  // leaves with code 2 and no variant folder touched.
  if (!claimFolder(dir, "sweep", ours, o.run.force, error) ||
      !writeRunNote(dir, "sweep", "running", note, error)) {
    err << error << "\n";
    return 2;
  }
  out << "Sweeping " << grid.variants.size() << " variants of " << grid.baseLabel << ", " << o.run.matches
      << " matches each per bot, "
      << (o.scheduler.empty() ? "on " + std::to_string(o.run.jobs) + " workers"
                              : "on the cluster at " + o.scheduler)
      << ".\n";
  out.flush();
  Runs runs(grid, o);
  size_t current = 0;
  PlayEnd end;
  {
    // The watch lasts as long as the playing, and both ways of playing report an interrupt through
    // `end`, which outlives this block.
    InterruptWatch watch;
    end = o.scheduler.empty() ? playHere(runs, current, error) : playOnCluster(runs, current, error);
  }
  if (end != PlayEnd::Done) {
    // Just the variant in progress is marked. Those before it are finished, those after it have
    // not been begun.
    if (current < runs.outputs.size()) {
      if (end == PlayEnd::Interrupted)
        runs.outputs[current]->interrupted();
      else
        runs.outputs[current]->failed(error);
    }
    note["error"] = end == PlayEnd::Interrupted ? "interrupted" : error;
    // A failure to write the note must not replace the error that stopped the sweep, so its text
    // goes into a string of its own.
    std::string ignored;
    writeRunNote(dir, "sweep", end == PlayEnd::Interrupted ? "interrupted" : "failed", note, ignored);
    err << (end == PlayEnd::Interrupted
                ? "interrupted in variant \"" +
                      grid.variants[std::min(current, grid.variants.size() - 1)].name + "\""
                : error)
        << "\n";
    // 130 is the shell's code for a program ended by SIGINT, 128 + 2; it is returned here for the
    // other watched signals too.
    return end == PlayEnd::Interrupted ? 130 : 1;
  }
  std::vector<Tallies> tallies;
  std::vector<Verdicts> verdicts;
  bool anyBreached = false;
  for (size_t v = 0; v < grid.variants.size(); ++v) {
    tallies.push_back(runs.outputs[v]->tallies());
    verdicts.push_back(runs.outputs[v]->verdicts());
    for (const Verdict& x : verdicts.back()) {
      anyBreached = anyBreached || x.breached;
      out << (x.breached ? "FAIL " : "ok   ") << grid.variants[v].name << ": " << x.text << "\n";
    }
  }
  // The page is written before the note says complete, so a complete sweep has its page.
  if (!writeAtomically(dir, "sweep.html", sweepHtml(grid, tallies, verdicts, o.run), error) ||
      !writeRunNote(dir, "sweep", "complete", note, error)) {
    err << error << "\n";
    return 1;
  }
  for (size_t v = 0; v < grid.variants.size(); ++v)
    for (const auto& [bot, t] : tallies[v])
      out << std::left << std::setw(44) << grid.variants[v].name.substr(0, 43) << " " << std::setw(9)
          << nameOf(bot) << " wins " << std::setw(5) << percent(shareOf(t.wins, t.matches))
          << " median level " << fixed(t.finalLevels.median(), 1) << "\n";
  out << "Wrote " << (dir / "sweep.html").string() << " and a folder per variant.\n";
  // A broken limit changes nothing but the exit code, and that just when failOnVerdict is set: the
  // page and the reports are already written.
  return o.run.failOnVerdict && anyBreached ? 3 : 0;
}

}  // namespace automation

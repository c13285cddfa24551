/*
 * Plays a series of bot matches on one town and turns the outcomes into a CSV table, a plain-text
 * summary and an HTML page with SVG charts. Each match runs in a forked child that samples the
 * points second by second and sends its outcome back through a pipe as one line of JSON. The
 * parent polls the pipes, checks each child's exit status and files the outcome by match index, so
 * the order follows the seeds and not who finishes first. Findings condenses the outcomes into the
 * figures that the summary and the report share. simulate ties the steps together and writes files
 * after every match has succeeded.
 */
#include "automation/Simulation.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <numeric>
#include <sstream>
#include <thread>

#include "automation/Autoplay.h"
#include "automation/StatsReport.h"
#include "creatures/xpAnimal.h"
#include "match/Manager.h"
#include "match/Standings.h"
#include "platform/core/HeadlessRunner.h"
#include "scenes/Game.h"
#include "scenes/TownData.h"

using nlohmann::json;

namespace automation {

namespace {

// Takes the vector by value because it sorts it. An even count gives the mean of the two middle
// values, so {1, 2, 4, 9} gives 3; no values give 0.
template <class T>
double median(std::vector<T> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? double(v[n / 2]) : (double(v[n / 2 - 1]) + double(v[n / 2])) / 2;
}

/// The value below which `share` of the values lie (nearest rank).
template <class T>
double percentile(std::vector<T> v, double share) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // With 10 values and a share of 0.9 the rank is ceil(9) - 1 = 8, the ninth smallest. The clamp
  // keeps a share of 0 from giving index -1.
  size_t i = size_t(std::clamp(std::ceil(share * double(v.size())) - 1, 0.0, double(v.size() - 1)));
  return double(v[i]);
}

// A result longer than 47 characters is cut to fit the buffer.
std::string fixed(double v, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

/// Follows the match second by second: the points for the charts.
struct Timeline {
  // Both members are references, so the outcome and the town must outlive the Timeline.
  MatchOutcome& outcome;
  const town::TownData& town;
  // May be called at any rate: the size of playerPoints is the next second still to be filled, so
  // extra calls within the same second add nothing.
  void sample() {
    Manager* m = Manager::Instance.get();
    // Nothing is recorded before the match clock starts or while the player's animal cannot be
    // found. This is why a series can end before the match does.
    if (!m || !m->_timeStart) return;
    const mt::Object* player = m->_Player.get();
    const xpAnimal* me = player ? player->get<xpAnimal>() : nullptr;
    if (!me) return;
    // `_t` counts down from the match time. With a match time of 180 and `_t` at 177.5, 2.5 s have
    // passed and entries 0, 1 and 2 are due.
    const double elapsed = double(town.matchTime) - double(m->_t);
    // A loop and not an `if`: when one call skips over several seconds, each of them gets an entry
    // with the current points, so the index stays equal to the match second.
    while (double(outcome.playerPoints.size()) <= elapsed) {
      std::vector<int> others;
      // Opponents whose object is gone are left out, so the median covers those still present;
      // with none left it is 0.
      for (const Manager::Scores& s : m->scoreList)
        if (const mt::Object* o = s._animal.get(); o && o != player)
          if (const xpAnimal* x = o->get<xpAnimal>()) others.push_back(x->points);
      outcome.playerPoints.push_back(me->points);
      // The cast drops a half: opponents at 10 and 15 points give 12. Both series grow together
      // and so keep the same length.
      outcome.opponentPoints.push_back(int(median(others)));
    }
  }
};

// --- Reading the statistics documents -----------------------------------------------------------

const json* playerOf(const json& stats) {
  // The returned pointer points into `stats`, so it is valid while that document lives unchanged.
  // It is null when no animal is marked as the player.
  if (!stats.contains("animals")) return nullptr;
  for (const json& a : stats["animals"])
    if (a.value("player", false)) return &a;
  return nullptr;
}

// `stats` must be a JSON object, since `value` throws on other types. An opponent without a level
// counts as level 1.
std::vector<int> opponentLevels(const json& stats) {
  std::vector<int> levels;
  for (const json& a : stats.value("animals", json::array()))
    if (!a.value("player", false)) levels.push_back(a.value("level", 1));
  return levels;
}

/// The match second at which the animal reached `level`, or a negative number.
double reachedAt(const json& animal, int level) {
  const json times = animal.value("levelTimes", json::array());
  size_t i = size_t(level - 1);  // entry 0 is level 1, at 0 s
  // Level 3 reads entry 2. A list that is too short and an entry that is not a number (null, for
  // instance) both mean the level was not reached.
  return i < times.size() && times[i].is_number() ? times[i].get<double>() : -1;
}

// The points table has one threshold for each level from 2 up, as level 1 needs none: four
// thresholds make five levels.
int levelCount(const town::TownData& t) {
  return int(t.pointslevel.size()) + 1;
}

/// A number for the table, or an empty cell when the statistics do not say.
std::string cell(const json& j, const char* key) {
  if (!j.contains(key) || !j[key].is_number()) return "";
  // Whole numbers are printed as they are and others with two decimals: 7 gives "7", 7.5 gives
  // "7.50".
  return j[key].is_number_integer() ? std::to_string(j[key].get<long long>())
                                    : fixed(j[key].get<double>(), 2);
}

}  // namespace

MatchOutcome playSimulatedMatch(const town::TownData& town, uint64_t seed, BotKind bot) {
  MatchOutcome outcome;
  outcome.seed = seed;
  mt::HeadlessRunner runner(seed);
  mt::Runtime& rt = runner.runtime();
  // The in-memory store goes in before the game is installed and the scene loaded, so that both
  // already run with it.
  rt.setPrefs(std::make_unique<mt::MemoryPreferenceStore>());
  game::install(rt, town);
  rt.scenes().loadNow(rt.scene(), game::kGameScene);
  // The timeline writes straight into `outcome`, so the point series are complete once
  // playToTheEnd returns.
  Timeline timeline{outcome, town};
  playToTheEnd(rt, runner.frameTime(), town.matchTime + 120, bot, [&] { timeline.sample(); });
  outcome.stats = statsReport(seed);
  return outcome;
}

// --- Workers ------------------------------------------------------------------------------------

namespace {

// Every inner pair starts with a string, which makes the library build an object and not an array.
// The keys must match those in outcomeFromJson, which reads them in the parent process.
json outcomeToJson(const MatchOutcome& o) {
  return {{"seed", o.seed},
          {"stats", o.stats},
          {"playerPoints", o.playerPoints},
          {"opponentPoints", o.opponentPoints}};
}

// `at` throws when a key is missing, so a field added here must also be written by outcomeToJson.
MatchOutcome outcomeFromJson(const json& j) {
  MatchOutcome o;
  o.seed = j.at("seed").get<uint64_t>();
  o.stats = j.at("stats");
  o.playerPoints = j.at("playerPoints").get<std::vector<int>>();
  o.opponentPoints = j.at("opponentPoints").get<std::vector<int>>();
  return o;
}

/// A child process playing one match and writing its outcome into a pipe.
struct Worker {
  // Worker has no destructor that cleans up: whoever holds it must close `fd` and wait for `pid`,
  // as playMatches does. `fd` is the parent's non-blocking read end, and `index` gives both the
  // seed offset and the slot in the outcomes.
  pid_t pid = -1;
  int fd = -1;
  size_t index = 0;
  std::string received;
};

// Returns in the parent alone; the child leaves through `_exit` inside this function. `w` is
// filled in on success, and `error` is set on failure.
bool startWorker(const town::TownData& town, const SimulationOptions& o, size_t index, Worker& w,
                 std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = std::string("cannot start a worker: ") + std::strerror(errno);
    return false;
  }
  // fork copies output that is still buffered, and a later flush in the child would print the
  // parent's text a second time.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // The child starts with a copy of the parent's memory, so the loaded town is at hand without
  // being passed on or read again.
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    error = std::string("cannot start a worker: ") + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    std::string line;
    int code = 0;
    try {
      // The seed depends on the match index and not on which worker slot is free, so the number of
      // jobs does not change which seeds are played.
      line = outcomeToJson(playSimulatedMatch(town, o.seed + index, o.bot)).dump() + "\n";
    } catch (const std::exception& e) {
      // A failure travels the same way as an outcome: an object with the key "failed", plus a
      // non-zero exit code. playMatches looks at both.
      line = json{{"failed", e.what()}}.dump() + "\n";
      code = 3;
    }
    // write may take just part of a long line, because a pipe holds a limited amount, so the loop
    // goes on from `at`. An interrupted call is repeated; other errors end the child with code 4,
    // which the parent counts as a failed match.
    for (size_t at = 0; at < line.size();) {
      ssize_t n = write(fds[1], line.data() + at, line.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) _exit(4);
      at += size_t(n);
    }
    _exit(code);  // nothing of the parent's (buffers, exit handlers) runs twice
  }
  // The parent must drop its copy of the write end, or read would not report the end of the pipe
  // when the child exits. Doing it before the next fork also keeps later children from inheriting
  // it.
  close(fds[1]);
  // Non-blocking, so that drain can empty this pipe and return, instead of hanging on one worker
  // while others have data waiting.
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  w = Worker{pid, fds[0], index, {}};
  return true;
}

/// Reads what the worker has written; true once it is done (its pipe closed).
bool drain(Worker& w) {
  // Reads until the pipe is empty for now (false) or finished (true). A read error also counts as
  // finished; the JSON check in playMatches then catches an outcome that was cut short.
  char buf[65536];
  for (;;) {
    ssize_t n = read(w.fd, buf, sizeof buf);
    if (n > 0) {
      w.received.append(buf, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    return true;
  }
}

}  // namespace

// Keeps up to `jobs` children running and starts a new one whenever one ends. After a failure it
// starts no more, but still drains and reaps those that are running, and their outcomes are
// dropped.
bool playMatches(const town::TownData& town, const SimulationOptions& o, std::vector<MatchOutcome>& outcomes,
                 std::string& error, const std::function<void(int done, int total)>& progress) {
  const size_t total = size_t(std::max(o.matches, 0));
  // Zero or negative jobs mean a single worker here; simulate replaces them with the core count
  // before it calls.
  const size_t jobs = size_t(std::max(o.jobs, 1));
  // All slots exist from the start, so a match that ends early can be stored at its own index.
  outcomes.assign(total, {});
  std::vector<Worker> running;
  size_t next = 0, done = 0;
  bool failed = false;
  while ((next < total && !failed) || !running.empty()) {
    while (!failed && next < total && running.size() < jobs) {
      Worker w;
      if (!startWorker(town, o, next, w, error)) {
        failed = true;
        break;
      }
      running.push_back(std::move(w));
      ++next;
    }
    // Reached when a worker could not be started and no other is left. Polling an empty list
    // without a timeout would wait forever.
    if (running.empty()) break;
    std::vector<pollfd> fds;
    // Built in the order of `running`, so `fds[i]` belongs to `running[i]`; the loop below relies
    // on it.
    for (const Worker& w : running) fds.push_back({w.fd, POLLIN, 0});
    // An interrupted poll is no failure: `revents` is still 0 everywhere, so the pass below does
    // nothing and the outer loop polls again.
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
      error = std::string("waiting for the workers: ") + std::strerror(errno);
      failed = true;
    }
    // Goes backwards because finished workers are erased on the way: an erase shifts just the
    // entries already visited, so the remaining indexes still match `fds`.
    for (size_t i = running.size(); i-- > 0;) {
      // POLLHUP matters as much as POLLIN: a child that dies without writing anything shows up
      // through its closed pipe.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Worker& w = running[i];
      if (!drain(w)) continue;
      close(w.fd);
      int status = 0;
      // The child's pipe has closed, so it is exiting and the wait is short. Waiting also removes
      // the zombie process.
      while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
      }
      const uint64_t seed = o.seed + w.index;
      // With exceptions switched off, broken text gives a discarded value. A worker that died
      // halfway through its line is then handled below like other failures.
      json j = json::parse(w.received, nullptr, false);
      // A match counts when the child exited normally with code 0 and sent valid JSON without
      // "failed". The test of `failed` keeps the first error message from being overwritten by
      // later ones.
      if (!failed &&
          (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || j.is_discarded() || j.contains("failed"))) {
        error = "the match with seed " + std::to_string(seed) + " failed" +
                (WIFSIGNALED(status) ? " (signal " + std::to_string(WTERMSIG(status)) + ")"
                 : j.is_object() && j.contains("failed") ? ": " + j["failed"].get<std::string>()
                                                         : "") +
                "; play it alone with play --headless --autoplay --seed " + std::to_string(seed);
        failed = true;
      } else if (!failed) {
        outcomes[w.index] = outcomeFromJson(j);
        // Counts successes in order of finishing, so `progress` sees 1, 2, 3 and so on, whatever
        // the seeds are.
        ++done;
        if (progress) progress(int(done), int(total));
      }
      running.erase(running.begin() + long(i));
    }
  }
  return !failed;
}

// --- The table of matches -----------------------------------------------------------------------

std::string matchesCsv(const std::vector<MatchOutcome>& outcomes, const town::TownData& town) {
  std::ostringstream out;
  out << "seed,place,points,level";
  // The header and the rows loop over the same levels and must stay in step: with four thresholds
  // the columns run from level2_s to level5_s.
  for (int level = 2; level <= levelCount(town); ++level) out << ",level" << level << "_s";
  out << ",eaten_villagers,eaten_pickups,eaten_buildings,eaten_animals,stalled_s"
         ",opponents,opponent_level_min,opponent_level_median,opponent_level_max,villagers_alive\n";
  for (const MatchOutcome& m : outcomes) {
    const json none = json::object();
    const json* p = playerOf(m.stats);
    // Without a player entry the row falls back to an empty object, so its cells stay blank and
    // the columns do not shift.
    const json& me = p ? *p : none;
    out << m.seed << "," << cell(me, "place") << "," << cell(me, "points") << "," << cell(me, "level");
    for (int level = 2; level <= levelCount(town); ++level) {
      double at = reachedAt(me, level);
      // A level that was not reached leaves an empty cell, which keeps it apart from a time of 0.
      out << "," << (at >= 0 ? fixed(at, 2) : "");
    }
    const json eaten = me.value("eaten", json::object());
    for (const char* kind : {"villagers", "pickups", "buildings", "animals"}) out << "," << cell(eaten, kind);
    out << "," << cell(me, "stalledSeconds");
    std::vector<int> levels = opponentLevels(m.stats);
    out << "," << levels.size();
    // With no opponents the three commas stand for empty minimum, median and maximum cells, so the
    // last column stays in place.
    if (levels.empty())
      out << ",,,";
    else
      out << "," << *std::min_element(levels.begin(), levels.end()) << "," << fixed(median(levels), 1) << ","
          << *std::max_element(levels.begin(), levels.end());
    out << "," << cell(m.stats, "villagersAlive") << "\n";
  }
  return out.str();
}

// --- The summary --------------------------------------------------------------------------------

namespace {

/// What the matches say, level by level and overall; shared by the summary and the report.
struct Findings {
  int matches = 0;
  // The first three hold one entry per match that has a player entry; opponentFinalLevels pools
  // the opponents of all matches.
  std::vector<int> places, points, levels, opponentFinalLevels;
  double wins = 0;  // share of first places
  struct Level {
    int level = 0, threshold = 0;  // the points that reach it
    double playerShare = 0;        // of matches in which the player reached it
    // Stays at -1 when no match reached the level; the tables then show a dash.
    double medianSeconds = -1;     // of those matches
    double opponentShare = 0;      // of opponents that ended at it or above
  };
  std::vector<Level> byLevel;
  std::vector<double> stalled;

  Findings(const std::vector<MatchOutcome>& outcomes, const town::TownData& town) {
    matches = int(outcomes.size());
    const int top = levelCount(town);
    // Indexed by level itself, so slots 0 and 1 stay empty. Each other slot collects the times
    // from the matches that reached that level.
    std::vector<std::vector<double>> reach(size_t(top) + 1);
    for (const MatchOutcome& m : outcomes) {
      if (const json* p = playerOf(m.stats)) {
        // Places count from 1, so the default 0 for a missing place is neither a win nor a bar in
        // the report.
        places.push_back(p->value("place", 0));
        points.push_back(p->value("points", 0));
        levels.push_back(p->value("level", 1));
        // Collected just where the statistics have it. summaryTable leaves its row out when
        // nothing was collected.
        if (p->contains("stalledSeconds")) stalled.push_back((*p)["stalledSeconds"].get<double>());
        for (int l = 2; l <= top; ++l)
          if (double at = reachedAt(*p, l); at >= 0) reach[size_t(l)].push_back(at);
      }
      for (int l : opponentLevels(m.stats)) opponentFinalLevels.push_back(l);
    }
    wins = matches ? double(std::count(places.begin(), places.end(), 1)) / matches : 0;
    for (int l = 2; l <= top; ++l) {
      Level row;
      row.level = l;
      // The first threshold belongs to level 2, hence the offset of 2.
      row.threshold = town.pointslevel[size_t(l - 2)];
      row.playerShare = matches ? double(reach[size_t(l)].size()) / matches : 0;
      // Covers just the matches that reached the level, so read it beside playerShare: if 3 of 100
      // matches get there, the share is 3% and the median comes from those 3.
      row.medianSeconds = reach[size_t(l)].empty() ? -1 : median(reach[size_t(l)]);
      long atOrAbove = std::count_if(opponentFinalLevels.begin(), opponentFinalLevels.end(),
                                     [l](int x) { return x >= l; });
      // Taken over all opponents together, not averaged per match: final levels 1, 2, 3 and 3 give
      // level 3 a share of 0.5.
      row.opponentShare =
          opponentFinalLevels.empty() ? 0 : double(atOrAbove) / double(opponentFinalLevels.size());
      byLevel.push_back(row);
    }
  }
};

std::string percent(double share) {
  return fixed(share * 100, 0) + "%";
}

}  // namespace

std::string summaryTable(const std::vector<MatchOutcome>& outcomes, const town::TownData& town) {
  Findings f(outcomes, town);
  std::ostringstream out;
  char line[160];
  out << f.matches << " matches\n";
  // The column widths here must match those in `row` below, or the headings no longer stand over
  // their figures.
  std::snprintf(line, sizeof line, "%-26s %8s %8s %8s %8s\n", "", "median", "p10", "p90", "mean");
  out << line;
  auto row = [&](const char* name, const std::vector<int>& v) {
    double mean = v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
    std::snprintf(line, sizeof line, "%-26s %8.1f %8.0f %8.0f %8.1f\n", name, median(v), percentile(v, 0.1),
                  percentile(v, 0.9), mean);
    out << line;
  };
  row("player's place", f.places);
  row("player's points", f.points);
  row("player's final level", f.levels);
  row("opponents' final level", f.opponentFinalLevels);
  if (!f.stalled.empty()) {
    // `row` takes whole numbers, so the seconds are rounded to the nearest one, with halves going
    // away from zero: 2.5 becomes 3.
    std::vector<int> whole;
    for (double s : f.stalled) whole.push_back(int(std::lround(s)));
    row("player's stalled seconds", whole);
  }
  out << "player wins " << percent(f.wins) << " of the matches\n\n";
  std::snprintf(line, sizeof line, "%5s %7s %16s %14s %18s\n", "level", "points", "player reaches",
                "median time", "opponents end at+");
  out << line;
  for (const Findings::Level& l : f.byLevel) {
    // The temporary strings behind `c_str()` live until the call ends. The plain "-" for a missing
    // time keeps the columns straight, as the width in `%14s` counts bytes.
    std::snprintf(line, sizeof line, "%5d %7d %16s %14s %18s\n", l.level, l.threshold,
                  percent(l.playerShare).c_str(),
                  l.medianSeconds >= 0 ? (fixed(l.medianSeconds, 1) + " s").c_str() : "-",
                  percent(l.opponentShare).c_str());
    out << line;
  }
  return out.str();
}

// --- The report ---------------------------------------------------------------------------------

namespace {

// Serves element text and attribute values in double quotes. A single quote passes unchanged, so
// attributes filled from here must not be written in single quotes. UTF-8 text stays whole, since
// its multi-byte characters contain none of the replaced bytes.
std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

/// A chart's frame: plot area in SVG pixels and the value ranges it shows.
struct Plot {
  // Set the size, margins and ranges before calling a method, as each one computes from the
  // current values. A maximum must differ from its minimum, because x and y divide by the
  // difference.
  double width = 640, height = 300, left = 56, right = 16, top = 16, bottom = 44;
  double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
  // Maps xMin to the left margin and xMax to the right one: with the defaults, 0.5 lands at 56 +
  // 0.5 * 568 = 340.
  double x(double v) const { return left + (v - xMin) / (xMax - xMin) * (width - left - right); }
  // SVG counts y downwards, so the value is subtracted from the bottom edge: with the defaults,
  // yMin is drawn at 256 and yMax at 16.
  double y(double v) const { return height - bottom - (v - yMin) / (yMax - yMin) * (height - top - bottom); }
  // Leaves the svg element open; the chart functions append the closing tag themselves.
  std::string open(const std::string& label) const {
    return "<svg viewBox=\"0 0 " + fixed(width, 0) + " " + fixed(height, 0) +
           "\" role=\"img\" aria-label=\"" + escaped(label) + "\">\n";
  }
  /// Axis lines, `yTicks` value lines with labels, and the two axis titles.
  std::string axes(const std::string& xTitle, const std::string& yTitle, int yTicks, bool yPercent) const {
    std::ostringstream s;
    // Both ends are included, so `yTicks` steps draw one line more: 4 steps up to 100% give 0, 25,
    // 50, 75 and 100%. `yTicks` must be above 0, as it is a divisor.
    for (int i = 0; i <= yTicks; ++i) {
      double v = yMin + (yMax - yMin) * i / yTicks;
      s << "<line class=\"grid\" x1=\"" << fixed(left, 1) << "\" x2=\"" << fixed(width - right, 1)
        << "\" y1=\"" << fixed(y(v), 1) << "\" y2=\"" << fixed(y(v), 1) << "\"/>"
        << "<text class=\"tick\" x=\"" << fixed(left - 6, 1) << "\" y=\"" << fixed(y(v) + 4, 1)
        << "\" text-anchor=\"end\">" << (yPercent ? percent(v) : fixed(v, 0)) << "</text>\n";
    }
    s << "<text class=\"title\" x=\"" << fixed((left + width - right) / 2, 1) << "\" y=\""
      << fixed(height - 6, 1) << "\" text-anchor=\"middle\">" << escaped(xTitle) << "</text>\n";
    s << "<text class=\"title\" transform=\"translate(14," << fixed((top + height - bottom) / 2, 1)
      << ") rotate(-90)\" text-anchor=\"middle\">" << escaped(yTitle) << "</text>\n";
    return s.str();
  }
};

/// Bars of shares per category (one series, or two side by side).
std::string barChart(const std::string& label, const std::vector<std::string>& categories,
                     const std::vector<std::vector<double>>& series, const std::vector<std::string>& names,
                     const std::string& xTitle) {
  // Each series needs one value per category and one entry in `names`, and there must be at least
  // one series.
  Plot p;
  p.xMin = 0;
  p.xMax = double(categories.size());
  double top = 0.05;
  for (const auto& s : series)
    for (double v : s) top = std::max(top, v);
  // Rounds the axis up to a tenth with some headroom, at most 100%: a top of 0.32 gives 0.4 and
  // 0.36 gives 0.5. Starting `top` at 0.05 gives an axis of 10% even when all the shares are 0.
  p.yMax = std::min(1.0, std::ceil(top * 10 + 0.5) / 10);
  std::ostringstream s;
  s << p.open(label) << p.axes(xTitle, "share", 4, true);
  // The bars of a category share 80% of its slot, which leaves 10% free on either side; two series
  // get 40% each.
  const double slot = p.x(1) - p.x(0), barWidth = slot * 0.8 / double(series.size());
  for (size_t k = 0; k < series.size(); ++k)
    for (size_t i = 0; i < categories.size(); ++i) {
      double v = series[k][i];
      double x0 = p.x(double(i)) + slot * 0.1 + barWidth * double(k);
      // An SVG rectangle grows downwards from its y, so it starts at the value and reaches down to
      // the zero line. The nested title is shown by browsers as a tooltip.
      s << "<rect class=\"s" << k << "\" x=\"" << fixed(x0, 1) << "\" y=\"" << fixed(p.y(v), 1)
        << "\" width=\"" << fixed(barWidth, 1) << "\" height=\"" << fixed(p.y(0) - p.y(v), 1) << "\"><title>"
        << escaped(names[k]) << ", " << escaped(categories[i]) << ": " << percent(v) << "</title></rect>\n";
    }
  for (size_t i = 0; i < categories.size(); ++i)
    s << "<text class=\"tick\" x=\"" << fixed(p.x(double(i) + 0.5), 1) << "\" y=\"" << fixed(p.y(0) + 16, 1)
      << "\" text-anchor=\"middle\">" << escaped(categories[i]) << "</text>\n";
  if (series.size() > 1)
    for (size_t k = 0; k < names.size(); ++k)
      s << "<rect class=\"s" << k << "\" x=\"" << fixed(p.width - 150, 1) << "\" y=\""
        << fixed(p.top + 18.0 * double(k), 1) << "\" width=\"12\" height=\"12\"/><text class=\"tick\" x=\""
        << fixed(p.width - 132, 1) << "\" y=\"" << fixed(p.top + 10 + 18.0 * double(k), 1) << "\">"
        << escaped(names[k]) << "</text>\n";
  s << "</svg>\n";
  return s.str();
}

/// The player's points over match time: the median, a band from the 10th to the 90th
/// percentile, the opponents' median, and the points-per-level thresholds across.
std::string pointsChart(const std::vector<MatchOutcome>& outcomes, const town::TownData& town) {
  // The longest record sets the length of all four curves, which the band and the paths below
  // index by second.
  size_t seconds = 0;
  for (const MatchOutcome& m : outcomes) seconds = std::max(seconds, m.playerPoints.size());
  std::vector<double> low, mid, high, others;
  for (size_t t = 0; t < seconds; ++t) {
    std::vector<int> at, theirs;
    for (const MatchOutcome& m : outcomes) {
      // A match whose record stops early (the player eaten) holds its last points.
      if (!m.playerPoints.empty()) at.push_back(m.playerPoints[std::min(t, m.playerPoints.size() - 1)]);
      // Opponents' records are extended in the same way as the player's, and empty ones are
      // skipped so that they do not pull the median to 0.
      if (!m.opponentPoints.empty())
        theirs.push_back(m.opponentPoints[std::min(t, m.opponentPoints.size() - 1)]);
    }
    low.push_back(percentile(at, 0.1));
    mid.push_back(median(at));
    high.push_back(percentile(at, 0.9));
    others.push_back(median(theirs));
  }
  Plot p;
  p.height = 360;
  // Wider than the default to make room for the level labels to the right of the plot.
  p.right = 90;
  p.xMax = std::max(1.0, double(town.matchTime));
  // A floor of 10 keeps the value range above zero when nobody scored.
  double peak = 10;
  for (double v : high) peak = std::max(peak, v);
  // Show the thresholds up to the first one above everything the matches reached.
  double shownTop = peak;
  // Relies on ascending thresholds. With 50, 150 and 400 and a peak of 180, 400 is chosen, and
  // yMax becomes 420 rounded up to the next 50, which is 450. If none is above the peak, the peak
  // itself sets the range.
  for (int threshold : town.pointslevel)
    if (threshold > peak) {
      shownTop = threshold;
      break;
    }
  p.yMax = std::ceil(shownTop * 1.05 / 50) * 50;
  std::ostringstream s;
  s << p.open("the player's points over match time") << p.axes("match seconds", "points", 5, false);
  for (int t = 0; t <= int(p.xMax); t += 20)
    s << "<text class=\"tick\" x=\"" << fixed(p.x(t), 1) << "\" y=\"" << fixed(p.y(0) + 16, 1)
      << "\" text-anchor=\"middle\">" << t << "</text>\n";
  for (size_t k = 0; k < town.pointslevel.size(); ++k) {
    double v = town.pointslevel[k];
    if (v > p.yMax) break;
    s << "<line class=\"threshold\" x1=\"" << fixed(p.x(0), 1) << "\" x2=\"" << fixed(p.x(p.xMax), 1)
      << "\" y1=\"" << fixed(p.y(v), 1) << "\" y2=\"" << fixed(p.y(v), 1) << "\"/><text class=\"tick\" x=\""
      << fixed(p.x(p.xMax) + 6, 1) << "\" y=\"" << fixed(p.y(v) + 4, 1) << "\">level " << k + 2 << " ("
      << int(v) << ")</text>\n";
  }
  // Builds the path data: "M" moves to the first point and " L" draws a line to each further one.
  auto path = [&](const std::vector<double>& v) {
    std::string d;
    for (size_t t = 0; t < v.size(); ++t)
      d += (t ? " L" : "M") + fixed(p.x(double(t)), 1) + "," + fixed(p.y(v[t]), 1);
    return d;
  };
  if (seconds) {
    // The band is one closed outline: along the 90th percentile from left to right, then back
    // along the 10th from right to left. Appending the lower curve forwards would make the shape
    // cross itself.
    std::string band = path(high);
    for (size_t t = seconds; t-- > 0;) band += " L" + fixed(p.x(double(t)), 1) + "," + fixed(p.y(low[t]), 1);
    // Later elements are painted over earlier ones, so the band lies underneath and the player's
    // median on top.
    s << "<path class=\"band\" d=\"" << band << " Z\"/>\n";
    s << "<path class=\"line s1\" d=\"" << path(others) << "\"/>\n";
    s << "<path class=\"line s0\" d=\"" << path(mid) << "\"/>\n";
  }
  s << "<rect class=\"s0\" x=\"" << fixed(p.left + 10, 1) << "\" y=\"" << fixed(p.top + 4, 1)
    << "\" width=\"12\" height=\"12\"/><text class=\"tick\" x=\"" << fixed(p.left + 28, 1) << "\" y=\""
    << fixed(p.top + 14, 1) << "\">player: median, band 10–90%</text>\n";
  s << "<rect class=\"s1\" x=\"" << fixed(p.left + 10, 1) << "\" y=\"" << fixed(p.top + 22, 1)
    << "\" width=\"12\" height=\"12\"/><text class=\"tick\" x=\"" << fixed(p.left + 28, 1) << "\" y=\""
    << fixed(p.top + 32, 1) << "\">opponents: median</text>\n";
  s << "</svg>\n";
  return s.str();
}

}  // namespace

std::string reportHtml(const std::vector<MatchOutcome>& outcomes, const town::TownData& town,
                       const SimulationOptions& o) {
  Findings f(outcomes, town);
  std::ostringstream h;
  // The order of the style rules matters: `.line` follows `.s0` and `.s1` with equal weight, so
  // its `fill:none` wins and the curves stay unfilled while bars and legend boxes keep their
  // colour.
  h << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>Munch Town balance: "
    << escaped(o.townLabel) << "</title>\n<style>\n"
    << "body{font:15px/1.45 system-ui,sans-serif;max-width:760px;margin:24px auto;padding:0 "
       "16px;color:#222}\n"
    << "h1{font-size:22px}h2{font-size:17px;margin-top:28px}code{background:#f3f3f3;padding:1px 4px}\n"
    << "table{border-collapse:collapse}td,th{padding:3px 10px;text-align:right;border-bottom:1px solid "
       "#ddd}\n"
    << "svg{width:100%;height:auto;background:#fcfcfc;border:1px solid #e4e4e4}\n"
    << ".grid{stroke:#e6e6e6}.tick{font-size:11px;fill:#555}.title{font-size:12px;fill:#333}\n"
    << ".s0{fill:#2f7ed8}.s1{fill:#f28f43}.line{fill:none;stroke-width:2}.line.s0{stroke:#2f7ed8}"
    << ".line.s1{stroke:#f28f43}\n.band{fill:#2f7ed8;opacity:.18}.threshold{stroke:#999;stroke-dasharray:4 "
       "3}\n"
    << "</style></head><body>\n";
  h << "<h1>Balance report: " << escaped(o.townLabel) << "</h1>\n";
  // The last seed is the first plus the matches less one, so 100 matches from seed 1 show 1–100.
  // Taking at least 1 match makes an empty run show its first seed twice.
  h << "<p>Town <code>" << escaped(o.townLabel) << "</code>, digest <code>" << escaped(town.digest)
    << "</code>; " << f.matches << " matches, seeds " << o.seed << "–"
    << o.seed + uint64_t(std::max(f.matches, 1)) - 1 << ", the " << nameOf(o.bot)
    << " bot at the player's controls, match time " << fixed(town.matchTime, 0) << " s.<br>Made by <code>"
    << escaped(o.command) << "</code></p>\n";

  h << "<h2>Where the player finishes</h2>\n";
  int places = 1;
  // The chart runs to the worst place that occurred, with empty bars for the places in between.
  for (int p : f.places) places = std::max(places, p);
  std::vector<std::string> placeNames;
  std::vector<double> placeShares;
  for (int p = 1; p <= places; ++p) {
    placeNames.push_back(std::to_string(p));
    placeShares.push_back(f.matches ? double(std::count(f.places.begin(), f.places.end(), p)) / f.matches
                                    : 0);
  }
  h << barChart("the player's finishing places", placeNames, {placeShares}, {"player"}, "place");
  h << "<p>The player wins " << percent(f.wins) << " of the matches; median place "
    << fixed(median(f.places), 1) << ".</p>\n";

  h << "<h2>Final levels</h2>\n";
  const int top = levelCount(town);
  std::vector<std::string> levelNames;
  std::vector<double> mine, theirs;
  // Starts at level 1, unlike the table further down, because a match can end there without a
  // threshold being reached. These are shares that ended exactly at a level, so each series adds
  // up to 100% when it has data.
  for (int l = 1; l <= top; ++l) {
    levelNames.push_back(std::to_string(l));
    mine.push_back(f.levels.empty()
                       ? 0
                       : double(std::count(f.levels.begin(), f.levels.end(), l)) / double(f.levels.size()));
    theirs.push_back(f.opponentFinalLevels.empty()
                         ? 0
                         : double(std::count(f.opponentFinalLevels.begin(), f.opponentFinalLevels.end(), l)) /
                               double(f.opponentFinalLevels.size()));
  }
  h << barChart("final levels of the player and of the opponents", levelNames, {mine, theirs},
                {"player", "opponents"}, "final level");

  h << "<h2>Points over match time</h2>\n" << pointsChart(outcomes, town);

  h << "<h2>The points table, level by level</h2>\n<table><tr><th>level</th><th>points</th><th>player "
       "reaches</th><th>median time</th><th>opponents end at or above</th></tr>\n";
  for (const Findings::Level& l : f.byLevel)
    h << "<tr><td>" << l.level << "</td><td>" << l.threshold << "</td><td>" << percent(l.playerShare)
      << "</td><td>" << (l.medianSeconds >= 0 ? fixed(l.medianSeconds, 1) + " s" : "–") << "</td><td>"
      << percent(l.opponentShare) << "</td></tr>\n";
  // The `pre` element keeps the spaces that line up the columns of the text table.
  h << "</table>\n<h2>Summary</h2>\n<pre>" << escaped(summaryTable(outcomes, town))
    << "</pre>\n</body></html>\n";
  return h.str();
}

// --- The command --------------------------------------------------------------------------------

int simulate(const town::TownData& town, const SimulationOptions& given, std::ostream& out,
             std::ostream& err) {
  SimulationOptions o = given;
  // hardware_concurrency may return 0 when the number of cores is unknown, hence the minimum of 1.
  if (o.jobs <= 0) o.jobs = int(std::max(1u, std::thread::hardware_concurrency()));
  std::error_code ec;
  // Done before any match is played, so a bad path ends the command at once and not after a long
  // run.
  std::filesystem::create_directories(o.outDir, ec);
  if (ec || !std::filesystem::is_directory(o.outDir)) {
    err << o.outDir << ": cannot make the output folder (" << (ec ? ec.message() : "a file is in the way")
        << ")\n";
    // Exit code 2 stands for the output folder; a failed match or an unwritable file gives 1.
    return 2;
  }
  out << "Simulating " << o.matches << " matches (seeds " << o.seed << "–" << o.seed + uint64_t(o.matches) - 1
      << ") on " << o.jobs << " workers with the " << nameOf(o.bot) << " bot.\n";
  // Must come before the workers are forked: `out` can be a stream that startWorker does not
  // flush, and its pending text would be copied into each child.
  out.flush();

  // A bar that redraws itself on a terminal; elsewhere a line at every tenth.
  const bool terminal = isatty(STDERR_FILENO);
  const auto began = std::chrono::steady_clock::now();
  int shownTenth = 0;
  auto progress = [&](int done, int total) {
    double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // Assumes the pace so far holds: 20 of 100 matches in 40 s leave 160 s. The time is wall-clock
    // time, so parallel workers are already accounted for.
    double left = done ? spent / done * (total - done) : 0;
    if (terminal) {
      // At 45 of 100 matches, integer division fills 13 of the 30 places.
      const int width = 30, filled = total ? done * width / total : width;
      std::fprintf(stderr, "\r[%s%s] %d/%d matches, %.0f s left ", std::string(size_t(filled), '#').c_str(),
                   std::string(size_t(width - filled), '.').c_str(), done, total, left);
      if (done == total) std::fprintf(stderr, "\n");
    } else if (done * 10 / std::max(total, 1) > shownTenth || done == total) {
      // With 25 matches the first line comes at the third, as 30 / 25 gives tenth 1, and the next
      // at the fifth.
      shownTenth = done * 10 / std::max(total, 1);
      std::fprintf(stderr, "%d/%d matches played (%.0f s)\n", done, total, spent);
    }
    std::fflush(stderr);
  };

  std::vector<MatchOutcome> outcomes;
  std::string error;
  if (!playMatches(town, o, outcomes, error, progress)) {
    // The bar ends without a line break until the last match is done, so the error message would
    // otherwise land on the same line.
    if (terminal) std::fprintf(stderr, "\n");
    err << error << "\n";
    return 1;
  }
  const std::filesystem::path dir(o.outDir);
  // Both texts are built before the first file is opened, and this point is reached only when
  // every match succeeded; a failed run leaves earlier results in the folder untouched.
  for (const auto& [name, text] :
       {std::pair<const char*, std::string>{"matches.csv", matchesCsv(outcomes, town)},
        {"report.html", reportHtml(outcomes, town, o)}}) {
    std::ofstream file(dir / name, std::ios::binary | std::ios::trunc);
    file << text;
    // Closed before the check because buffered text may be written only now; a full disk then
    // shows up as a failed stream.
    file.close();
    if (!file) {
      err << (dir / name).string() << ": cannot write it\n";
      return 1;
    }
  }
  double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  out << summaryTable(outcomes, town);
  out << "\nWrote " << (dir / "matches.csv").string() << " and " << (dir / "report.html").string() << " in "
      << fixed(spent, 1) << " s.\n";
  return 0;
}

}  // namespace automation

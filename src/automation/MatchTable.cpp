/*
 * Turns each simulated match into a CSV row, counts folded into a running tally, and a line of
 * JSON that can be read back. Rows and tallies read the statistics document through the same small
 * helpers, and a missing player or field becomes a blank cell, a default or a skipped count. The
 * tally rests on the histogram, whose ordered walk yields its medians and percentiles. Header and
 * rows line up only when both are given the same town.
 */
#include "automation/MatchTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "scenes/TownData.h"

using nlohmann::json;

namespace automation {

namespace {

std::string fixed(double v, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// The pointer leads into `stats`, so it holds only while that document lives unchanged; null means
// no animal is marked as the player.
const json* playerOf(const json& stats) {
  if (!stats.contains("animals")) return nullptr;
  for (const json& a : stats["animals"])
    if (a.value("player", false)) return &a;
  return nullptr;
}

std::vector<int> opponentLevels(const json& stats) {
  std::vector<int> levels;
  for (const json& a : stats.value("animals", json::array()))
    if (!a.value("player", false)) levels.push_back(a.value("level", 1));
  return levels;
}

/// The match second at which the animal reached `level`, or a negative number.
double levelTimeOf(const json& animal, int level) {
  const json times = animal.value("levelTimes", json::array());
  size_t i = size_t(level - 1);  // entry 0 is level 1, at 0 s
  // Level 3 reads entry 2; a list too short and an entry that is not a number both give -1.
  return i < times.size() && times[i].is_number() ? times[i].get<double>() : -1;
}

/// A number for the table, or an empty cell when the statistics do not say.
std::string cell(const json& j, const char* key) {
  if (!j.contains(key) || !j[key].is_number()) return "";
  return j[key].is_number_integer() ? std::to_string(j[key].get<long long>())
                                    : fixed(j[key].get<double>(), 2);
}

/// A text cell, quoted when it holds a comma, a quote or a line break.
std::string textCell(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  // Quotes inside are doubled and the whole is wrapped, so a,"b" becomes "a,""b""".
  std::string out = "\"";
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Takes a copy because it sorts. The list must not be empty, since an even count reads the two
// middle entries: 1, 2, 4, 9 gives 3. csvRow tests for an empty list first.
double medianOf(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? double(v[n / 2]) : (double(v[n / 2 - 1]) + double(v[n / 2])) / 2;
}

int townLevels(const town::TownData& t) {
  return int(t.pointslevel.size()) + 1;
}

}  // namespace

// --- Histogram ----------------------------------------------------------------------------------

void Histogram::add(long long value, uint64_t times) {
  if (!times) return;
  // Values 0 to 65535 go in the array, which grows to the largest one seen; -1 or 65536 goes in
  // the map. A value lives in just one of the two, which forEach and countOf rely on.
  if (value >= 0 && value < kDense) {
    if (size_t(value) >= dense_.size()) dense_.resize(size_t(value) + 1, 0);
    dense_[size_t(value)] += times;
  } else {
    others_[value] += times;
  }
  total_ += times;
  sum_ += (long double)value * (long double)times;
  // `total_` equals `times` on the first addition, when `max_` must take the value even if it is
  // negative, rather than compare it with the initial 0.
  max_ = total_ == times ? value : std::max(max_, value);
}

// Walks the values in ascending order until the running count passes `rank`. With 2, 2, 5 the
// count is 2 after the value 2, so ranks 0 and 1 give 2 and rank 2 gives 5.
long long Histogram::atRank(uint64_t rank) const {
  uint64_t seen = 0;
  long long found = max_;
  bool done = false;
  forEach([&](long long value, uint64_t n) {
    if (done) return;
    seen += n;
    if (rank < seen) {
      found = value;
      done = true;
    }
  });
  return found;
}

double Histogram::median() const {
  if (!total_) return 0;
  if (total_ % 2) return double(atRank(total_ / 2));
  return (double(atRank(total_ / 2 - 1)) + double(atRank(total_ / 2))) / 2;
}

double Histogram::percentile(double share) const {
  if (!total_) return 0;
  // Nearest rank, made 0-based: with 4 values a share of 0.5 gives ceil(2) - 1 = 1, the second
  // smallest. The clamp keeps a share of 0 at the first value and one above 1 at the last.
  double rank = std::clamp(std::ceil(share * double(total_)) - 1, 0.0, double(total_ - 1));
  return double(atRank(uint64_t(rank)));
}

double Histogram::mean() const {
  return total_ ? double(sum_ / (long double)total_) : 0;
}

uint64_t Histogram::countOf(long long value) const {
  uint64_t n = 0;
  if (value >= 0 && size_t(value) < dense_.size()) n += dense_[size_t(value)];
  auto it = others_.find(value);
  return n + (it == others_.end() ? 0 : it->second);
}

uint64_t Histogram::countAtLeast(long long value) const {
  uint64_t n = 0;
  forEach([&](long long v, uint64_t times) {
    if (v >= value) n += times;
  });
  return n;
}

uint64_t Histogram::countAtMost(long long value) const {
  return total_ - countAtLeast(value + 1);
}

long long Histogram::max() const {
  return total_ ? max_ : 0;
}

// --- Tally --------------------------------------------------------------------------------------

Tally::Tally(const town::TownData& town)
    : reachedAt(size_t(townLevels(town)) + 1),
      playerPointsAt(size_t(std::max(0.f, town.matchTime)) + 1),
      opponentPointsAt(size_t(std::max(0.f, town.matchTime)) + 1),
      levels_(townLevels(town)) {}

// A match without a player record still counts in `matches`, the opponents' levels and both point
// curves, then returns; the player's figures can therefore hold fewer entries than `matches`.
void Tally::add(const MatchOutcome& m) {
  ++matches;
  for (int level : opponentLevels(m.stats)) opponentFinalLevels.add(level);
  auto hold = [](std::vector<Histogram>& at, const std::vector<int>& points) {
    if (points.empty()) return;
    // Gives each second one value per match, so the seconds stay comparable: points 0, 5, 9 over
    // five slots add 0, 5, 9, 9, 9.
    for (size_t t = 0; t < at.size(); ++t) at[t].add(points[std::min(t, points.size() - 1)]);
  };
  hold(playerPointsAt, m.playerPoints);
  hold(opponentPointsAt, m.opponentPoints);
  const json* p = playerOf(m.stats);
  if (!p) return;
  const int place = p->value("place", 0);
  places.add(place);
  if (place == 1) ++wins;
  points.add(p->value("points", 0));
  finalLevels.add(p->value("level", 1));
  if (p->contains("stalledSeconds") && (*p)["stalledSeconds"].is_number())
    stalledSeconds.add(std::lround((*p)["stalledSeconds"].get<double>()));
  // A level the animal did not reach adds nothing, so the count of `reachedAt[l]` is the number of
  // matches that got there; 12.5 s is stored as 1250.
  for (int l = 2; l <= levels_; ++l)
    if (double at = levelTimeOf(*p, l); at >= 0) reachedAt[size_t(l)].add(std::lround(at * 100));
  const json eaten = p->value("eaten", json::object());
  eatenVillagers.add(eaten.value("villagers", 0));
  eatenPickups.add(eaten.value("pickups", 0));
  eatenBuildings.add(eaten.value("buildings", 0));
  eatenAnimals.add(eaten.value("animals", 0));
  if (p->contains("diedAt") && (*p)["diedAt"].is_number()) {
    deathSecond.add((long long)std::floor((*p)["diedAt"].get<double>()));
    if (p->contains("eatenBy") && (*p)["eatenBy"].is_string()) {
      ++eaters[(*p)["eatenBy"].get<std::string>()];
      deathGap.add(p->value("eaterLevel", 0) - p->value("levelAtDeath", 0));
    }
  }
}

// --- The table ----------------------------------------------------------------------------------

std::string csvHeader(const town::TownData& town) {
  std::ostringstream out;
  out << "seed,place,points,level";
  for (int level = 2; level <= townLevels(town); ++level) out << ",level" << level << "_s";
  out << ",eaten_villagers,eaten_pickups,eaten_buildings,eaten_animals,stalled_s"
         ",opponents,opponent_level_min,opponent_level_median,opponent_level_max,villagers_alive"
         ",died_s,eaten_by,eater_level,bot,variant,buildings_standing\n";
  return out.str();
}

std::string csvRow(const MatchOutcome& m, const town::TownData& town, const std::string& variant) {
  std::ostringstream out;
  const json none = json::object();
  const json* p = playerOf(m.stats);
  // Without a player the lookups run on an empty object, so the player's cells come out blank and
  // the number of columns stays the same.
  const json& me = p ? *p : none;
  out << m.seed << "," << cell(me, "place") << "," << cell(me, "points") << "," << cell(me, "level");
  for (int level = 2; level <= townLevels(town); ++level) {
    double at = levelTimeOf(me, level);
    out << "," << (at >= 0 ? fixed(at, 2) : "");
  }
  const json eaten = me.value("eaten", json::object());
  for (const char* kind : {"villagers", "pickups", "buildings", "animals"}) out << "," << cell(eaten, kind);
  out << "," << cell(me, "stalledSeconds");
  std::vector<int> levels = opponentLevels(m.stats);
  out << "," << levels.size();
  // Three commas stand for a blank minimum, median and maximum, and medianOf is not called on an
  // empty list.
  if (levels.empty())
    out << ",,,";
  else
    out << "," << *std::min_element(levels.begin(), levels.end()) << "," << fixed(medianOf(levels), 1) << ","
        << *std::max_element(levels.begin(), levels.end());
  out << "," << cell(m.stats, "villagersAlive");
  const bool eatenByOne = me.contains("eatenBy") && me["eatenBy"].is_string();
  out << ","
      << (me.contains("diedAt") && me["diedAt"].is_number() ? fixed(me["diedAt"].get<double>(), 2) : "")
      << "," << (eatenByOne ? textCell(me["eatenBy"].get<std::string>()) : "") << ","
      << (eatenByOne ? cell(me, "eaterLevel") : "") << "," << nameOf(m.bot) << "," << textCell(variant);
  // Added after the variant, so readers that count columns from the left keep finding theirs.
  out << "," << cell(m.stats, "buildingsStanding") << "\n";
  return out.str();
}

std::string matchesCsv(const std::vector<MatchOutcome>& outcomes, const town::TownData& town,
                       const std::string& variant) {
  std::string out = csvHeader(town);
  for (const MatchOutcome& m : outcomes) out += csvRow(m, town, variant);
  return out;
}

// --- Between processes --------------------------------------------------------------------------

std::string outcomeLine(const MatchOutcome& o) {
  // dump() without an indent escapes line breaks inside strings, so the only one is the final "\n"
  // that ends the record.
  return json{{"seed", o.seed},
              {"bot", nameOf(o.bot)},
              {"stats", o.stats},
              {"playerPoints", o.playerPoints},
              {"opponentPoints", o.opponentPoints}}
             .dump() +
         "\n";
}

bool outcomeFromLine(const std::string& line, MatchOutcome& o, std::string& error) {
  json j = json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a match outcome";
    return false;
  }
  if (j.contains("failed")) {
    error = j["failed"].is_string() ? j["failed"].get<std::string>() : "the match failed";
    return false;
  }
  // Fields are filled one by one, so after a false return `o` may hold part of the new outcome;
  // use it only when the result is true.
  try {
    o.seed = j.at("seed").get<uint64_t>();
    auto bot = botNamed(j.at("bot").get<std::string>());
    if (!bot) throw std::runtime_error("no such bot");
    o.bot = *bot;
    o.stats = j.at("stats");
    o.playerPoints = j.at("playerPoints").get<std::vector<int>>();
    o.opponentPoints = j.at("opponentPoints").get<std::vector<int>>();
  } catch (const std::exception& e) {
    error = std::string("a match outcome with a missing or wrong field (") + e.what() + ")";
    return false;
  }
  return true;
}

}  // namespace automation

/*
 * Turns limits written as text or JSON into checked thresholds, then holds the tallies of a run
 * against them. Both input forms go through parseLimit, so a grid and a command line obey the same
 * names and ranges. judge walks limits first and bots second, computes a figure from the tallies,
 * and mostly leaves the comparison and wording to against. The functions keep no state between
 * calls; bad input comes back as false plus one line of error text.
 */
#include "automation/Verdicts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace automation {

namespace {

// A new name also needs a branch in judge, a place in the error text of parseLimit and, unless it
// is a share, a case in isShare.
constexpr const char* kNames[] = {"wins-max", "wins-min", "reach-min", "alive-min", "death-p50-min"};

std::string percent(double share) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f %%", share * 100);
  return buf;
}

std::string seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f s", s);
  return buf;
}

// Decides both the printed unit and the accepted range: shares run from 0 to 1, the rest from 0 to
// 3600 seconds.
bool isShare(const std::string& name) {
  return name != "death-p50-min";
}

/// "over" or "under" a limit, or within it.
Verdict against(const std::string& figure, double value, const Limit& l, bool isMax,
                const std::string& wall = "") {
  // Strict on both sides, so a value equal to its limit passes. Unrounded values are compared:
  // 0.804 breaches a wins-max of 0.8 although both print as 80 %.
  const bool breached = isMax ? value > l.value : value < l.value;
  const std::string limit = isShare(l.name) ? percent(l.value) : seconds(l.value);
  if (breached && !wall.empty()) return {figure + ": " + wall + " (the limit is " + limit + ")", true};
  return {
      figure + ": " + (breached ? (isMax ? "above the " : "below the ") : "within the ") + limit + " limit",
      breached};
}

}  // namespace

bool parseLimit(const std::string& text, Limit& limit, std::string& error) {
  const size_t eq = text.find('=');
  std::string name = text.substr(0, eq);
  Limit l;
  if (size_t at = name.find('@'); at != std::string::npos) {
    char* end = nullptr;
    long level = std::strtol(name.c_str() + at + 1, &end, 10);
    if (name.compare(0, at, "reach-min") != 0 || *end || level < 2 || level > 1000) {
      error = "--limit " + text + ": only reach-min takes a level, as reach-min@9=0.05";
      return false;
    }
    l.level = int(level);
    name = name.substr(0, at);
  }
  bool known = false;
  for (const char* n : kNames) known = known || name == n;
  if (!known || eq == std::string::npos) {
    error =
        "--limit " + text +
        ": write NAME=VALUE with NAME one of wins-max, wins-min, reach-min[@LEVEL], alive-min, death-p50-min";
    return false;
  }
  char* end = nullptr;
  l.value = std::strtod(text.c_str() + eq + 1, &end);
  const double top = isShare(name) ? 1.0 : 3600.0;
  // An empty value needs its own test, because strtod would return 0 with nothing left over. The
  // finite test also stops NaN, which would slip past both range comparisons.
  if (eq + 1 == text.size() || *end || !std::isfinite(l.value) || l.value < 0 || l.value > top) {
    error = "--limit " + text + ": the value must be a number from 0 to " +
            (isShare(name) ? "1 (a share)" : "3600 (seconds)");
    return false;
  }
  l.name = name;
  // Written only on success, so a failed parse leaves the caller's limit as it was.
  limit = l;
  return true;
}

bool limitsFromJson(const nlohmann::json& j, Limits& limits, std::string& error) {
  if (!j.is_object()) {
    error = "limits: expected an object such as {\"wins-max\": 0.8}";
    return false;
  }
  for (const auto& [name, value] : j.items()) {
    if (!value.is_number()) {
      error = "limits: " + name + ": expected a number";
      return false;
    }
    Limit l;
    if (!parseLimit(name + "=" + value.dump(), l, error)) {
      // Cuts the leading "--limit " at the first space, since a grid has no such option.
      error = "limits: " + error.substr(error.find(' ') + 1);
      return false;
    }
    limits.push_back(l);
  }
  return true;
}

Verdicts judge(const Tallies& tallies, const Limits& limits) {
  Verdicts out;
  for (const Limit& l : limits)
    for (const auto& [bot, t] : tallies) {
      const std::string who = nameOf(bot);
      // At least 1, so a bot without matches does not divide by zero.
      const double n = double(std::max<uint64_t>(t.matches, 1));
      if (l.name == "wins-max" || l.name == "wins-min") {
        out.push_back(against(who + " wins " + percent(double(t.wins) / n), double(t.wins) / n, l,
                              l.name == "wins-max"));
      } else if (l.name == "alive-min") {
        // Counts recorded deaths: 5 in 20 matches give 0.75.
        double alive = 1 - double(t.deathSecond.count()) / n;
        out.push_back(
            against(who + " lives to the end in " + percent(alive) + " of matches", alive, l, false));
      } else if (l.name == "death-p50-min") {
        if (!t.deathSecond.count()) {
          out.push_back({who + " is never eaten: within the " + seconds(l.value) + " limit", false});
          continue;
        }
        out.push_back(against(who + " is eaten after " + seconds(t.deathSecond.median()) + " (median)",
                              t.deathSecond.median(), l, false));
      } else if (l.name == "reach-min") {
        // Every level: one line for each that is short of the limit, or one saying none is.
        bool anyShort = false;
        for (int level = 2; level <= t.levelCount(); ++level) {
          if (l.level && level != l.level) continue;
          double share = double(t.reachedAt[size_t(level)].count()) / n;
          Verdict v = against(
              who + ": level " + std::to_string(level) + " reached in " + percent(share) + " of matches",
              share, l, false, "a wall");
          anyShort = anyShort || v.breached;
          if (l.level || v.breached) out.push_back(v);
        }
        if (!l.level && !anyShort)
          out.push_back(
              {who + ": every level reached in at least " + percent(l.value) + " of matches", false});
      }
    }
  return out;
}

}  // namespace automation

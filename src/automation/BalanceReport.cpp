/*
 * Turns match outcomes into a plain-text summary and an HTML page with its styles and SVG charts
 * inline. Outcomes are first grouped into one tally per bot, and both outputs read their figures
 * from those tallies. The order of the tallies carries meaning throughout: position k picks a
 * bot's colour, legend entry and table column, and the first tally supplies the opponents'
 * figures. A chart sets the margins and value ranges of its Plot before asking it for any pixel
 * position, because those positions are computed from the fields on each call. The section
 * builders return finished pieces of markup, which reportHtml joins between the page head and the
 * closing tags.
 */
#include "automation/BalanceReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "automation/Simulation.h"
#include "scenes/TownData.h"

namespace automation {

// snprintf rounds to `decimals` places and cuts whatever does not fit in the buffer, so an
// enormous value would lose its tail rather than overrun. For example, 12.36 with one decimal
// gives "12.4".
std::string fixed(double v, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string percent(double share) {
  return fixed(share * 100, 0) + "%";
}

// Works through the input once, character by character, so the ampersands it writes are not
// escaped a second time. Single quotes pass unchanged, which means the result fits attribute
// values in double quotes only. The bytes of multi-byte characters also pass through as they are.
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

namespace {

// An empty whole gives 0 instead of a division by zero, which lets tables and charts be built from
// a tally without matches.
double shareOf(uint64_t part, uint64_t whole) {
  return whole ? double(part) / double(whole) : 0;
}

/// Hundredths of a second as seconds.
double secondsOf(double hundredths) {
  return hundredths / 100;
}

}  // namespace

// Bots keep the order in which they first appear in `outcomes`; reordering the outcomes can
// therefore change the bots' colours and which one counts as the first.
Tallies tally(const std::vector<MatchOutcome>& outcomes, const town::TownData& town) {
  Tallies tallies;
  for (const MatchOutcome& m : outcomes) {
    auto it = std::find_if(tallies.begin(), tallies.end(), [&](const auto& t) { return t.first == m.bot; });
    // The iterator is taken anew from insert, since growing the container may invalidate the old
    // one.
    if (it == tallies.end()) it = tallies.insert(tallies.end(), {m.bot, Tally(town)});
    it->second.add(m);
  }
  // The charts and tables call tallies.front() unchecked, so an empty run still has to yield one
  // empty tally.
  if (tallies.empty()) tallies.emplace_back(BotKind::Greedy, Tally(town));
  return tallies;
}

// --- The summary --------------------------------------------------------------------------------

std::string verdictLines(const Verdicts& verdicts) {
  std::string out;
  for (const Verdict& v : verdicts) out += std::string(v.breached ? "FAIL " : "ok   ") + v.text + "\n";
  // The blank line that sets the verdicts apart is added only when there are verdicts, so a caller
  // can put the result in front of other text without a check.
  return out.empty() ? out : out + "\n";
}

namespace {

// The one line buffer is reused for each formatted row, including those of the `row` lambda, so it
// must be written to `out` before the next row is formatted.
std::string oneSummary(const Tally& t, const town::TownData& town) {
  std::ostringstream out;
  char line[160];
  out << t.matches << " matches\n";
  std::snprintf(line, sizeof line, "%-26s %8s %8s %8s %8s\n", "", "median", "p10", "p90", "mean");
  out << line;
  auto row = [&](const char* name, const Histogram& h) {
    std::snprintf(line, sizeof line, "%-26s %8.1f %8.0f %8.0f %8.1f\n", name, h.median(), h.percentile(0.1),
                  h.percentile(0.9), h.mean());
    out << line;
  };
  row("player's place", t.places);
  row("player's points", t.points);
  row("player's final level", t.finalLevels);
  row("opponents' final level", t.opponentFinalLevels);
  // Left out when no stalled seconds were recorded, rather than shown as a row of zeros.
  if (t.stalledSeconds.count()) row("player's stalled seconds", t.stalledSeconds);
  out << "player wins " << percent(shareOf(t.wins, t.matches)) << " of the matches\n";
  if (t.deathSecond.count())
    out << "player eaten in " << percent(shareOf(t.deathSecond.count(), t.matches))
        << " of the matches, median " << fixed(t.deathSecond.median(), 0) << " s\n";
  out << "\n";
  std::snprintf(line, sizeof line, "%5s %7s %16s %14s %18s\n", "level", "points", "player reaches",
                "median time", "opponents end at+");
  out << line;
  // Nobody has to reach level 1, so the rows start at 2. The two tables are indexed differently:
  // reachedAt by the level itself, pointslevel by level minus 2, so level 2 reads reachedAt[2] and
  // pointslevel[0]. The town needs a threshold for every level up to levelCount().
  for (int l = 2; l <= t.levelCount(); ++l) {
    const Histogram& at = t.reachedAt[size_t(l)];
    // The strings whose c_str() is passed here are temporaries that live until this statement
    // ends, long enough for snprintf. Storing one of those pointers in a variable beforehand would
    // leave it dangling. A level that no match reached shows "-" for its time.
    std::snprintf(
        line, sizeof line, "%5d %7d %16s %14s %18s\n", l, town.pointslevel[size_t(l - 2)],
        percent(shareOf(at.count(), t.matches)).c_str(),
        at.count() ? (fixed(secondsOf(at.median()), 1) + " s").c_str() : "-",
        percent(shareOf(t.opponentFinalLevels.countAtLeast(l), t.opponentFinalLevels.count())).c_str());
    out << line;
  }
  return out.str();
}

}  // namespace

std::string summaryTable(const Tallies& tallies, const town::TownData& town) {
  std::string out;
  for (const auto& [bot, t] : tallies) {
    // With a single bot the heading is dropped and the text starts at the match count. The
    // empty-string test puts the separating blank line between bots but not before the first.
    if (tallies.size() > 1) out += std::string(out.empty() ? "" : "\n") + "The " + nameOf(bot) + " bot: ";
    out += oneSummary(t, town);
  }
  return out;
}

std::string summaryTable(const std::vector<MatchOutcome>& outcomes, const town::TownData& town) {
  return summaryTable(tally(outcomes, town), town);
}

// --- Charts -------------------------------------------------------------------------------------

namespace {

/// A round step (1, 2 or 5 times a power of ten) that cuts `range` into at most `most` parts.
double roundStep(double range, int most) {
  // An empty range gets step 1, since the logarithm below needs a positive value.
  if (range <= 0) return 1;
  // `power` is the power of ten at or just below the ideal step. For a range of 300 in at most 5
  // parts, raw is 60 and power is 10; 10, 20 and 50 are too small, so the step becomes 100 and the
  // axis has three parts.
  double raw = range / most, power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double f : {1.0, 2.0, 5.0, 10.0})
    if (f * power >= raw) return f * power;
  // Ten times the power should already have been enough; this covers the case where rounding in
  // the logarithm made it come out slightly low.
  return 10 * power;
}

/// `v` rounded up to a whole number of `step`.
double roundUp(double v, double step) {
  // The small slack keeps a value that is already a multiple from being pushed up a whole step by
  // rounding error. The result is at least one step, so an axis built from it has a range above
  // zero. For example, 315 with step 100 gives 400, and 0 gives 100.
  return std::max(step, std::ceil(v / step - 1e-9) * step);
}

/// About how wide a tick label is drawn (SVG pixels at 11 px).
double labelWidth(const std::string& s) {
  // Counts bytes, not characters, so the three-byte dash in a name such as "0–99" makes it six
  // long: 6.2 * 6 + 4 = 41.2 pixels. The estimate errs on the wide side there.
  return 6.2 * double(s.size()) + 4;
}

/// A chart's frame: plot area in SVG pixels, the value ranges it shows and the series' names.
struct Plot {
  // The four margins are the space between the picture's edge and the plot area; callers widen
  // them to make room for labels.
  double width = 640, height = 300, left = 56, right = 16, top = 30, bottom = 44;
  // Each maximum must differ from its minimum, because x() and y() divide by the difference. The
  // callers keep to this by putting a floor under the maximum.
  double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
  // With the default margins the plot area is 640 - 56 - 16 = 568 pixels wide, so xMin lands at 56
  // and xMax at 624.
  double x(double v) const { return left + (v - xMin) / (xMax - xMin) * (width - left - right); }
  // SVG's y grows downward, so the value is subtracted from the bottom edge: with the defaults
  // yMin lies at 256 and yMax at 30.
  double y(double v) const { return height - bottom - (v - yMin) / (yMax - yMin) * (height - top - bottom); }
  std::string open(const std::string& label) const {
    // The svg element is left open; each chart writes the closing tag itself after its last shape.
    return "<svg viewBox=\"0 0 " + fixed(width, 0) + " " + fixed(height, 0) +
           "\" role=\"img\" aria-label=\"" + escaped(label) + "\">\n";
  }
  /// Grid lines and labels at round values up the y axis, and the two axis titles.
  std::string axes(const std::string& xTitle, const std::string& yTitle, bool yPercent) const {
    std::ostringstream s;
    const double step = roundStep(yMax - yMin, 5);
    // The steps are added up in floating point, so the sum may end slightly above yMax; the slack
    // keeps the top grid line from being lost to that.
    for (double v = yMin; v <= yMax + step * 1e-6; v += step)
      s << "<line class=\"grid\" x1=\"" << fixed(left, 1) << "\" x2=\"" << fixed(width - right, 1)
        << "\" y1=\"" << fixed(y(v), 1) << "\" y2=\"" << fixed(y(v), 1) << "\"/><text class=\"tick\" x=\""
        << fixed(left - 6, 1) << "\" y=\"" << fixed(y(v) + 4, 1) << "\" text-anchor=\"end\">"
        << (yPercent ? percent(v) : fixed(v, step < 1 ? 1 : 0)) << "</text>\n";
    s << "<text class=\"title\" x=\"" << fixed((left + width - right) / 2, 1) << "\" y=\""
      << fixed(height - 6, 1) << "\" text-anchor=\"middle\">" << escaped(xTitle) << "</text>\n";
    s << "<text class=\"title\" transform=\"translate(14," << fixed((top + height - bottom) / 2, 1)
      << ") rotate(-90)\" text-anchor=\"middle\">" << escaped(yTitle) << "</text>\n";
    return s.str();
  }
  /// Labels at round values along a numeric x axis.
  std::string xTicks(int most = 8) const {
    std::ostringstream s;
    const double step = roundStep(xMax - xMin, most);
    for (double v = xMin; v <= xMax + step * 1e-6; v += step)
      s << "<text class=\"tick\" x=\"" << fixed(x(v), 1) << "\" y=\"" << fixed(y(yMin) + 16, 1)
        << "\" text-anchor=\"middle\">" << fixed(v, step < 1 ? 1 : 0) << "</text>\n";
    return s.str();
  }
  /// The series' names in one row above the plot, each after its colour.
  std::string legend(const std::vector<std::string>& names) const {
    // A lone series needs no key, so the row above the plot stays empty.
    if (names.size() < 2) return "";
    std::ostringstream s;
    double at = left;
    for (size_t k = 0; k < names.size(); ++k) {
      // The style sheet has five series colours, s0 to s4, so a sixth series repeats the first
      // one's.
      s << "<rect class=\"s" << k % 5 << "\" x=\"" << fixed(at, 1)
        << "\" y=\"8\" width=\"12\" height=\"12\"/>"
        << "<text class=\"tick\" x=\"" << fixed(at + 16, 1) << "\" y=\"18\">" << escaped(names[k])
        << "</text>\n";
      // Moves past the swatch with its gap (16), the estimated text width and 12 pixels of space
      // before the next entry.
      at += 16 + labelWidth(names[k]) + 12;
    }
    return s.str();
  }
};

}  // namespace

// Draws one group of bars per category, with one bar per series in it. Each series needs at least
// as many values as there are categories, and `names` at least one entry per series, since both
// are indexed unchecked. Values must not be negative, because a bar's height is measured up from
// zero.
std::string barChart(const std::string& label, const std::vector<std::string>& categories,
                     const std::vector<std::vector<double>>& series, const std::vector<std::string>& names,
                     const std::string& xTitle, const std::string& yTitle, bool yPercent) {
  Plot p;
  // Category i takes up the x range from i to i + 1. At least one slot is kept so that an empty
  // chart still has a width.
  p.xMax = double(std::max<size_t>(categories.size(), 1));
  // A floor for the tallest bar (5% for shares, 1 for plain values) keeps the axis usable when the
  // data is all zero.
  double top = yPercent ? 0.05 : 1;
  for (const auto& s : series)
    for (double v : s) top = std::max(top, v);
  // Adds 5% headroom and rounds up to a grid step, with shares capped at 100%. A tallest share of
  // 0.42 has step 0.1, so 0.441 becomes 0.5; 0.97 would become 1.2 and is cut to 1.
  p.yMax = yPercent ? std::min(1.0, roundUp(top * 1.05, roundStep(top, 5)))
                    : roundUp(top * 1.05, roundStep(top, 5));
  std::ostringstream s;
  s << p.open(label) << p.axes(xTitle, yTitle, yPercent) << p.legend(names);
  // `slot` is one category's width in pixels. The bars share the middle 80% of it, leaving 10%
  // free on either side, so two series get 40% each.
  const double slot = p.x(1) - p.x(0), barWidth = slot * 0.8 / double(std::max<size_t>(series.size(), 1));
  for (size_t k = 0; k < series.size(); ++k)
    for (size_t i = 0; i < categories.size(); ++i) {
      double v = series[k][i];
      double x0 = p.x(double(i)) + slot * 0.1 + barWidth * double(k);
      s << "<rect class=\"s" << k % 5 << "\" x=\"" << fixed(x0, 1) << "\" y=\"" << fixed(p.y(v), 1)
        << "\" width=\"" << fixed(barWidth, 1) << "\" height=\"" << fixed(p.y(0) - p.y(v), 1) << "\"><title>"
        << escaped(names[k]) << ", " << escaped(categories[i]) << ": "
        << (yPercent ? percent(v) : fixed(v, 1)) << "</title></rect>\n";
    }
  double widest = 0;
  for (const std::string& c : categories) widest = std::max(widest, labelWidth(c));
  // Shows only every n-th category name when they would overlap. Fourteen categories give slots of
  // about 40.6 pixels; a widest label of 59.8 needs 1.47 slots, so every second name is drawn. The
  // bars themselves are all kept, and their tooltips carry the full name.
  const size_t every = size_t(std::max(1.0, std::ceil(widest / std::max(slot, 1.0))));
  for (size_t i = 0; i < categories.size(); i += every)
    s << "<text class=\"tick\" x=\"" << fixed(p.x(double(i) + 0.5), 1) << "\" y=\"" << fixed(p.y(0) + 16, 1)
      << "\" text-anchor=\"middle\">" << escaped(categories[i]) << "</text>\n";
  s << "</svg>\n";
  return s.str();
}

namespace {

/// The SVG path through `v` (one value per whole second).
std::string pathOf(const Plot& p, const std::vector<double>& v) {
  // A value's index is its second, so `v` must start at second 0 and have no gaps. The first point
  // moves the pen and the rest draw lines; an empty `v` gives an empty path.
  std::string d;
  for (size_t t = 0; t < v.size(); ++t)
    d += (t ? " L" : "M") + fixed(p.x(double(t)), 1) + "," + fixed(p.y(v[t]), 1);
  return d;
}

// Keeps the order of the tallies, so that name k belongs to series k in the charts.
std::vector<std::string> botNames(const Tallies& tallies) {
  std::vector<std::string> names;
  for (const auto& [bot, t] : tallies) names.push_back(nameOf(bot));
  return names;
}

/// The player's points over match time: per bot the median and, for the first bot, the band from
/// the 10th to the 90th percentile; the opponents' median; the points-per-level thresholds across.
std::string pointsChart(const Tallies& tallies, const town::TownData& town) {
  Plot p;
  p.height = 360;
  p.right = 104;  // room for "level 10 (1400)"
  p.xMax = std::max(1.0, double(town.matchTime));
  // Starting at 10 leaves a readable axis when the player scored little or nothing. Only the 90th
  // percentile counts towards the peak, so a single runaway match does not squash the curves.
  double peak = 10;
  for (const auto& [bot, t] : tallies)
    for (const Histogram& h : t.playerPointsAt) peak = std::max(peak, h.percentile(0.9));
  // Show the thresholds up to the first one above everything the matches reached.
  double shownTop = peak;
  // Relies on the thresholds being in ascending order. With a peak of 340 and thresholds 300 and
  // 450 it picks 450; when none lies above the peak, the peak itself sets the top.
  for (int threshold : town.pointslevel)
    if (threshold > peak) {
      shownTop = threshold;
      break;
    }
  // Continuing that example, 450 with 5% headroom is 472.5, and with a step of 100 the axis ends
  // at 500.
  p.yMax = roundUp(shownTop * 1.05, roundStep(shownTop, 5));
  std::vector<std::string> names = botNames(tallies);
  // Added after the bots, so its legend colour is number tallies.size(); the dashed line below
  // must use that same number.
  names.push_back("opponents (median)");
  std::ostringstream s;
  s << p.open("the player's points over match time") << p.axes("match seconds", "points", false) << p.xTicks()
    << p.legend(names);
  // Threshold labels sit at the right edge; one that would touch the one below is left out.
  double lastLabelY = 1e9;
  for (size_t k = 0; k < town.pointslevel.size(); ++k) {
    double v = town.pointslevel[k];
    if (v > p.yMax) break;
    s << "<line class=\"threshold\" x1=\"" << fixed(p.x(0), 1) << "\" x2=\"" << fixed(p.x(p.xMax), 1)
      << "\" y1=\"" << fixed(p.y(v), 1) << "\" y2=\"" << fixed(p.y(v), 1) << "\"/>";
    // Pixel y falls as points rise, so the difference is the distance above the last label that
    // was drawn. A skipped label does not move lastLabelY, and its threshold line is still drawn.
    if (lastLabelY - p.y(v) >= 13) {
      // The first threshold leads to level 2, hence the index plus 2.
      s << "<text class=\"tick\" x=\"" << fixed(p.x(p.xMax) + 6, 1) << "\" y=\"" << fixed(p.y(v) + 4, 1)
        << "\">level " << k + 2 << " (" << int(v) << ")</text>";
      lastLabelY = p.y(v);
    }
    s << "\n";
  }
  for (size_t k = 0; k < tallies.size(); ++k) {
    const Tally& t = tallies[k].second;
    std::vector<double> low, mid, high, others;
    // Both points lists are read with the player's length, so the opponents' list must be at least
    // as long.
    for (size_t sec = 0; sec < t.playerPointsAt.size(); ++sec) {
      low.push_back(t.playerPointsAt[sec].percentile(0.1));
      mid.push_back(t.playerPointsAt[sec].median());
      high.push_back(t.playerPointsAt[sec].percentile(0.9));
      others.push_back(t.opponentPointsAt[sec].median());
    }
    // Without samples at second 0 there is nothing to draw. If this is the first bot, the band and
    // the opponents' line are skipped along with its median.
    if (!t.playerPointsAt.empty() && !t.playerPointsAt[0].count()) continue;
    if (k == 0) {
      // The band is one closed outline: forward along the 90th percentile, then back along the
      // 10th.
      std::string band = pathOf(p, high);
      // Tests before it decrements, so the unsigned index runs down to 0 and stops there instead
      // of wrapping round.
      for (size_t sec = low.size(); sec-- > 0;)
        band += " L" + fixed(p.x(double(sec)), 1) + "," + fixed(p.y(low[sec]), 1);
      s << "<path class=\"band\" d=\"" << band << " Z\"/>\n";
      s << "<path class=\"line dashed s" << tallies.size() % 5 << "\" d=\"" << pathOf(p, others) << "\"/>\n";
    }
    s << "<path class=\"line s" << k % 5 << "\" d=\"" << pathOf(p, mid) << "\"/>\n";
  }
  s << "</svg>\n";
  return s.str();
}

/// When each level is reached: per level and bot a bar from the median to the 90th percentile
/// of the matches that reached it, and the share that did at the right.
std::string levelTimesChart(const Tallies& tallies, const town::TownData& town) {
  // The first bot's level count stands for all of them, as tally() builds every Tally from the
  // same town.
  const int top = tallies.front().second.levelCount();
  // Each bot's bar takes 14 pixels, with 8 more between levels; two bots make a row 36 pixels
  // high.
  const double row = 14.0 * double(tallies.size()) + 8;
  // The shares at the right, each bot's in turn; the margin is as wide as the longest.
  std::vector<std::string> shares(size_t(std::max(top + 1, 2)));
  double widest = 0;
  for (int l = 2; l <= top; ++l) {
    for (size_t k = 0; k < tallies.size(); ++k)
      shares[size_t(l)] += (k ? " / " : "") + percent(shareOf(tallies[k].second.reachedAt[size_t(l)].count(),
                                                              tallies[k].second.matches));
    shares[size_t(l)] += " reach it";
    widest = std::max(widest, labelWidth(shares[size_t(l)]));
  }
  Plot p;
  p.left = 64;
  p.right = std::max(110.0, widest + 10);
  // Widens the picture along with the right margin, so that long share texts for several bots
  // leave the plot at least 420 - 64 = 356 pixels.
  p.width = std::max(640.0, p.right + 420);
  p.height = p.top + p.bottom + row * double(std::max(top - 1, 1));
  p.xMax = std::max(1.0, double(town.matchTime));
  std::ostringstream s;
  s << p.open("time to each level, median to 90th percentile") << p.legend(botNames(tallies));
  const double step = roundStep(p.xMax, 8);
  // The grid is drawn here rather than with axes(), because the rows stand for levels and only the
  // x axis is numeric.
  for (double v = 0; v <= p.xMax + 1e-6; v += step)
    s << "<line class=\"grid\" x1=\"" << fixed(p.x(v), 1) << "\" x2=\"" << fixed(p.x(v), 1) << "\" y1=\""
      << fixed(p.top, 1) << "\" y2=\"" << fixed(p.height - p.bottom, 1) << "\"/><text class=\"tick\" x=\""
      << fixed(p.x(v), 1) << "\" y=\"" << fixed(p.height - p.bottom + 16, 1) << "\" text-anchor=\"middle\">"
      << fixed(v, 0) << "</text>\n";
  s << "<text class=\"title\" x=\"" << fixed((p.left + p.width - p.right) / 2, 1) << "\" y=\""
    << fixed(p.height - 6, 1)
    << "\" text-anchor=\"middle\">match seconds (bar: median to 90th percentile)</text>\n";
  for (int l = 2; l <= top; ++l) {
    // Level 2 is the top row.
    const double y0 = p.top + row * double(l - 2);
    s << "<text class=\"tick\" x=\"" << fixed(p.left - 8, 1) << "\" y=\"" << fixed(y0 + row / 2 + 4, 1)
      << "\" text-anchor=\"end\">level " << l << "</text>\n";
    for (size_t k = 0; k < tallies.size(); ++k) {
      const Tally& t = tallies[k].second;
      const Histogram& at = t.reachedAt[size_t(l)];
      // No match of this bot reached the level, so there is no time to show; the text at the right
      // still gives its share as 0%.
      if (!at.count()) continue;
      double a = secondsOf(at.median()), b = secondsOf(at.percentile(0.9)), y = y0 + 4 + 14.0 * double(k);
      // The bar is at least 2 pixels wide, so it stays visible when the median and the 90th
      // percentile coincide, as they do with a single match.
      s << "<rect class=\"s" << k % 5 << "\" x=\"" << fixed(p.x(a), 1) << "\" y=\"" << fixed(y, 1)
        << "\" width=\"" << fixed(std::max(2.0, p.x(b) - p.x(a)), 1) << "\" height=\"10\"><title>"
        << nameOf(tallies[k].first) << ", level " << l << ": median " << fixed(a, 1) << " s, 90th percentile "
        << fixed(b, 1) << " s</title></rect>\n";
    }
    s << "<text class=\"tick\" x=\"" << fixed(p.width - p.right + 6, 1) << "\" y=\""
      << fixed(y0 + row / 2 + 4, 1) << "\">" << shares[size_t(l)] << "</text>\n";
  }
  s << "</svg>\n";
  return s.str();
}

/// Lines of one value per whole second, one per bot, on a share axis.
std::string shareLines(const std::string& label, const std::vector<std::vector<double>>& lines,
                       const std::vector<std::string>& names, double seconds) {
  Plot p;
  // yMax keeps its default of 1, so this axis runs from 0 to 100% whatever the data, and curves
  // from different reports can be compared by eye.
  p.xMax = std::max(1.0, seconds);
  std::ostringstream s;
  s << p.open(label) << p.axes("match seconds", "share of matches", true) << p.xTicks() << p.legend(names);
  for (size_t k = 0; k < lines.size(); ++k)
    s << "<path class=\"line s" << k % 5 << "\" d=\"" << pathOf(p, lines[k]) << "\"/>\n";
  s << "</svg>\n";
  return s.str();
}

/// Category names for bins of `width` from 0 up to `max`: "0–99", "100–199", ...
std::vector<std::string> binNames(long long width, long long bins) {
  std::vector<std::string> names;
  for (long long b = 0; b < bins; ++b)
    names.push_back(width == 1 ? std::to_string(b)
                               : std::to_string(b * width) + "–" + std::to_string(b * width + width - 1));
  return names;
}

/// Shares of each tally's matches falling in bins of `width` of a histogram.
std::vector<double> binned(const Histogram& h, long long width, long long bins, uint64_t matches) {
  std::vector<double> shares(size_t(bins), 0);
  h.forEach([&](long long value, uint64_t n) {
    // With width 20 a value of 59 falls in bin 2. Values beyond the last bin are counted in it,
    // and negative ones in the first, so none is dropped or written out of bounds.
    long long b = std::clamp(value / width, 0LL, bins - 1);
    // Divides by all matches, not by the histogram's own count. For deaths the bars therefore add
    // up to the share of matches with a death, not to 100%.
    shares[size_t(b)] += shareOf(n, matches);
  });
  return shares;
}

// The title and note are plain text and get escaped here; `body` is inserted as it stands, so it
// must already be markup with its own text escaped.
std::string section(const std::string& title, const std::string& body, const std::string& note = "") {
  return "<h2>" + escaped(title) + "</h2>\n" +
         (note.empty() ? "" : "<p class=\"note\">" + escaped(note) + "</p>\n") + body;
}

std::string placesSection(const Tallies& tallies) {
  long long places = 1;
  // The worst place over all bots sets the number of bars, so that every series has a value for
  // each category.
  for (const auto& [bot, t] : tallies) places = std::max(places, t.places.max());
  std::vector<std::vector<double>> series;
  for (const auto& [bot, t] : tallies) {
    std::vector<double> v;
    for (long long pl = 1; pl <= places; ++pl) v.push_back(shareOf(t.places.countOf(pl), t.matches));
    series.push_back(v);
  }
  std::vector<std::string> names;
  for (long long pl = 1; pl <= places; ++pl) names.push_back(std::to_string(pl));
  return section("Where the player finishes",
                 barChart("the player's finishing places", names, series, botNames(tallies), "place"));
}

std::string scoreSection(const Tallies& tallies) {
  long long most = 1;
  for (const auto& [bot, t] : tallies) most = std::max(most, t.points.max());
  // The step is cut to a whole number and raised to at least 1, since very low scores give a step
  // below one. A best score of 1399 gives width 100 and 14 bins, the last of which, 1300–1399,
  // holds the best score.
  const long long width = std::max(1LL, (long long)roundStep(double(most + 1), 14)), bins = most / width + 1;
  std::vector<std::vector<double>> series;
  for (const auto& [bot, t] : tallies) series.push_back(binned(t.points, width, bins, t.matches));
  return section("Final points", barChart("score histogram", binNames(width, bins), series, botNames(tallies),
                                          "points at the end"));
}

std::string levelsSection(const Tallies& tallies) {
  const int top = tallies.front().second.levelCount();
  std::vector<std::vector<double>> series;
  std::vector<std::string> names = botNames(tallies), levels;
  for (const auto& [bot, t] : tallies) {
    std::vector<double> v;
    for (int l = 1; l <= top; ++l) v.push_back(shareOf(t.finalLevels.countOf(l), t.matches));
    series.push_back(v);
  }
  // The bots' matches have their own opponents; only those from the first bot's matches are shown.
  // Their shares are taken over all opponents counted, while the players' are taken over matches.
  const Tally& first = tallies.front().second;
  std::vector<double> theirs;
  for (int l = 1; l <= top; ++l) {
    levels.push_back(std::to_string(l));
    theirs.push_back(shareOf(first.opponentFinalLevels.countOf(l), first.opponentFinalLevels.count()));
  }
  // Goes in last, in step with the name added below, so that the series and names still match by
  // index.
  series.push_back(theirs);
  names.push_back(tallies.size() > 1 ? "opponents (against " + names.front() + ")" : "opponents");
  return section("Level reached per match",
                 barChart("final levels of the player and of the opponents", levels, series, names,
                          "final level", "share of animals"));
}

std::string deathsSection(const Tallies& tallies, const town::TownData& town) {
  const double seconds = std::max(1.0, double(town.matchTime));
  // The extra bin holds a death at the very end: a match of 300 seconds gives width 50 and 7 bins,
  // with second 300 in the last one.
  const long long width = std::max(1LL, (long long)roundStep(seconds, 12)),
                  bins = (long long)seconds / width + 1;
  std::vector<std::vector<double>> perBin, alive;
  for (const auto& [bot, t] : tallies) {
    perBin.push_back(binned(t.deathSecond, width, bins, t.matches));
    std::vector<double> line;
    // Counts deaths up to the second before, so a player eaten at second 42 still counts as alive
    // at 42 and the curve drops at 43. The loop includes the final second.
    for (long long sec = 0; sec <= (long long)seconds; ++sec)
      line.push_back(1 - shareOf(t.deathSecond.countAtMost(sec - 1), t.matches));
    alive.push_back(line);
  }
  std::ostringstream s;
  s << section(
      "When the player is eaten",
      barChart("deaths over match time", binNames(width, bins), perBin, botNames(tallies), "match seconds"),
      "Share of all matches in which the player was eaten in each stretch of the match.");
  s << section("Survival", shareLines("survival curve", alive, botNames(tallies), seconds),
               "Share of matches in which the player is still alive at each second.");
  s << "<table><tr><th>bot</th><th>eaten in</th><th>median death</th><th>eaten by (most often)</th>"
       "<th>level gap (median, max)</th></tr>\n";
  for (const auto& [bot, t] : tallies) {
    // Count and name are swapped for sorting: highest count first, and equal counts by name, which
    // keeps the order the same from run to run.
    std::vector<std::pair<uint64_t, std::string>> by;
    for (const auto& [name, n] : t.eaters) by.emplace_back(n, name);
    std::sort(by.begin(), by.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::string who;
    // Names at most three eaters; fewer are listed when fewer are known, and none leaves a dash in
    // the cell.
    for (size_t i = 0; i < std::min<size_t>(by.size(), 3); ++i)
      who += (i ? ", " : "") + escaped(by[i].second) + " (" + std::to_string(by[i].first) + ")";
    s << "<tr><td>" << nameOf(bot) << "</td><td>" << percent(shareOf(t.deathSecond.count(), t.matches))
      << "</td><td>" << (t.deathSecond.count() ? fixed(t.deathSecond.median(), 0) + " s" : "–") << "</td><td>"
      << (who.empty() ? "–" : who) << "</td><td>"
      << (t.deathGap.count() ? "+" + fixed(t.deathGap.median(), 1) + ", +" + std::to_string(t.deathGap.max())
                             : "–")
      << "</td></tr>\n";
  }
  s << "</table>\n";
  return s.str();
}

std::string eatenSection(const Tallies& tallies) {
  const std::vector<std::string> kinds = {"villagers", "pickups", "buildings", "animals"};
  std::vector<std::vector<double>> series;
  // The four means must stay in the order of `kinds`, since they are matched by position alone.
  for (const auto& [bot, t] : tallies)
    series.push_back(
        {t.eatenVillagers.mean(), t.eatenPickups.mean(), t.eatenBuildings.mean(), t.eatenAnimals.mean()});
  return section("What the player eats", barChart("what was eaten", kinds, series, botNames(tallies), "kind",
                                                  "per match (mean)", false));
}

std::string levelTable(const Tallies& tallies, const town::TownData& town) {
  // One column per bot: the share that reaches the level, then when (median and 90th percentile).
  std::ostringstream h;
  h << "<table class=\"levels\"><tr><th>level</th><th>points</th>";
  for (const auto& [bot, t] : tallies)
    h << "<th>" << (tallies.size() > 1 ? std::string(nameOf(bot)) + ": " : "") << "reaches, P50 / P90 s</th>";
  h << "<th>opponents at or above</th></tr>\n";
  // As in the level chart, the opponents' column and the number of rows come from the first bot's
  // tally.
  const Tally& first = tallies.front().second;
  for (int l = 2; l <= first.levelCount(); ++l) {
    h << "<tr><td>" << l << "</td><td>" << town.pointslevel[size_t(l - 2)] << "</td>";
    for (const auto& [bot, t] : tallies) {
      const Histogram& at = t.reachedAt[size_t(l)];
      h << "<td>" << percent(shareOf(at.count(), t.matches));
      if (at.count())
        h << ", " << fixed(secondsOf(at.median()), 1) << " / " << fixed(secondsOf(at.percentile(0.9)), 1);
      h << "</td>";
    }
    h << "<td>"
      << percent(shareOf(first.opponentFinalLevels.countAtLeast(l), first.opponentFinalLevels.count()))
      << "</td></tr>\n";
  }
  return h.str() + "</table>\n";
}

std::string verdictList(const Verdicts& verdicts) {
  // Says outright that nothing was checked, so that an empty list is not taken for a pass.
  if (verdicts.empty())
    return "<p class=\"note\">No limits were set (--limit NAME=VALUE, or \"limits\" in a sweep's "
           "grid).</p>\n";
  std::string s = "<ul class=\"verdicts\">\n";
  for (const Verdict& v : verdicts)
    s += std::string("<li class=\"") + (v.breached ? "bad" : "good") + "\">" + (v.breached ? "✗ " : "✓ ") +
         escaped(v.text) + "</li>\n";
  return s + "</ul>\n";
}

}  // namespace

std::string pageHead(const std::string& title) {
  // The body is left open for the caller to fill and close. Rule order matters in the style sheet:
  // .line comes after .s0 to .s4 with the same specificity, so its "fill:none" wins. Moved above
  // them, the curves would be filled in as solid shapes.
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>" + escaped(title) +
         "</title>\n<style>\n"
         "body{font:15px/1.45 system-ui,sans-serif;max-width:900px;margin:24px auto;padding:0 "
         "16px;color:#222}\n"
         "h1{font-size:22px}h2{font-size:17px;margin-top:28px}code{background:#f3f3f3;padding:1px 4px}\n"
         "table{border-collapse:collapse;margin:8px 0}.levels{font-size:14px}.levels "
         "td{white-space:nowrap}td,th{padding:3px "
         "10px;text-align:right;border-bottom:1px "
         "solid #ddd}\n"
         "svg{width:100%;height:auto;background:#fcfcfc;border:1px solid #e4e4e4}\n"
         ".grid{stroke:#e6e6e6}.tick{font-size:11px;fill:#555}.title{font-size:12px;fill:#333}.note{color:#"
         "555}\n"
         ".s0{fill:#2f7ed8}.s1{fill:#f28f43}.s2{fill:#3a9d5d}.s3{fill:#8e5fc2}.s4{fill:#888}\n"
         ".line{fill:none;stroke-width:2}.line.s0{stroke:#2f7ed8}.line.s1{stroke:#f28f43}.line.s2{stroke:#"
         "3a9d5d}"
         ".line.s3{stroke:#8e5fc2}.line.s4{stroke:#888}.dashed{stroke-dasharray:6 3}\n"
         ".band{fill:#2f7ed8;opacity:.18}.threshold{stroke:#999;stroke-dasharray:4 3}\n"
         ".verdicts{list-style:none;padding:0;font-size:16px}.verdicts li{padding:4px 8px;margin:3px "
         "0;border-radius:4px}\n.bad{background:#fde2e1;color:#8a1c17}.good{background:#e3f4e6;color:#1d5e2c}"
         "\n"
         "</style></head><body>\n";
}

std::string reportHtml(const Tallies& tallies, const town::TownData& town, const SimulationOptions& o,
                       const Verdicts& verdicts) {
  uint64_t matches = 0;
  std::vector<std::string> names = botNames(tallies);
  std::string bots;
  // Joins the names as prose: two give "a and b", three give "a, b and c".
  for (size_t i = 0; i < names.size(); ++i)
    bots += (i ? (i + 1 == names.size() ? " and " : ", ") : "") + names[i];
  // Takes the largest count rather than the sum, because the page states the number of matches per
  // bot.
  for (const auto& [bot, t] : tallies) matches = std::max(matches, t.matches);
  std::ostringstream h;
  h << pageHead("Munch Town balance: " + o.townLabel);
  h << "<h1>Balance report: " << escaped(o.townLabel) << (o.variant.empty() ? "" : ", " + escaped(o.variant))
    << "</h1>\n";
  h << verdictList(verdicts);
  // The seeds are shown as one consecutive range: seed 1 with 100 matches reads 1–100. Counting at
  // least one match keeps the unsigned subtraction from going below the starting seed when there
  // were none.
  h << "<p>Town <code>" << escaped(o.townLabel) << "</code>, digest <code>" << escaped(town.digest)
    << "</code>; " << matches << " matches" << (tallies.size() > 1 ? " for each bot" : "") << ", seeds "
    << o.seed << "–" << o.seed + std::max<uint64_t>(matches, 1) - 1 << ", the " << escaped(bots) << " bot"
    << (tallies.size() > 1 ? "s" : "") << " at the player's controls, match time " << fixed(town.matchTime, 0)
    << " s.<br>Made by <code>" << escaped(o.command) << "</code></p>\n";
  h << "<table><tr><th>bot</th><th>wins</th><th>median place</th><th>median points</th><th>median level</th>"
       "<th>lives to the end</th></tr>\n";
  // "Lives to the end" is whatever share is left after the recorded deaths, so a tally without
  // matches shows 100% there and 0% wins.
  for (const auto& [bot, t] : tallies)
    h << "<tr><td>" << nameOf(bot) << "</td><td>" << percent(shareOf(t.wins, t.matches)) << "</td><td>"
      << fixed(t.places.median(), 1) << "</td><td>" << fixed(t.points.median(), 0) << "</td><td>"
      << fixed(t.finalLevels.median(), 1) << "</td><td>"
      << percent(1 - shareOf(t.deathSecond.count(), t.matches)) << "</td></tr>\n";
  h << "</table>\n";
  h << placesSection(tallies) << scoreSection(tallies) << levelsSection(tallies);
  h << section("Time to each level", levelTimesChart(tallies, town)) << levelTable(tallies, town);
  h << section("Points over match time", pointsChart(tallies, town),
               "Lines: the median player; band: 10th to 90th percentile of the first bot; dashed: the "
               "opponents' median.");
  h << deathsSection(tallies, town) << eatenSection(tallies);
  // The text summary is reused as it is; the pre element keeps its columns aligned, and escaping
  // keeps its characters from being read as markup.
  h << "<h2>Summary</h2>\n<pre>" << escaped(summaryTable(tallies, town)) << "</pre>\n</body></html>\n";
  return h.str();
}

std::string reportHtml(const std::vector<MatchOutcome>& outcomes, const town::TownData& town,
                       const SimulationOptions& options) {
  return reportHtml(tally(outcomes, town), town, options);
}

}  // namespace automation

#pragma once
// What a simulator run tells a designer: the summary printed on the terminal and the report page,
// both made from the run's tallies (one per bot), verdicts first.
#include <string>
#include <vector>

#include "automation/MatchTable.h"
#include "automation/Verdicts.h"

namespace town {
struct TownData;
}

namespace automation {

struct SimulationOptions;

/// The verdict lines, breached ones marked, one per line; nothing without limits.
std::string verdictLines(const Verdicts& verdicts);
/// The figures a designer looks at first, as a plain-text table per bot.
std::string summaryTable(const Tallies& tallies, const town::TownData& town);
/// A self-contained page (no network) with SVG charts of the run, the verdicts at the top.
std::string reportHtml(const Tallies& tallies, const town::TownData& town, const SimulationOptions& options,
                       const Verdicts& verdicts = {});

/// The tallies of a handful of outcomes, one per bot in the order they first come up.
Tallies tally(const std::vector<MatchOutcome>& outcomes, const town::TownData& town);
/// The same, straight from outcomes.
std::string summaryTable(const std::vector<MatchOutcome>& outcomes, const town::TownData& town);
std::string reportHtml(const std::vector<MatchOutcome>& outcomes, const town::TownData& town,
                       const SimulationOptions& options);

// Pieces of the page that the sweep's comparison page uses too.
/// The page's head (title, style) up to and including <body>.
std::string pageHead(const std::string& title);
/// Text made safe inside HTML.
std::string escaped(const std::string& s);
/// A share as "42%".
std::string percent(double share);
/// A number with `decimals` decimals.
std::string fixed(double v, int decimals);
/// An SVG chart of bars: per category, one bar per series side by side, in the series' colours
/// (`names` labels them); the y axis reads shares as percentages unless `yPercent` is false.
std::string barChart(const std::string& label, const std::vector<std::string>& categories,
                     const std::vector<std::vector<double>>& series, const std::vector<std::string>& names,
                     const std::string& xTitle, const std::string& yTitle = "share of matches",
                     bool yPercent = true);

}  // namespace automation

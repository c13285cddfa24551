#pragma once
// Sweeps: one base town and the designer's values for some of its fields, as a cross product or
// a list of variants; every variant is one simulator run on the same seeds, in a folder of its
// own, and one page compares them side by side. The matches may be played by this machine's
// workers or by a Dask cluster; either way the files come out the same, byte for byte.
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "automation/Simulation.h"
#include "scenes/TownData.h"

namespace automation {

/// One variant of the base town.
struct Variant {
  std::string name;    ///< "matchTime=90, spawnPoints=first 12", or the list entry's own name
  std::string folder;  ///< its folder's name within the sweep's
  std::string text;    ///< the variant's town file
  town::TownData town;
};

/// A sweep as its grid file describes it.
struct Grid {
  std::string baseLabel = "town.json (built in)";
  std::vector<Variant> variants;
  int matches = 0;  ///< 0: not given in the grid
  std::optional<uint64_t> seed;
  std::vector<BotKind> bots;  ///< empty: not given in the grid
  Limits limits;
};

/// Reads a grid: {"town": FILE (beside the grid; default the built-in town), "vary": {FIELD:
/// [VALUE...]} (every combination), "variants": [{"name": N, "set": {FIELD: VALUE}}] (each of
/// them, crossed with "vary" when both are given), and optionally "matches", "seed", "bots",
/// "limits"}. FIELD is a path into the town file ("matchTime", "pointslevel/3",
/// "buildings/*/health"); VALUE a value to set, {"times": K} to scale a number or {"first": K} to
/// keep the first K entries of a list. Every variant must be a town the game takes. Nothing on
/// failure, with one line in `error`.
std::optional<Grid> parseGrid(const std::string& text, const std::string& gridPath, std::string& error);
std::optional<Grid> loadGrid(const std::string& path, std::string& error);

/// Applies one field's value to a town file's document; false with one line in `error`.
bool applyField(nlohmann::json& townDoc, const std::string& path, const nlohmann::json& value,
                std::string& error);

struct SweepOptions {
  std::string gridPath;
  SimulationOptions run;  ///< matches, jobs, seed, bots, out folder, limits as the command line gave them
  std::string scheduler;  ///< "tcp://HOST:PORT": play on that Dask cluster; empty: on this machine
  int shardMatches = 20;  ///< matches per cluster task
  std::string binary;     ///< the munchtown the cluster's workers run (this one's path by default)
};

/// The comparison page: one row per variant and bot, verdicts first.
std::string sweepHtml(const Grid& grid, const std::vector<Tallies>& tallies,
                      const std::vector<Verdicts>& verdicts, const SimulationOptions& options);

/// The whole `sweep` command; returns the exit code.
int sweep(const Grid& grid, const SweepOptions& options, std::ostream& out, std::ostream& err);

}  // namespace automation

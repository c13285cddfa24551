#pragma once
// The match statistics as one JSON document: automation's {"cmd":"stats"} answer and the file
// the headless runner writes with --stats.
#include <cstdint>
#include <nlohmann/json.hpp>

namespace automation {

/// The running match's statistics (see MatchStats); `seed` is the run's seed. A scene without a
/// match gives no animals and zero counts.
nlohmann::json statsReport(uint64_t seed);

}  // namespace automation

#pragma once
// The bots that can play a match headless, by the names designers give on the command line.
#include <optional>
#include <string_view>

namespace automation {

enum class BotKind {
  Greedy,    ///< goes for the best meal in reach and runs from bigger animals close by
  Cautious,  ///< keeps well away from every higher-level animal, meals or not
  Idle,      ///< only presses start and continue; its animal never moves
};

inline constexpr BotKind kBotKinds[] = {BotKind::Greedy, BotKind::Cautious, BotKind::Idle};

constexpr const char* nameOf(BotKind kind) {
  switch (kind) {
    case BotKind::Greedy:
      return "greedy";
    case BotKind::Cautious:
      return "cautious";
    case BotKind::Idle:
      return "idle";
  }
  return "greedy";
}

inline std::optional<BotKind> botNamed(std::string_view name) {
  for (BotKind k : kBotKinds)
    if (name == nameOf(k)) return k;
  return std::nullopt;
}

}  // namespace automation

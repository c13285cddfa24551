#pragma once
// The bots that can play a match headless, by the names designers give on the command line.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace automation {

enum class BotKind {
  Greedy,    ///< goes for the best meal in reach and runs from bigger animals close by
  Cautious,  ///< keeps well away from every higher-level animal, meals or not
  Idle,      ///< only presses start and continue; its animal never moves
  // Players: the greedy bot's choices with a person's limits (a reaction time, only what is on
  // screen, a steering error that grows under pressure, a threat now and then overlooked).
  Novice,  ///< a first-timer: slow to react (0.4 s), wobbly, overlooks threats often
  Casual,  ///< a regular: 0.25 s reactions, some wobble
  Expert,  ///< a practised player: 0.15 s reactions, steady, rarely surprised
};

inline constexpr BotKind kBotKinds[] = {BotKind::Greedy, BotKind::Cautious, BotKind::Idle,
                                        BotKind::Novice, BotKind::Casual,   BotKind::Expert};

constexpr const char* nameOf(BotKind kind) {
  switch (kind) {
    case BotKind::Greedy:
      return "greedy";
    case BotKind::Cautious:
      return "cautious";
    case BotKind::Idle:
      return "idle";
    case BotKind::Novice:
      return "novice";
    case BotKind::Casual:
      return "casual";
    case BotKind::Expert:
      return "expert";
  }
  return "greedy";
}

inline std::optional<BotKind> botNamed(std::string_view name) {
  for (BotKind k : kBotKinds)
    if (name == nameOf(k)) return k;
  return std::nullopt;
}

/// Reads a comma-separated list of bot names ("novice,expert"); false with one line in `error`.
inline bool botsNamed(std::string_view list, std::vector<BotKind>& bots, std::string& error) {
  std::vector<BotKind> out;
  for (size_t at = 0; at <= list.size();) {
    size_t comma = std::min(list.find(',', at), list.size());
    std::string_view name = list.substr(at, comma - at);
    auto bot = botNamed(name);
    if (!bot) {
      std::string known;
      for (BotKind k : kBotKinds) known += std::string(known.empty() ? "" : ", ") + nameOf(k);
      error = "--bot: no bot named \"" + std::string(name) + "\"; choose " + known;
      return false;
    }
    if (std::find(out.begin(), out.end(), *bot) == out.end()) out.push_back(*bot);
    at = comma + 1;
  }
  bots = out;
  return true;
}

}  // namespace automation

// Fuzz target: any bytes as a town file. The parser either gives a town or one short line that
// names the file; it never crashes, hangs or runs out of memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scenes/TownData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto town = town::parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json", error);
  if (town) {
    if (!error.empty() || town->spawnPoints.size() <= 8 ||
        town->enemyNames.size() < town->spawnPoints.size() - 1 ||
        !(town->matchTime > 0 && town->matchTime <= 3600))
      __builtin_trap();  // a town that breaks a rule the game relies on got through
  } else {
    if (error.rfind("fuzz.json: ", 0) != 0 || error.find('\n') != std::string::npos || error.size() > 400)
      __builtin_trap();  // a refusal must be one short line naming the file
  }
  return 0;
}

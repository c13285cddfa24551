/*
 * Keeps each line until clear() and uses taken_ as the index of the first line not yet handed out.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace mt {

void Log::write(std::string line) {
  if (echoToStderr) std::fprintf(stderr, "%s\n", line.c_str());
  lines_.push_back(std::move(line));
}

std::vector<std::string> Log::takeNew() {
  std::vector<std::string> out(lines_.begin() + long(taken_), lines_.end());
  taken_ = lines_.size();
  return out;
}

}  // namespace mt

// Fuzz target: any bytes as a recording file. The reader either gives a recording within every
// bound the replay relies on, which it writes back to the same text it reads again, or one short
// line naming the file; it never crashes, hangs or runs out of memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "automation/Replay.h"

namespace {

bool withinBounds(const automation::Recording& r) {
  using automation::Recording;
  if (r.endFrame > Recording::kMaxFrames || !(r.frameTime > 0 && r.frameTime <= 0.1)) return false;
  if (r.screenWidth < 1 || r.screenHeight < 1 || r.screenWidth > mt::Screen::kMaxPx ||
      r.screenHeight > mt::Screen::kMaxPx)
    return false;
  uint64_t last = 0;
  for (const Recording::Input& in : r.inputs) {
    if (in.frame < last || in.frame > r.endFrame) return false;
    last = in.frame;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto recording = automation::parseRecording(text, "fuzz.replay", error);
  if (recording) {
    if (!withinBounds(*recording)) __builtin_trap();  // a value out of its range got through
    const std::string written = automation::format(*recording);
    auto again = automation::parseRecording(written, "fuzz.replay", error);
    if (!again || automation::format(*again) != written) __builtin_trap();  // it does not read back
  } else if (error.rfind("fuzz.replay", 0) != 0 || error.find('\n') != std::string::npos ||
             error.size() > 400) {
    __builtin_trap();  // a refusal must be one short line naming the file
  }
  return 0;
}

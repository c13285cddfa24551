#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mt {

/// The debug log: plain lines, no level, no prefix. The latest lines are kept for tests and the
/// automation driver (at least kKeptLines, at most twice that, so a long run holds a bounded
/// amount); the desktop build also echoes every line to stderr.
class Log {
 public:
  /// Lines the log holds on to at least (older ones are let go in blocks of this many).
  static constexpr size_t kKeptLines = 1000;

  void write(std::string line);
  /// The lines still held, oldest first.
  const std::vector<std::string>& lines() const { return lines_; }

  /// What was written since the previous take.
  struct Taken {
    std::vector<std::string> lines;  ///< those still held, oldest first
    uint64_t dropped = 0;            ///< older ones of them let go before this take
  };
  Taken takeNew();
  void clear() {
    lines_.clear();
    first_ = taken_ = 0;
  }
  bool echoToStderr = false;

 private:
  std::vector<std::string> lines_;
  uint64_t first_ = 0;  ///< how many lines were written before lines_[0]
  uint64_t taken_ = 0;  ///< how many lines were written before the next take begins
};

}  // namespace mt

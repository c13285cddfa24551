#pragma once
#include <string>
#include <vector>

namespace mt {

/// The debug log: plain lines, no level, no prefix. Every line is kept for tests and the
/// automation driver; the desktop build also echoes them to stderr.
class Log {
 public:
  void write(std::string line);
  const std::vector<std::string>& lines() const { return lines_; }
  /// Lines written since the previous call.
  std::vector<std::string> takeNew();
  void clear() {
    lines_.clear();
    taken_ = 0;
  }
  bool echoToStderr = false;

 private:
  std::vector<std::string> lines_;
  size_t taken_ = 0;
};

}  // namespace mt

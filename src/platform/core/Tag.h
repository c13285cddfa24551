#pragma once
// An object's tag: one exact string ("Player", "Pickups"), kept once for the whole process and
// shared by every object that has it, so a crowd's tags take a pointer each.
#include <string>
#include <string_view>

namespace mt {

class Tag {
 public:
  /// The empty tag.
  Tag();
  Tag(std::string_view text);  // NOLINT: a tag is written as its text
  Tag(const char* text) : Tag(std::string_view(text)) {}
  Tag(const std::string& text) : Tag(std::string_view(text)) {}

  const std::string& str() const { return *text_; }
  operator const std::string&() const { return *text_; }  // NOLINT: reads as its text
  bool empty() const { return text_->empty(); }

  friend bool operator==(const Tag& a, const Tag& b) { return a.text_ == b.text_; }
  friend bool operator==(const Tag& a, std::string_view b) { return *a.text_ == b; }
  friend bool operator==(const Tag& a, const char* b) { return *a.text_ == b; }
  friend bool operator==(const Tag& a, const std::string& b) { return *a.text_ == b; }

 private:
  const std::string* text_;  // in the process's table of tags, never freed
};

}  // namespace mt

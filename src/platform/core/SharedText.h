#pragma once
// Text that many objects share, such as a tag ("Player", "Pickups") or a mesh's name: each text is
// kept once for the whole process, so a crowd's copies take a pointer each.
#include <string>
#include <string_view>

namespace mt {

/// Text kept once for the whole process, held as a pointer and compared by its letters.
class SharedText {
 public:
  /// The empty text.
  SharedText();
  SharedText(std::string_view text);  // NOLINT: written as its text
  SharedText(const char* text) : SharedText(std::string_view(text)) {}
  SharedText(const std::string& text) : SharedText(std::string_view(text)) {}

  const std::string& str() const { return *text_; }
  operator const std::string&() const { return *text_; }  // NOLINT: reads as its text
  bool empty() const { return text_->empty(); }

  friend bool operator==(const SharedText& a, const SharedText& b) { return a.text_ == b.text_; }
  friend bool operator==(const SharedText& a, std::string_view b) { return *a.text_ == b; }
  friend bool operator==(const SharedText& a, const char* b) { return *a.text_ == b; }
  friend bool operator==(const SharedText& a, const std::string& b) { return *a.text_ == b; }

 private:
  const std::string* text_;  // in the process's table of texts, never freed
};

/// An object's tag: one exact string, compared by its letters.
using Tag = SharedText;

}  // namespace mt

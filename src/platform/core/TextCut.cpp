#include "platform/core/TextCut.h"

#include <cstdio>

namespace mt::text {

namespace {

bool startsCharacter(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

/// Byte offset where character number `index` begins (the size when the text is shorter).
size_t offsetOfCharacter(std::string_view s, size_t index) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (startsCharacter(s[i]) && chars++ == index) return i;
  return s.size();
}

}  // namespace

size_t utf8Length(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += startsCharacter(c);
  return n;
}

std::string utf8Truncate(std::string_view s, size_t maxChars) {
  return std::string(s.substr(0, offsetOfCharacter(s, maxChars)));
}

std::string cutToChars(std::string_view s, size_t maxChars) {
  if (maxChars == 0) return {};
  if (offsetOfCharacter(s, maxChars) == s.size()) return std::string(s);
  return utf8Truncate(s, maxChars - 1) + std::string(kEllipsis);
}

std::string cutToFit(std::string_view s, const Fits& fits) {
  if (fits(s)) return std::string(s);
  auto cut = [&](size_t chars) {
    std::string head = utf8Truncate(s, chars);
    while (!head.empty() && (head.back() == ' ' || head.back() == '\n')) head.pop_back();
    return head + std::string(kEllipsis);
  };
  // Binary search over character counts: the longest start that leaves room for the ellipsis.
  size_t lo = 0, hi = utf8Length(s);
  while (lo < hi) {
    size_t mid = (lo + hi + 1) / 2;
    if (fits(cut(mid)))
      lo = mid;
    else
      hi = mid - 1;
  }
  return cut(lo);
}

std::string cutToWidth(std::string_view s, float maxWidth, const Measure& width) {
  return cutToFit(s, [&](std::string_view t) { return width(t) <= maxWidth; });
}

std::string escapeControls(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    auto u = static_cast<unsigned char>(c);
    // U+0080..U+009F (0xC2 0x80..0x9F) are controls too: some terminals take 0x9B as an escape.
    if (u == 0xC2 && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xE0) == 0x80) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned char>(s[++i]));
      out += hex;
    } else if (u >= 0x20 && u != 0x7F) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      out += hex;
    }
  }
  return out;
}

std::string shortForMessage(std::string_view s, size_t maxChars) {
  // Cut first so a huge value is never copied whole; escapes may then lengthen the short piece.
  return escapeControls(cutToChars(s.substr(0, offsetOfCharacter(s, maxChars + 1)), maxChars));
}

}  // namespace mt::text

#pragma once
// Cutting and cleaning text for places that hold a fixed amount of it: a name box, a column of
// the standings, one line of an error message. Every cut falls between UTF-8 characters.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace mt::text {

/// The mark a cut text ends with.
inline constexpr std::string_view kEllipsis = "\u2026";

/// Number of characters (code points) in UTF-8 text; a stray byte counts as one.
size_t utf8Length(std::string_view text);
/// The first `maxChars` characters of the text (all of it when shorter).
std::string utf8Truncate(std::string_view text, size_t maxChars);
/// The text, or when longer than `maxChars` characters its start and an ellipsis, `maxChars`
/// characters in all.
std::string cutToChars(std::string_view text, size_t maxChars);

/// Whether a candidate text fits where it is to be drawn.
using Fits = std::function<bool(std::string_view)>;
/// The text when it fits, else the longest start of it (trailing spaces dropped) with an ellipsis
/// after it that fits; just the ellipsis when none does. Asks `fits` about log2(length) times,
/// so a very long text costs little more than a short one.
std::string cutToFit(std::string_view text, const Fits& fits);

/// Width of a piece of text in the caller's units (reference pixels for the UI).
using Measure = std::function<float(std::string_view)>;
/// The text, or when wider than `maxWidth` the longest start that fits with an ellipsis after it.
std::string cutToWidth(std::string_view text, float maxWidth, const Measure& width);

/// Control characters (newline, ESC, DEL, ...) written as visible escapes such as \n and \x1b,
/// so that a value from outside cannot break or recolour the line it is printed on.
std::string escapeControls(std::string_view text);
/// A value from outside as it may be echoed in a message: controls escaped, at most `maxChars`.
std::string shortForMessage(std::string_view text, size_t maxChars = 40);

}  // namespace mt::text

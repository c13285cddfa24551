#include "platform/core/SharedText.h"

#include <functional>
#include <set>

namespace mt {

namespace {
/// Every text ever given, each once. They come from code and town data (tags, mesh names), a
/// few dozen in all; the table is never destroyed, since objects of static scenes may go after it
/// would.
const std::string* kept(std::string_view text) {
  static auto* table = new std::set<std::string, std::less<>>();
  auto it = table->find(text);
  if (it == table->end()) it = table->emplace(text).first;
  return &*it;
}
}  // namespace

SharedText::SharedText() : text_(kept({})) {}

SharedText::SharedText(std::string_view text) : text_(kept(text)) {}

}  // namespace mt

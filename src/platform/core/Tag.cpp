#include "platform/core/Tag.h"

#include <functional>
#include <set>

namespace mt {

namespace {
/// Every tag text ever given, each once. Tags come from code and town data, a handful in all; the
/// table is never destroyed, since objects of static scenes may go after it would.
const std::string* kept(std::string_view text) {
  static auto* table = new std::set<std::string, std::less<>>();
  auto it = table->find(text);
  if (it == table->end()) it = table->emplace(text).first;
  return &*it;
}
}  // namespace

Tag::Tag() : text_(kept({})) {}

Tag::Tag(std::string_view text) : text_(kept(text)) {}

}  // namespace mt

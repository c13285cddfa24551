/*
 * Records each requested address first, then passes it to the installed opener only if it counts
 * as a web address; a refused one leaves a log line.
 */
#include "platform/core/AddressOpener.h"

#include <cctype>
#include <string_view>

#include "platform/core/TextCut.h"

namespace mt {

bool AddressOpener::isWebAddress(const std::string& address) {
  auto startsWith = [&](std::string_view scheme) {
    // A bare scheme is refused too, and the indexing below stays in range.
    if (address.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i]) return false;
    return true;
  };
  if (!startsWith("http://") && !startsWith("https://")) return false;
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and be refused.
  for (char c : address)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  return true;
}

void AddressOpener::request(const std::string& address) {
  opened_.push_back(address);
  if (!isWebAddress(address)) {
    runtime_.log().write("not opening \"" + text::shortForMessage(address, 80) +
                         "\": only http and https addresses are opened (check the town's store settings)");
    return;
  }
  if (opener) opener(address);
}

}  // namespace mt

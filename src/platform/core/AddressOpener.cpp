#include "platform/core/AddressOpener.h"

namespace mt {

void AddressOpener::request(const std::string& address) {
  opened_.push_back(address);
  if (opener) opener(address);
}

}  // namespace mt

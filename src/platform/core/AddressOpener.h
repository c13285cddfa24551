#pragma once
// Opens an address (a store or web page) outside the game. The front end that can show pages
// installs the way to open them; every address asked for is also kept in a list, so headless
// runs and tests see what the game asked to open.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"

namespace mt {

class AddressOpener : public FrameService {
 public:
  explicit AddressOpener(Runtime& runtime) : runtime_(runtime) {}
  /// The opener of the running engine (created on first use).
  static AddressOpener& current() { return Runtime::current().service<AddressOpener>(); }
  /// Opens `address` with the platform's opener (none in headless runs); always recorded.
  static void open(const std::string& address) { current().request(address); }
  /// Only web pages leave the game: an http or https address with no spaces or control
  /// characters. Anything else (another scheme, or text the system opener would read as one of
  /// its options) is logged and not opened.
  static bool isWebAddress(const std::string& address);

  /// Installed by the front end; empty in headless runs.
  std::function<void(const std::string&)> opener;
  /// Every address asked for, oldest first.
  const std::vector<std::string>& opened() const { return opened_; }

  void request(const std::string& address);

 private:
  Runtime& runtime_;
  std::vector<std::string> opened_;
};

}  // namespace mt

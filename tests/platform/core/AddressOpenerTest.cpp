/*
 * Runs a table of addresses through the opener with a recording callback in place, then checks
 * which ones got through, that the predicate agrees, and what was recorded and logged.
 */
#include <gtest/gtest.h>

#include "platform/core/AddressOpener.h"
#include "platform/core/HeadlessRunner.h"

using namespace mt;

TEST(AddressOpener, OnlyWebAddressesReachTheSystemOpener) {
  struct Case {
    std::string address;
    // Serves both as the expected answer of isWebAddress and as whether the callback must receive
    // the address.
    bool opened;
  };
  const Case cases[] = {
      {"https://store.example.invalid/app/town.munch.game", true},
      {"http://example.invalid", true},
      {"HTTPS://EXAMPLE.INVALID/", true},
      {"-e", false},
      {"--help", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https:example.invalid", false},
      {"https://", false},
      {"https://example.invalid/a b", false},
      {"https://example.invalid/\n--help", false},
      {"", false},
  };
  HeadlessRunner runner(1);
  std::vector<std::string> reached;
  AddressOpener::current().opener = [&](const std::string& a) { reached.push_back(a); };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    AddressOpener::open(c.address);
    if (c.opened) expected.push_back(c.address);
    EXPECT_EQ(AddressOpener::isWebAddress(c.address), c.opened) << c.address;
  }
  // Vector equality also fixes order and count: exactly the three accepted addresses, unaltered,
  // once each.
  EXPECT_EQ(reached, expected);
  EXPECT_EQ(AddressOpener::current().opened().size(), std::size(cases)) << "every request is recorded";
  std::vector<std::string> log = runner.runtime().log().takeNew().lines;
  ASSERT_FALSE(log.empty());
  // "-e" is the fourth case but the first refused, so index 0 also shows the three accepted before
  // it logged nothing; keep it the first refused case.
  EXPECT_EQ(log[0],
            "not opening \"-e\": only http and https addresses are opened (check the town's store settings)");
}

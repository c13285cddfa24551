#pragma once
// The player profile: every key the game keeps between launches, with its kind and the default
// that each read passes. Behaviours read and write the store through these names and save right
// after their own group of writes (the save is theirs, since some groups write several keys).
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "platform/core/Runtime.h"

namespace profile {

/// `value` + `delta` held to what a key stores: a count stops at the 32-bit limits, never wraps.
inline int saturatingAdd(int value, int64_t delta) {
  return int(std::clamp<int64_t>(int64_t(value) + delta, INT_MIN, INT_MAX));
}

/// An integer key and the value it reads as while it has never been written.
struct IntKey {
  const char* key;
  int fallback;
  int read() const { return mt::Prefs::getInt(key, fallback); }
  void write(int value) const { mt::Prefs::setInt(key, value); }
  /// Reads the value, adds `delta` (saturating) and writes the sum.
  void add(int64_t delta) const { write(saturatingAdd(read(), delta)); }
};

/// A string key and the value it reads as while it has never been written.
struct StringKey {
  const char* key;
  const char* fallback;
  std::string read() const { return mt::Prefs::getString(key, fallback); }
  void write(const std::string& value) const { mt::Prefs::setString(key, value); }
};

/// Coin balance.
inline constexpr IntKey coins{"coins", 100};
/// Account experience towards the next account level.
inline constexpr IntKey Xp{"Xp", 0};
/// Account level, from 1.
inline constexpr IntKey XpLevel{"XpLevel", 1};
/// Best match score.
inline constexpr IntKey Best{"Best", 0};
/// The player's display name; an empty name is a name too (the default only fills an absent key).
inline constexpr StringKey PlayerName{"PlayerName", "You"};
/// Bottles owned.
inline constexpr IntKey speedbottles{"speedbottles", 3};
inline constexpr IntKey dmgbottles{"dmgbottles", 3};
/// Greater than 0 once the bottle shop has started before.
inline constexpr IntKey FirstTime{"FirstTime", 0};
/// Greater than 0 once the player has pressed either bottle toggle.
inline constexpr IntKey Hint{"Hint", 0};
/// Index of the chosen skin.
inline constexpr IntKey selectedSkin{"selectedSkin", 0};
/// The settings panel's switches, each above 0 while on: sound effects, the music loop and
/// vibration.
inline constexpr IntKey SoundOn{"SoundOn", 1};
inline constexpr IntKey MusicOn{"MusicOn", 1};
inline constexpr IntKey VibrationOn{"VibrationOn", 1};
/// Above 0 while reduced motion is on: no camera shake, gentler pop-ups.
inline constexpr IntKey ReducedMotion{"ReducedMotion", 0};

/// Every integer key with a fixed name, in the order above: what a recording keeps of the profile.
inline constexpr IntKey kIntKeys[] = {coins,      Xp,          XpLevel,      Best,         speedbottles,
                                      dmgbottles, FirstTime,   Hint,         selectedSkin, SoundOn,
                                      MusicOn,    VibrationOn, ReducedMotion};

/// A key whose name is made at run time (skins and ranks).
struct NamedIntKey {
  std::string key;
  int fallback;
  int read() const { return mt::Prefs::getInt(key, fallback); }
  void write(int value) const { mt::Prefs::setInt(key, value); }
};

/// The unlock key of a skin: "u" and the index in plain decimal ("u0", "u4"); above 0 when the
/// skin is unlocked.
inline NamedIntKey skinKey(int index) {
  return {"u" + std::to_string(index), 0};
}

/// The account ranks from the lowest; "Unranked" comes before them and has no key. A rank's key
/// is its display text exactly; it holds a value above 0 once reached.
inline constexpr const char* kRankNames[] = {
    "Bronze 1",  "Bronze 2",  "Bronze 3", "Bronze 4", "Silver 1", "Silver 2",  "Silver 3",
    "Silver 4",  "Gold 1",    "Gold 2",   "Gold 3",   "Gold 4",   "Diamond 1", "Diamond 2",
    "Diamond 3", "Diamond 4", "Master 1", "Master 2", "Master 3", "Master 4",  "Challenger 1"};
inline NamedIntKey rankKey(std::string rankName) {
  return {std::move(rankName), 0};
}

/// Flag-like integers count as set when greater than 0, whatever the value.
inline bool isSet(int value) {
  return value > 0;
}

/// Makes every write so far persistent.
inline void save() {
  mt::Prefs::save();
}

}  // namespace profile

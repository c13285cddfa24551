/*
 * Shows the tip if the profile's FirstTime flag is not set.
 */
#include "hud/FirstMatchTip.h"

#include "progression/Profile.h"

void FirstMatchTip::awake() {
  mt::setActive(tip, !profile::isSet(profile::FirstTime.read()));
}

/*
 * Exposes the simulated ad networks to scripts as a table of class-wide fields and operations.
 * Each field and operation fetches the SimulatedAds service of the current runtime when it is
 * used, so the object itself holds no state. Operations only queue the ad's callbacks, which run
 * later from the frame loop, and with no ad on screen the ones that act on an ad do nothing.
 */
#include "platform/ads/AdSimulator.h"

#include "platform/ads/SimulatedAds.h"
#include "platform/inspect/Inspect.h"

namespace mt {

namespace {

SimulatedAds& ads() {
  return Runtime::current().service<SimulatedAds>();
}

/// A class-wide field that reads and writes one of the networks' settings.
template <class T>
inspect::Field setting(std::string name, T SimulatedAds::Settings::*member) {
  // The value is parsed into a temporary first, so a refused one leaves the setting as it was.
  inspect::Field f;
  f.name = std::move(name);
  f.isStatic = true;
  f.writable = true;
  f.get = [member](const Behaviour*) { return inspect::Traits<T>::get(ads().settings.*member); };
  f.set = [member](Behaviour*, const inspect::Value& v) {
    T value{};
    if (!inspect::Traits<T>::set(value, v)) return false;
    // Negative numbers are refused for each float setting, the upper bound of 1 only for fillRate:
    // loadSeconds takes 3, fillRate refuses 1.2. The test is compiled for floats only, since a
    // bool member pointer cannot be compared with fillRate's.
    if constexpr (std::is_same_v<T, float>)
      if (value < 0 || (member == &SimulatedAds::Settings::fillRate && value > 1)) return false;
    ads().settings.*member = value;
    return true;
  };
  return f;
}

/// A class-wide value computed from the networks' state.
inspect::Field reading(std::string name, std::function<inspect::Value()> fn) {
  inspect::Field f;
  f.name = std::move(name);
  f.isStatic = true;
  f.get = [fn](const Behaviour*) { return fn(); };
  f.set = [](Behaviour*, const inspect::Value&) { return false; };
  return f;
}

}  // namespace

void AdSimulator::CloseAd() {
  ads().end(SimulatedAds::Ending::Close);
}
void AdSimulator::SkipAd() {
  ads().end(SimulatedAds::Ending::Skip);
}
void AdSimulator::FinishAd() {
  ads().end(SimulatedAds::Ending::Finish);
}
void AdSimulator::ClickAd() {
  ads().click();
}
// Calls add up: two of them fail the next two requests. A load already under way is not affected.
void AdSimulator::FailNextLoad() {
  ads().failNextLoads(1);
}

const inspect::ClassInfo& AdSimulator::describe() {
  // Built once, on first use; the fields hold no service pointer, so the table stays good for a
  // later runtime.
  static const inspect::ClassInfo info = [] {
    inspect::ClassInfo built = inspect::ClassBuilder<AdSimulator>("AdSimulator")
                                   .op("CloseAd", &AdSimulator::CloseAd)
                                   .op("SkipAd", &AdSimulator::SkipAd)
                                   .op("FinishAd", &AdSimulator::FinishAd)
                                   .op("ClickAd", &AdSimulator::ClickAd)
                                   .op("FailNextLoad", &AdSimulator::FailNextLoad)
                                   .build();
    built.fields.push_back(setting("fillRate", &SimulatedAds::Settings::fillRate));
    built.fields.push_back(setting("loadSeconds", &SimulatedAds::Settings::loadSeconds));
    built.fields.push_back(setting("autoClose", &SimulatedAds::Settings::autoClose));
    // What is on screen, the oldest first: "Interstitial at Default", "Video rewardedVideo", ...
    built.fields.push_back(reading("onScreen", [] {
      std::vector<inspect::Value> labels;
      for (const SimulatedAds::OnScreen& ad : ads().onScreen())
        labels.push_back(inspect::Value::ofString(ad.label));
      return inspect::Value::ofList(std::move(labels));
    }));
    // Where the banner shows: top, bottom or custom; null when none is on screen.
    built.fields.push_back(reading("banner", [] {
      const SimulatedAds::BannerView* b = ads().banner();
      return b ? inspect::Value::ofString(bannerPositionName(b->position)) : inspect::Value::null();
    }));
    return built;
  }();
  return info;
}

}  // namespace mt

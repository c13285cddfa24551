#pragma once
// Local stand-ins for the three ad networks. A load takes `loadSeconds` of game time and fills
// with the chance `fillRate`, drawn from the engine's random source (so a seed replays the same
// fills). Callbacks and results are delivered from the frame loop (after routines), on the
// main thread. A shown interstitial or video stays "on screen" until it is closed, skipped or
// finished: the desktop window draws it and lets the player close it; without a window it
// ends by itself after its length, unless `autoClose` is switched off.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdNetwork.h"
#include "platform/ads/InterstitialNetwork.h"
#include "platform/ads/VideoAdService.h"
#include "platform/core/Runtime.h"

namespace mt {

class SimulatedAds : public FrameService {
 public:
  struct Settings {
    float loadSeconds = 1.5f;         ///< game seconds from a load request to its answer
    float fillRate = 0.9f;            ///< share of loads that fill, in [0, 1]
    bool autoClose = true;            ///< shown ads end by themselves after their length
    float interstitialSeconds = 5.f;  ///< how long an interstitial stays before it closes itself
    float videoSeconds = 5.f;         ///< length of a video
    float skipAfterSeconds = 2.f;     ///< a video can be skipped from this moment on
    /// Placements the video service loads once initialized (the default one is always there).
    std::vector<std::string> videoPlacements;
  };

  /// How the player ends an ad on screen. An interstitial closes whichever it is; a video that
  /// is closed counts as skipped.
  enum class Ending { Close, Skip, Finish };

  /// One ad on screen, as the window draws it.
  struct OnScreen {
    enum class Kind { Interstitial, Video };
    Kind kind = Kind::Interstitial;
    std::string label;    ///< which network or placement, for the overlay
    double shownAt = 0;   ///< game time of the show (seconds)
    float length = 5.f;   ///< seconds
    float skipAfter = 0;  ///< videos: seconds before the skip control shows
  };

  /// The banner on screen, if any.
  struct BannerView {
    BannerPosition position = BannerPosition::Bottom;  ///< Top, Bottom or Custom
    float offset = 0;                                  ///< Custom: points below the top
    int height = 50;                                   ///< points
  };

  explicit SimulatedAds(Runtime& runtime);
  ~SimulatedAds() override;

  Settings settings;

  AdNetwork& network();
  InterstitialNetwork& secondNetwork();
  VideoAdService& video();

  // --- What a front end or automation drives. --------------------------------------------------
  /// Ads on screen, the oldest first; the last one is on top.
  std::vector<OnScreen> onScreen() const;
  /// Seconds the top ad has been on screen (0 with none).
  float topElapsed() const;
  /// Ends the ad on top; false when none is on screen.
  bool end(Ending how);
  /// The player tapped the ad on top (interstitials report a click).
  bool click();
  /// The ad on top goes away without a close (interstitials report only the activity's end).
  bool tearDown();
  /// The next `count` load requests fail, whatever the fill rate.
  void failNextLoads(int count = 1) { failNext_ += count; }
  /// The banner on screen: loaded, shown and not disposed. Null when there is none.
  const BannerView* banner() const;

  void lateFrame() override;

  // --- For the simulated ads themselves. -------------------------------------------------------
  /// Runs `fn` from the frame loop once `delaySeconds` of game time have passed (0: this frame's
  /// delivery pass, or the next one).
  void schedule(float delaySeconds, std::function<void()> fn);
  /// Answers a load request after loadSeconds: `filled` true, or false with an error text.
  void answerLoad(std::function<void(bool filled, const std::string& error)> done);
  /// Puts an ad on screen; `ended` runs when it goes (from end(), tearDown() or autoClose).
  void putOnScreen(OnScreen ad, std::function<void(Ending)> ended, std::function<void()> clicked,
                   std::function<void()> tornDown);
  Runtime& runtime() { return runtime_; }

  class Network;
  class SecondNetwork;
  class Video;

 private:
  struct Timed {
    double due;
    uint64_t order;
    std::function<void()> fn;
  };
  struct Shown {
    OnScreen view;
    std::function<void(Ending)> ended;
    std::function<void()> clicked, tornDown;
  };

  Runtime& runtime_;
  std::unique_ptr<Network> network_;
  std::unique_ptr<SecondNetwork> second_;
  std::unique_ptr<Video> video_;
  std::vector<Timed> timed_;
  uint64_t order_ = 0;
  std::vector<Shown> shown_;
  int failNext_ = 0;
};

}  // namespace mt

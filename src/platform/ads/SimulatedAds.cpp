/*
 * Plays the ad networks inside the engine, built on one queue of timed callbacks (`timed_`) and
 * one stack of shown ads (`shown_`). Ad objects and networks hand their load requests to
 * `answerLoad` and their shows to `putOnScreen`, and keep their own small state flags. `end`,
 * `click` and `tearDown` act on the back of the stack, and what they cause is queued rather than
 * run. `lateFrame` then retires ads that have run out and drains the queue, so game callbacks run
 * from there and not inside the call that caused them.
 */
#include "platform/ads/SimulatedAds.h"

#include <algorithm>

#include "platform/ads/Ads.h"
#include "platform/core/Object.h"

namespace mt {

namespace {

/// Callbacks of one ad: dropped once the ad is disposed or the object it was registered with
/// is gone.
struct Delivery {
  bool disposed = false;
  // Tells "never registered" from "owner gone", since `owner` is empty in both cases. An ad
  // without an owner delivers until it is disposed.
  bool registered = false;
  Ref<Object> owner;
  bool open() const { return !disposed && (!registered || owner); }
  template <class Fn, class... Args>
  void call(const Fn& fn, Args&&... args) const {
    // Tested at the moment of delivery, so disposing an ad also silences callbacks that are
    // already queued. A callback the game did not set is skipped.
    if (open() && fn) fn(std::forward<Args>(args)...);
  }
};

}  // namespace

// --- First network -------------------------------------------------------------------------------

class SimBanner final : public BannerAd, public std::enable_shared_from_this<SimBanner> {
 public:
  // `showCounter` belongs to the network and is shared by its banners, which makes their show
  // orders comparable. The banner keeps references to it and to `ads`, so both must outlive it.
  SimBanner(SimulatedAds& ads, BannerSize size, uint64_t& showCounter)
      : ads_(ads), size_(size), showCounter_(showCounter) {}

  void registerWith(Object& owner) override {
    delivery_.registered = true;
    delivery_.owner = owner;
  }
  void load() override {
    if (delivery_.disposed) return;
    // A weak handle, so a waiting answer does not keep a banner alive that the game has let go.
    std::weak_ptr<SimBanner> self = shared_from_this();
    ads_.answerLoad([self](bool filled, const std::string& error) {
      auto b = self.lock();
      if (!b || !b->delivery_.open()) return;
      // A banner placed before it loaded appears now; one placed by onLoaded counts there.
      bool placedBefore = b->view_.position != BannerPosition::None;
      // Set before the callbacks, so that a `show` made inside `onLoaded` finds the banner loaded
      // and counts its impression. A repeated load overwrites this too: if it fails, a banner on
      // screen disappears.
      b->loaded_ = filled;
      // Queued, so it still reaches the game after `onLoaded` below.
      if (filled && placedBefore) b->impression();
      if (filled)
        b->delivery_.call(b->onLoaded);
      else
        b->delivery_.call(b->onFailed, error);
    });
  }
  void show(BannerPosition position) override {
    // None and Custom are ignored here; a custom place needs the offset of the other overload.
    if (position != BannerPosition::Top && position != BannerPosition::Bottom) return;
    placeAt({position, 0, size_.height});
  }
  void show(float offset) override { placeAt({BannerPosition::Custom, offset, size_.height}); }
  bool isValid() const override { return loaded_ && !delivery_.disposed; }
  void dispose() override { delivery_.disposed = true; }
  bool alive() const override { return !delivery_.disposed; }
  std::optional<BannerPlace> place() const override {
    if (!visible()) return std::nullopt;
    // In points from the top of a screen 640 high: a banner of height 50 at the bottom gives {590,
    // 50}.
    const float h = float(view_.height), screen = 640;
    switch (view_.position) {
      case BannerPosition::Top:
        return BannerPlace{0, h};
      case BannerPosition::Bottom:
        return BannerPlace{screen - h, h};
      default:
        return BannerPlace{view_.offset, h};
    }
  }

  /// On screen: loaded, placed and not disposed.
  bool visible() const { return isValid() && view_.position != BannerPosition::None; }
  const SimulatedAds::BannerView& view() const { return view_; }
  uint64_t shownOrder() const { return shownOrder_; }

 private:
  void placeAt(SimulatedAds::BannerView v) {
    if (delivery_.disposed) return;
    // Read before `view_` changes. Moving a visible banner renews its order but counts no new
    // impression, and placing an unloaded one leaves the impression to the load's answer.
    bool wasVisible = visible();
    view_ = v;
    shownOrder_ = ++showCounter_;
    if (!wasVisible && visible()) impression();
  }
  void impression() {
    std::weak_ptr<SimBanner> self = shared_from_this();
    ads_.schedule(0, [self] {
      if (auto b = self.lock()) b->delivery_.call(b->onImpression);
    });
  }

  SimulatedAds& ads_;
  BannerSize size_;
  uint64_t& showCounter_;
  Delivery delivery_;
  bool loaded_ = false;
  // Starts at None, not at the struct's own default of Bottom, so a loaded banner stays hidden
  // until it is placed.
  SimulatedAds::BannerView view_{BannerPosition::None, 0, 50};
  uint64_t shownOrder_ = 0;
};

class SimInterstitial final : public InterstitialAd, public std::enable_shared_from_this<SimInterstitial> {
 public:
  SimInterstitial(SimulatedAds& ads, std::string placement) : ads_(ads), placement_(std::move(placement)) {}

  void registerWith(Object& owner) override {
    delivery_.registered = true;
    delivery_.owner = owner;
  }
  void load() override {
    // An ad object is good for one show: once shown it never loads again. A failed load leaves all
    // three flags false, so it may be retried.
    if (delivery_.disposed || loading_ || loaded_ || shown_) return;
    loading_ = true;
    std::weak_ptr<SimInterstitial> self = shared_from_this();
    ads_.answerLoad([self](bool filled, const std::string& error) {
      auto ad = self.lock();
      if (!ad) return;
      // The flags change even when delivery is closed, and before the callbacks, so `onFailed` may
      // call `load` again and `onLoaded` may call `show` at once.
      ad->loading_ = false;
      ad->loaded_ = filled;
      if (filled)
        ad->delivery_.call(ad->onLoaded);
      else
        ad->delivery_.call(ad->onFailed, error);
    });
  }
  void show() override {
    if (!isValid()) return;
    // Makes `isValid` false, so a second `show` does nothing.
    shown_ = true;
    SimulatedAds::OnScreen view;
    view.kind = SimulatedAds::OnScreen::Kind::Interstitial;
    view.label = placement_.empty() ? "Interstitial" : "Interstitial " + placement_;
    view.length = ads_.settings.interstitialSeconds;
    // The ad holds itself while it is on screen, even if the game lets go of its handle.
    auto self = shared_from_this();
    ads_.putOnScreen(
        view,
        [self](SimulatedAds::Ending) {
          // Closing reports both events in this order, however the ad was ended. If the game
          // disposes the ad in `onClosed`, the second call is dropped.
          self->delivery_.call(self->onClosed);
          self->delivery_.call(self->onActivityDestroyed);
        },
        [self] { self->delivery_.call(self->onClicked); },
        [self] { self->delivery_.call(self->onActivityDestroyed); });
    ads_.schedule(0, [self] { self->delivery_.call(self->onImpression); });
  }
  bool isValid() const override { return loaded_ && !shown_ && !delivery_.disposed; }
  // An ad already on screen stays there until it is ended, but reports nothing more.
  void dispose() override { delivery_.disposed = true; }

 private:
  SimulatedAds& ads_;
  std::string placement_;
  Delivery delivery_;
  bool loading_ = false, loaded_ = false, shown_ = false;
};

class SimulatedAds::Network final : public AdNetwork {
 public:
  explicit Network(SimulatedAds& ads) : ads_(ads) {}
  bool isInitialized() const override { return initialized_; }
  void initialize() override { initialized_ = true; }
  std::shared_ptr<BannerAd> createBanner(const std::string&, BannerSize size) override {
    auto b = std::make_shared<SimBanner>(ads_, size, showCounter_);
    // The list holds weak handles and the game owns the banners; clearing dead entries here keeps
    // it from growing with each banner made.
    std::erase_if(banners_, [](const std::weak_ptr<SimBanner>& w) { return w.expired(); });
    banners_.push_back(b);
    return b;
  }
  std::shared_ptr<InterstitialAd> createInterstitial(const std::string& placementId) override {
    return std::make_shared<SimInterstitial>(ads_, placementId);
  }
  /// The banner placed last among those on screen.
  const BannerView* banner() const {
    const SimBanner* best = nullptr;
    for (const auto& w : banners_)
      if (auto b = w.lock(); b && b->visible() && (!best || b->shownOrder() > best->shownOrder()))
        best = b.get();
    // Points into the banner itself, so it is valid only as long as the game keeps that banner.
    return best ? &best->view() : nullptr;
  }

 private:
  SimulatedAds& ads_;
  bool initialized_ = false;
  // Raised before use, so the first placement gets 1 and 0 means never placed.
  uint64_t showCounter_ = 0;
  std::vector<std::weak_ptr<SimBanner>> banners_;
};

// --- Second network ------------------------------------------------------------------------------

class SimulatedAds::SecondNetwork final : public InterstitialNetwork {
 public:
  explicit SecondNetwork(SimulatedAds& ads) : ads_(ads) {}
  bool hasInterstitial(const std::string& location) const override {
    auto it = slots_.find(location);
    return it != slots_.end() && it->second == Slot::Cached;
  }
  void cacheInterstitial(const std::string& location) override {
    // A location seen for the first time gets a new slot, which starts as Empty.
    Slot& slot = slots_[location];
    if (slot != Slot::Empty) return;
    slot = Slot::Caching;
    // Capturing `this` works because the service owns both this network and the queue, and
    // destroying the queue runs nothing.
    ads_.answerLoad([this, location](bool filled, const std::string&) {
      slots_[location] = filled ? Slot::Cached : Slot::Empty;
    });
  }
  void showInterstitial(const std::string& location) override {
    if (!hasInterstitial(location)) return;
    // Emptied at the show, not at the close, so the next one can be cached while this one is still
    // on screen.
    slots_[location] = Slot::Empty;
    OnScreen view;
    view.kind = OnScreen::Kind::Interstitial;
    view.label = "Interstitial at " + location;
    view.length = ads_.settings.interstitialSeconds;
    ads_.putOnScreen(
        view, [](Ending) {}, [] {}, [] {});
  }

 private:
  // Empty must stay first: it is the zero value that the map gives a new entry.
  enum class Slot { Empty, Caching, Cached };
  SimulatedAds& ads_;
  std::map<std::string, Slot, std::less<>> slots_;
};

// --- Video service -------------------------------------------------------------------------------

class SimulatedAds::Video final : public VideoAdService {
 public:
  explicit Video(SimulatedAds& ads) : ads_(ads) {}
  bool isInitialized() const override { return initialized_; }
  void initialize(const std::string&) override {
    if (initialized_) return;
    initialized_ = true;
    loadPlacement(kDefaultPlacement);
    // Read once, so placements must be in the settings before this call; one added later never
    // becomes ready. Repeating a name is harmless, as `loadPlacement` skips one already loading.
    for (const std::string& p : ads_.settings.videoPlacements) loadPlacement(p);
  }
  bool isReady(const std::string& placement) const override {
    auto it = placements_.find(placement);
    return initialized_ && it != placements_.end() && it->second == State::Ready;
  }
  void show(const std::string& placement, ResultCallback onResult) override {
    if (!isReady(placement)) {
      // Queued, so the caller never gets its result from inside `show`.
      if (onResult) ads_.schedule(0, [onResult] { onResult(ShowResult::Failed); });
      return;
    }
    // The next video of this placement loads while this one plays.
    placements_[placement] = State::Empty;
    // Needs the Empty state set just above, or it would return at once. With the default 1.5
    // second load and 5 second video, a first-try fill is ready 3.5 seconds before this one runs
    // out.
    loadPlacement(placement);
    OnScreen view;
    view.kind = OnScreen::Kind::Video;
    view.label = "Video " + placement;
    view.length = ads_.settings.videoSeconds;
    view.skipAfter = ads_.settings.skipAfterSeconds;
    auto result = [onResult](ShowResult r) {
      if (onResult) onResult(r);
    };
    // `end` and `tearDown` both take the ad off the stack, so just one of these callbacks runs and
    // the request gets a single result. Close counts as Skipped, a teardown as Failed.
    ads_.putOnScreen(
        view,
        [result](Ending how) { result(how == Ending::Finish ? ShowResult::Finished : ShowResult::Skipped); },
        [] {}, [result] { result(ShowResult::Failed); });
  }

 private:
  enum class State { Empty, Loading, Ready };
  void loadPlacement(const std::string& placement) {
    State& s = placements_[placement];
    if (s != State::Empty) return;
    s = State::Loading;
    ads_.answerLoad([this, placement](bool filled, const std::string&) {
      // Back to Empty first, or the retry below would take the placement for one still loading.
      // With 1.5 second loads, requests at 0, 1.5 and 3 follow one another until one fills.
      placements_[placement] = State::Empty;
      if (filled)
        placements_[placement] = State::Ready;
      else
        loadPlacement(placement);  // the service keeps trying on its own
    });
  }

  SimulatedAds& ads_;
  bool initialized_ = false;
  std::map<std::string, State, std::less<>> placements_;
};

// --- The service ---------------------------------------------------------------------------------

SimulatedAds::SimulatedAds(Runtime& runtime)
    : runtime_(runtime),
      network_(std::make_unique<Network>(*this)),
      second_(std::make_unique<SecondNetwork>(*this)),
      video_(std::make_unique<Video>(*this)) {}

// Defined here, where the three network classes are complete, as `unique_ptr` needs that to delete
// them.
SimulatedAds::~SimulatedAds() = default;

AdNetwork& SimulatedAds::network() {
  return *network_;
}
InterstitialNetwork& SimulatedAds::secondNetwork() {
  return *second_;
}
VideoAdService& SimulatedAds::video() {
  return *video_;
}

// A negative delay counts as 0. `order_` settles ties: of two entries due at the same time, the
// one requested first runs first.
void SimulatedAds::schedule(float delaySeconds, std::function<void()> fn) {
  timed_.push_back({runtime_.time() + std::max(0.f, delaySeconds), order_++, std::move(fn)});
}

void SimulatedAds::answerLoad(std::function<void(bool, const std::string&)> done) {
  // Forced failures are used up at the request, in request order, so they do not touch loads
  // already waiting. The fill rate, in contrast, is read when the answer comes.
  bool forcedFailure = failNext_ > 0;
  if (forcedFailure) --failNext_;
  schedule(settings.loadSeconds, [this, forcedFailure, done = std::move(done)] {
    if (forcedFailure) return done(false, "Simulated load failure");
    // The fill is drawn when the answer comes; a sure outcome draws nothing.
    float rate = settings.fillRate;
    bool filled = rate >= 1.f || (rate > 0.f && runtime_.random().value() < rate);
    done(filled, filled ? "" : "No fill");
  });
}

void SimulatedAds::putOnScreen(OnScreen ad, std::function<void(Ending)> ended, std::function<void()> clicked,
                               std::function<void()> tornDown) {
  ad.shownAt = runtime_.time();
  shown_.push_back({std::move(ad), std::move(ended), std::move(clicked), std::move(tornDown)});
}

std::vector<SimulatedAds::OnScreen> SimulatedAds::onScreen() const {
  std::vector<OnScreen> out;
  for (const Shown& s : shown_) out.push_back(s.view);
  return out;
}

float SimulatedAds::topElapsed() const {
  return shown_.empty() ? 0.f : float(runtime_.time() - shown_.back().view.shownAt);
}

bool SimulatedAds::end(Ending how) {
  if (shown_.empty()) return false;
  using K = InputEvent::Kind;
  runtime_.noteInput(InputEvent(how == Ending::Close  ? K::AdClose
                                : how == Ending::Skip ? K::AdSkip
                                                      : K::AdFinish));
  // The queued closure takes over the whole entry, and with it the ad's hold on itself, until
  // `ended` has run.
  Shown top = std::move(shown_.back());
  shown_.pop_back();
  // The player acts between frames; the ad's callbacks come from the frame loop as always.
  schedule(0, [top = std::move(top), how] { top.ended(how); });
  return true;
}

bool SimulatedAds::click() {
  if (shown_.empty()) return false;
  runtime_.noteInput(InputEvent(InputEvent::Kind::AdTap));
  // A copy, because the ad stays on screen and can be tapped again.
  schedule(0, shown_.back().clicked);
  return true;
}

// Runs `tornDown` in place of `ended` and, unlike `end`, notes no input.
bool SimulatedAds::tearDown() {
  if (shown_.empty()) return false;
  Shown top = std::move(shown_.back());
  shown_.pop_back();
  schedule(0, top.tornDown);
  return true;
}

const SimulatedAds::BannerView* SimulatedAds::banner() const {
  return network_->banner();
}

// Expired ads go first, so their callbacks are delivered in this same pass. The tolerance of 1e-9
// absorbs rounding in the clock: an ad of 5 seconds shown at 2 ends in the frame at 7.
void SimulatedAds::lateFrame() {
  // Ads that have run their length end by themselves when nobody is there to close them.
  if (settings.autoClose)
    for (size_t i = shown_.size(); i-- > 0;)
      if (runtime_.time() - shown_[i].view.shownAt + 1e-9 >= shown_[i].view.length) {
        Shown s = std::move(shown_[i]);
        // Walking from the back keeps the indices still to visit valid after an erase. Ads under
        // the top one expire too.
        shown_.erase(shown_.begin() + long(i));
        schedule(0, [s = std::move(s)] { s.ended(Ending::Finish); });
      }
  // Deliver what is due, in due time and then request order; a callback may schedule more.
  for (;;) {
    auto due = std::min_element(timed_.begin(), timed_.end(), [](const Timed& a, const Timed& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    if (due == timed_.end() || due->due > runtime_.time() + 1e-9) break;
    // Taken out and erased before the call, since the callback may add to `timed_` and invalidate
    // `due`. What it adds with no delay runs in this same loop.
    std::function<void()> fn = std::move(due->fn);
    timed_.erase(due);
    fn();
  }
}

// These accessors look the service up on each call, so they follow whichever engine is current.
AdNetwork& Ads::network() {
  return Runtime::current().service<SimulatedAds>().network();
}
InterstitialNetwork& Ads::secondNetwork() {
  return Runtime::current().service<SimulatedAds>().secondNetwork();
}
VideoAdService& Ads::video() {
  return Runtime::current().service<SimulatedAds>().video();
}

}  // namespace mt

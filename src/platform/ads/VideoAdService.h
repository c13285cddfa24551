#pragma once
// The video ad service: video placements that load on their own once the service is initialized.
#include <functional>
#include <string>

namespace mt {

class VideoAdService {
 public:
  /// How a show request ended.
  enum class ShowResult { Failed, Skipped, Finished };
  using ResultCallback = std::function<void(ShowResult)>;

  /// The plain video placement (no reward).
  static constexpr const char* kDefaultPlacement = "video";

  virtual ~VideoAdService() = default;
  virtual bool isInitialized() const = 0;
  /// Starts the service for `gameId`; its placements begin to load.
  virtual void initialize(const std::string& gameId) = 0;
  /// A video of `placement` has loaded and can be shown now.
  virtual bool isReady(const std::string& placement = kDefaultPlacement) const = 0;
  /// Shows a video of `placement`. The callback, if any, gets one result per request: Failed
  /// at once (next frame) when nothing is ready, else Skipped or Finished when the video ends.
  virtual void show(const std::string& placement = kDefaultPlacement, ResultCallback onResult = {}) = 0;
};

}  // namespace mt

#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace mt {

/// The persistent key-value store behind the player profile. Keys are exact, case-sensitive
/// strings; a read gives the default when the key was never written. Writes are held in memory
/// until save() commits them all at once.
class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;
  virtual int getInt(const std::string& key, int defaultValue) const = 0;
  virtual std::string getString(const std::string& key, const std::string& defaultValue) const = 0;
  virtual void setInt(const std::string& key, int value) = 0;
  virtual void setString(const std::string& key, const std::string& value) = 0;
  /// Makes every write so far persistent. False when that failed: the writes stay in memory and
  /// saveError() says why.
  virtual bool save() = 0;
  /// Why the last save failed; empty after one that succeeded.
  virtual std::string saveError() const { return {}; }
};

/// A store that lives in memory only (tests, and the fallback when no profile can be kept).
class MemoryPreferenceStore : public PreferenceStore {
 public:
  using Value = std::variant<int, std::string>;
  MemoryPreferenceStore() = default;
  /// Stands in for a profile that could not be kept: every save fails, saying `whyNotKept`.
  explicit MemoryPreferenceStore(std::string whyNotKept) : whyNotKept_(std::move(whyNotKept)) {}
  int getInt(const std::string& key, int defaultValue) const override {
    auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<int>(it->second)) return defaultValue;
    return std::get<int>(it->second);
  }
  std::string getString(const std::string& key, const std::string& defaultValue) const override {
    auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<std::string>(it->second)) return defaultValue;
    return std::get<std::string>(it->second);
  }
  void setInt(const std::string& key, int value) override { values_[key] = value; }
  void setString(const std::string& key, const std::string& value) override { values_[key] = value; }
  bool save() override {
    ++saves;
    return whyNotKept_.empty();
  }
  std::string saveError() const override { return whyNotKept_; }
  int saves = 0;

 private:
  std::map<std::string, Value> values_;
  std::string whyNotKept_;
};

}  // namespace mt

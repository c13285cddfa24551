#include "desktop/web/Page.h"

#include <emscripten.h>

#include <utility>

namespace mt::desktop::web {

namespace {

/// Copies the page's files to IndexedDB in the background (page.js runs one copy at a time).
void storeInPage() {
  EM_ASM(Module.storeProfile(););
}

class PageStore : public PreferenceStore {
 public:
  explicit PageStore(std::unique_ptr<PreferenceStore> inner) : inner_(std::move(inner)) {}
  int getInt(const std::string& key, int defaultValue) const override {
    return inner_->getInt(key, defaultValue);
  }
  std::string getString(const std::string& key, const std::string& defaultValue) const override {
    return inner_->getString(key, defaultValue);
  }
  void setInt(const std::string& key, int value) override { inner_->setInt(key, value); }
  void setString(const std::string& key, const std::string& value) override { inner_->setString(key, value); }
  bool save() override {
    bool saved = inner_->save();
    if (saved) storeInPage();
    return saved;
  }
  std::string saveError() const override { return inner_->saveError(); }

 private:
  std::unique_ptr<PreferenceStore> inner_;
};

std::function<std::string(const std::string&)>& automation() {
  static std::function<std::string(const std::string&)> answer;
  return answer;
}

std::function<void()>& saver() {
  static std::function<void()> save;
  return save;
}

}  // namespace

std::unique_ptr<PreferenceStore> keptInPage(std::unique_ptr<PreferenceStore> store) {
  return std::make_unique<PageStore>(std::move(store));
}

void setAutomation(std::function<std::string(const std::string&)> answer) {
  automation() = std::move(answer);
}

void setSaver(std::function<void()> save) {
  saver() = std::move(save);
}

}  // namespace mt::desktop::web

// Called by the page's script.
extern "C" {

/// One automation line; the answer stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* munchtown_automate(const char* line) {
  static std::string answer;
  auto& handle = mt::desktop::web::automation();
  answer = handle ? handle(line) : R"({"ok":false,"error":"the game has not started yet"})";
  return answer.c_str();
}

/// The page is being hidden or closed: the profile is saved and stored.
EMSCRIPTEN_KEEPALIVE void munchtown_save() {
  if (auto& save = mt::desktop::web::saver()) save();
}
}

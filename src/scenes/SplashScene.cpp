// The splash scene: the game's name on a sunny background, a loading note, and the behaviour
// that moves on to the game scene.
#include "platform/camera/Camera.h"
#include "scenes/Game.h"
#include "scenes/UiKit.h"
#include "shell/Splash.h"

namespace game {

void buildSplashScene(mt::Scene& s) {
  mt::Object& cam = s.create("Main Camera");
  cam.add<mt::Camera>().background = {1.0f, 0.8f, 0.35f, 1};
  cam.transform().setPosition({0, 10, -10});

  mt::Object& c = ui::canvas(s, "SplashCanvas");
  ui::panel(s, c, "Backdrop", {{0.5f, 0.5f}, {0, 0}, mt::kReferenceCanvas}, {1.0f, 0.8f, 0.35f, 1},
            mt::Image::Shape::Rect)
      .get<mt::RectTransform>()
      ->stretch = true;
  ui::panel(s, c, "Badge", {{0.5f, 0.5f}, {0, 180}, {520, 520}}, {1.0f, 0.93f, 0.7f, 1},
            mt::Image::Shape::Circle);
  ui::label(s, c, "Title", {{0.5f, 0.5f}, {0, 200}, {1000, 200}}, "MUNCH TOWN", 150, ui::kCoral).bold = true;
  ui::label(s, c, "Studio", {{0.5f, 0}, {0, 140}, {900, 70}}, "a little game about a big appetite", 44,
            ui::kInk);
  mt::Text& loading =
      ui::label(s, c, "Loading", {{0.5f, 0.5f}, {0, -260}, {700, 100}}, "Loading...", 64, ui::kInk);
  loading.object().setActive(false);

  mt::Object& o = s.create("Splash");
  o.add<Splash>()._loading = loading.object();
}

}  // namespace game

/*
 * Fills a scene with a small town, animals walking in circles, effects that come and go, and a
 * match screen of UI elements. buildDemoScene creates it all in one pass through small helpers,
 * which return references so that the calling code can add components or adjust a material
 * afterwards. From then on the motion comes from two behaviours: one moves its object in fixed
 * steps and triggers bites, the other spawns and removes effects frame by frame. Scores, names and
 * the timer text are constants, and places come from loop indices instead of random numbers, so
 * the same villager count gives the same layout.
 */
#include "desktop/demo/DemoScene.h"

#include <cmath>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/camera/Camera.h"
#include "platform/core/Runtime.h"
#include "platform/render/MeshNames.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"

namespace mt::desktop {

namespace {

// Walks its object round a circle, facing the way it goes; bites now and then.
class DemoWalker : public Behaviour {
 public:
  Vec3 center{0};
  // `speed` is distance along the circle per second, and its sign picks the direction; `radius` is
  // divided by, so it must not be zero. A `biteEvery` of 0 means the walker does not bite.
  float radius = 4, speed = 1, angle = 0, biteEvery = 0;
  float since = 0;
  void fixedUpdate() override {
    // Arc length over radius gives the angle, so walkers of equal speed cover equal ground on any
    // circle. The player, at speed 2.5 and radius 3, turns about 0.83 radians a second, a lap in
    // roughly 7.5 seconds.
    angle += speed * Runtime::kFixedStep / radius;
    // The place is computed afresh from centre and angle, so whatever position the object was
    // created at is replaced at the first step.
    Vec3 p = center + Vec3(std::sin(angle), 0, std::cos(angle)) * radius;
    // The derivative of the position by the angle, which is the heading while the angle grows.
    // With a negative speed the angle shrinks, hence the flip below.
    Vec3 dir(std::cos(angle), 0, -std::sin(angle));
    transform().setPosition(p);
    transform().setRotation(lookRotation(speed > 0 ? dir : -dir));
    // The timer advances inside the condition, so it stands still while biting is off.
    if (biteEvery > 0 && (since += Runtime::kFixedStep) > biteEvery) {
      since = 0;
      if (auto* a = object().get<Animator>()) a->setTrigger("Attack");
    }
  }
};

// Spawns an effect every few seconds and removes it when it has played.
class DemoEffects : public Behaviour {
 public:
  // `left` counts down to the next spawn; its small start value brings the first effect after 0.2
  // seconds instead of a full interval.
  float every = 1.3f, left = 0.2f;
  int n = 0;
  void update() override {
    left -= Time::deltaTime();
    if (left > 0) return;
    // Restarting from the full interval drops any overshoot, so a long frame yields one effect and
    // not a burst.
    left = every;
    Object& fx = Runtime::current().scene().create("Effect " + std::to_string(n));
    fx.transform().setPosition(n % 2 ? Vec3(-4.5f, 0, 5) : Vec3(5, 0, 7));
    auto& r = fx.add<MeshRenderer>();
    r.mesh = n % 2 ? mesh::kDeathParticles : mesh::kExplosion;
    r.material = makeMaterial("fx", Color::white());
    ++n;
    fxs.push_back(Ref<Object>(fx));
    // Reached only on frames that spawn, because of the early return above. An effect is therefore
    // removed at the first spawn after it is 1.05 seconds old: with one every 1.3 seconds, that is
    // the next spawn. An interval shorter than 1.05 would let several stand at once.
    for (auto& f : fxs)
      if (f && Time::time() - f->get<MeshRenderer>()->createdAt > 1.05) destroy(*f);
    // Drops the refs that no longer point to an object, so the list does not grow with the running
    // time.
    std::erase_if(fxs, [](auto& f) { return !f; });
  }
  std::vector<Ref<Object>> fxs;
};

// `at`, `scale` and `yawDegrees` are relative to `parent`; without a parent they are world values.
// The object's name also names its material.
Object& meshObject(Scene& s, const std::string& name, const char* mesh, Color c, Vec3 at,
                   Vec3 scale = Vec3(1), float yawDegrees = 0, Object* parent = nullptr) {
  Object& o = s.create(name, parent);
  o.transform().setLocalPosition(at);
  o.transform().setLocalScale(scale);
  o.transform().setLocalRotation(glm::angleAxis(glm::radians(yawDegrees), kUp));
  auto& r = o.add<MeshRenderer>();
  r.mesh = mesh;
  r.material = makeMaterial(name, c);
  return o;
}

// `anchor` is a fraction of the parent's box, with (0, 0) at the bottom left, and `pos` is the
// offset from that point with y up. The timer's {0.5, 1} and {0, -110} thus mean 110 below the
// middle of the top edge.
Object& uiObject(Scene& s, const std::string& name, Object* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
  Object& o = s.create(name, parent);
  auto& rt = o.add<RectTransform>();
  rt.anchor = anchor;
  rt.anchoredPosition = pos;
  rt.setSize(size);
  return o;
}

Text& label(Object& o, const std::string& text, float size, Color c, TextAlign align = TextAlign::Center,
            bool bold = true) {
  auto& t = o.add<Text>();
  t.text = text;
  t.fontSize = size;
  t.color = c;
  t.align = align;
  t.bold = bold;
  return t;
}

// A radius of half the height gives fully round ends, as on the timer: 110 high, radius 55.
Image& image(Object& o, Color c, Image::Shape shape = Image::Shape::Rounded, float radius = 24) {
  auto& i = o.add<Image>();
  i.color = c;
  i.shape = shape;
  i.cornerRadius = radius;
  return i;
}

// Builds one animal as a root that carries the tag and the Animator, with body, ground circle and
// name label as children. Moving or scaling the root therefore takes them all along.
Object& animal(Scene& s, const std::string& name, const char* mesh, Color c, Vec3 at, float level) {
  Object& root = s.create(name);
  root.transform().setPosition(at);
  // Level 1 keeps the natural size and each further level adds 0.35: level 2 gives 1.35, level 3
  // gives 1.7.
  root.transform().setLocalScale(Vec3(1 + 0.35f * (level - 1)));
  // The default for rivals; the player's tag is set over it after the call.
  root.tag = "Enemy";
  auto& anim = root.add<Animator>();
  anim.setBool("Walking", true);
  Object& body = meshObject(s, name + " Body", mesh, c, Vec3(0), Vec3(1), 0, &root);
  body.get<MeshRenderer>()->skinned = true;
  body.get<MeshRenderer>()->castsShadow = true;
  meshObject(s, name + " Circle", mesh::kCircle, c, Vec3(0), Vec3(1), 0, &root);
  // The label over its head.
  Object& canvasObj = s.create(name + " Label", &root);
  canvasObj.transform().setLocalPosition(Vec3(0, 1.35f, 0));
  auto& canvas = canvasObj.add<Canvas>();
  canvas.mode = Canvas::Mode::World;
  // At 200 pixels per unit the 360 x 90 label is 1.8 x 0.45 units, before the root's scale.
  canvas.pixelsPerUnit = 200;
  canvasObj.add<RectTransform>().setSize({360, 90});
  Object& t = uiObject(s, name + " Name", &canvasObj, {0.5f, 0.5f}, {0, 0}, {360, 90});
  label(t, name, 56, c);
  return root;
}

}  // namespace

void buildDemoScene(Scene& s, int villagers) {
  // Lives until the function returns, so it spans the creation of every object below.
  Scene::BuildScope scope(s);
  // Camera rig: the view from behind and above the player.
  Object& cam = s.create("Main Camera");
  cam.add<Camera>();
  Object& player = animal(s, "You", mesh::kAnimalBear, Color{0.93f, 0.62f, 0.28f, 1}, Vec3(0, 0, -2), 2);
  player.tag = "Player";
  auto& walk = player.add<DemoWalker>();
  walk.center = Vec3(0, 0, 0);
  walk.radius = 3;
  walk.speed = 2.5f;
  walk.biteEvery = 1.7f;
  Object& vcamObj = s.create("Match Camera");
  // The view direction is this offset negated, which puts the player in the middle of the picture.
  // Change both vectors together, and keep them ahead of followFromHere.
  vcamObj.transform().setPosition(player.transform().position() + Vec3(0, 18, -14));
  vcamObj.transform().setRotation(lookRotation(Vec3(0, -18, 14)));
  auto& vcam = vcamObj.add<VirtualCamera>();
  vcam.priority = 15;
  vcam.fieldOfView = 40;
  vcam.followFromHere(player);
  meshObject(s, "Crown", mesh::kCrown, Color{1.0f, 0.84f, 0.2f, 1}, Vec3(0, 1.05f, 0.05f), Vec3(1), 0,
             &player);

  // The town: lawn, streets on a grid, blocks of buildings, trees and props.
  meshObject(s, "Ground", mesh::kGround, Color{0.55f, 0.8f, 0.4f, 1}, Vec3(0), Vec3(112, 1, 112));
  for (int i = -2; i <= 2; ++i) {
    meshObject(s, "Road NS " + std::to_string(i), mesh::kRoad, Color{0.36f, 0.37f, 0.42f, 1},
               Vec3(float(i) * 18, 0, 0), Vec3(5, 1, 92));
    // Raised by 0.002 so that the two road surfaces do not lie in one plane and flicker where they
    // cross.
    meshObject(s, "Road EW " + std::to_string(i), mesh::kRoad, Color{0.36f, 0.37f, 0.42f, 1},
               Vec3(0, 0.002f, float(i) * 18), Vec3(92, 1, 5));
  }
  const char* kinds[] = {mesh::kHouse, mesh::kShop, mesh::kTower, mesh::kBarn};
  const Color walls[] = {{1.0f, 0.93f, 0.82f, 1},
                         {0.82f, 0.92f, 1.0f, 1},
                         {1.0f, 0.86f, 0.88f, 1},
                         {0.88f, 0.96f, 0.84f, 1},
                         {1.0f, 0.97f, 0.75f, 1}};
  int n = 0;
  for (int bx = -2; bx < 2; ++bx)
    for (int bz = -2; bz < 2; ++bz)
      for (int k = 0; k < 4; ++k) {
        // Blocks lie between the streets, centred at 18 * bx + 9, with four buildings 3.3 off the
        // centre each way: the low bit of k picks the side in x, the high bit the side in z. For
        // bx = 0 that gives x = 5.7 and 12.3.
        float x = float(bx) * 18 + 9 + (k % 2 ? 3.3f : -3.3f),
              z = float(bz) * 18 + 9 + (k / 2 ? 3.3f : -3.3f);
        // Keeps the middle open for the player's circle by leaving out the four buildings at
        // (±5.7, ±5.7), so 60 of 64 are built. `n` does not advance here, which keeps the building
        // numbers without gaps.
        if (std::abs(x) < 7 && std::abs(z) < 7) continue;
        const char* kind = kinds[(n * 7 + k) % 4];
        // Compares pointers, not text; this holds because `kind` was taken from these same
        // constants.
        float h = kind == mesh::kTower ? 6.f : kind == mesh::kBarn ? 3.6f : 3.f;
        float yaw = float(((n + k) % 4) * 90);
        meshObject(s, "Building " + std::to_string(n), kind, walls[n % 5], Vec3(x, 0, z), Vec3(4.4f, h, 4.6f),
                   yaw);
        ++n;
      }
  for (int i = 0; i < 24; ++i) {
    // Steps of 2.399 radians, the golden angle, spread the trees evenly round the centre, while
    // the distance cycles through six values from 6 to 41.
    float a = float(i) * 2.399f, r = 6 + float(i % 6) * 7.f;
    Vec3 p(std::sin(a) * r, 0, std::cos(a) * r);
    // Snaps x to a multiple of 9 plus 3.5, beside the north-south streets instead of on them. Tree
    // 1 comes out at x of about 8.8, which rounds to 9 and ends at 12.5.
    p.x = std::round(p.x / 9) * 9 + 3.5f;
    meshObject(s, "Tree " + std::to_string(i), i % 3 ? mesh::kTree : mesh::kBush, Color::white(), p, Vec3(1),
               float(i * 37));
  }
  meshObject(s, "Lamp 1", mesh::kLamp, Color::white(), Vec3(3, 0, 3));
  meshObject(s, "Lamp 2", mesh::kLamp, Color::white(), Vec3(-3, 0, 3));
  meshObject(s, "Crate 1", mesh::kCrate, Color::white(), Vec3(-2.2f, 0, 4), Vec3(1), 20);
  meshObject(s, "Barrel 1", mesh::kBarrel, Color::white(), Vec3(-1.2f, 0, 4.6f));
  meshObject(s, "Cone 1", mesh::kCone, Color::white(), Vec3(2.3f, 0, 4.2f));
  meshObject(s, "Cone 2", mesh::kCone, Color::white(), Vec3(2.9f, 0, 4.8f));
  meshObject(s, "Fence 1", mesh::kFence, Color::white(), Vec3(-4, 0, -5), Vec3(1), 0);
  meshObject(s, "Fence 2", mesh::kFence, Color::white(), Vec3(-2, 0, -5), Vec3(1), 0);
  meshObject(s, "Faded Building", mesh::kHouse, Color{1, 1, 1, 0.35f}, Vec3(0, 0, -9.5f), Vec3(4.4f, 3, 3.4f))
      .get<MeshRenderer>()
      ->material->transparent = true;

  // Opponents of every species, and one that has been eaten.
  struct Rival {
    const char* name;
    const char* mesh;
    Color color;
    Vec3 center;
    float level;
  };
  const Rival rivals[] = {{"Biscuit", mesh::kAnimalFox, {0.95f, 0.45f, 0.2f, 1}, {5, 0, 6}, 2},
                          {"Noodle", mesh::kAnimalPig, {1.0f, 0.66f, 0.74f, 1}, {-5, 0, 7}, 1},
                          {"Pickles", mesh::kAnimalCat, {0.55f, 0.55f, 0.62f, 1}, {-6, 0, -2}, 3},
                          {"Waffles", mesh::kAnimalDog, {0.78f, 0.58f, 0.38f, 1}, {6, 0, -3}, 2},
                          {"Mochi", mesh::kAnimalBunny, {0.96f, 0.96f, 0.98f, 1}, {1, 0, 9}, 1}};
  float speed = 1.8f;
  for (const Rival& r : rivals) {
    Object& a = animal(s, r.name, r.mesh, r.color, r.center, r.level);
    auto& w = a.add<DemoWalker>();
    w.center = r.center;
    w.radius = 1.8f;
    // The sign flips with each rival, so neighbours in the list circle opposite ways: the first
    // gets -1.98, the second 1.98.
    w.speed = (speed = -speed) * 1.1f;
    w.biteEvery = 2.3f;
  }
  Object& dead = animal(s, "Sprout", mesh::kAnimalBear, {0.5f, 0.8f, 0.5f, 1}, {3.5f, 0, -6}, 1);
  // animal() starts everyone walking, so that has to be cleared before the death pose. Without a
  // DemoWalker this one stays where it was put.
  dead.get<Animator>()->setBool("Walking", false);
  dead.get<Animator>()->setBool("Death", true);

  for (int i = 0; i < villagers; ++i) {
    Object& v = s.create("Villager " + std::to_string(i));
    float a = float(i) * 1.7f;
    // Distances in x and z cycle with different lengths, 9 and 7, so the villagers scatter instead
    // of forming rings. Villager 10 uses 9 in x and 22 in z.
    Vec3 c(std::sin(a) * (4 + float(i % 9) * 5), 0, std::cos(a) * (4 + float(i % 7) * 6));
    v.tag = "Pickups";
    auto& w = v.add<DemoWalker>();
    w.center = c;
    w.radius = 1.2f + float(i % 3);
    w.speed = (i % 2 ? 1.f : -1.f) * 1.4f;
    meshObject(s, "Body", mesh::kVillager, Color::white(), Vec3(0), Vec3(1), 0, &v)
        .get<MeshRenderer>()
        ->castsShadow = true;
  }
  s.create("Effects").add<DemoEffects>();

  // A match screen: timer, leaderboard, kill feed, arrows, a start button and the name field.
  Object& ui = s.create("Canvas");
  ui.add<Canvas>();
  ui.add<RectTransform>().setSize(kReferenceCanvas);
  Object& timer = uiObject(s, "Timer", &ui, {0.5f, 1}, {0, -110}, {300, 110});
  image(timer, {0.15f, 0.2f, 0.35f, 0.55f}, Image::Shape::Rounded, 55);
  label(uiObject(s, "Timer Text", &timer, {0.5f, 0.5f}, {0, 0}, {300, 110}), "01:59", 76, Color::white());
  Object& board = uiObject(s, "Leaderboard", &ui, {0, 1}, {220, -250}, {400, 300});
  image(board, {0.1f, 0.14f, 0.28f, 0.45f}, Image::Shape::Rounded, 30);
  const char* names[] = {"1. You", "2. Biscuit", "3. Pickles", "4. Waffles", "5. Noodle"};
  for (int i = 0; i < 5; ++i) {
    // Rows are 55 apart and 50 high, leaving a gap of 5. Names hang from the board's left edge and
    // points from its right, aligned outwards, so their texts stay apart although the boxes share
    // a line.
    Object& row = uiObject(s, std::string("Row ") + std::to_string(i), &board, {0, 1},
                           {200, -35 - 55.f * float(i)}, {360, 50});
    label(row, names[i], 38, i == 0 ? Color{1, 0.85f, 0.3f, 1} : Color::white(), TextAlign::Left);
    Object& pts = uiObject(s, std::string("Points ") + std::to_string(i), &board, {1, 1},
                           {-60, -35 - 55.f * float(i)}, {100, 50});
    label(pts, std::to_string(240 - i * 37), 38, Color::white(), TextAlign::Right);
  }
  Object& kill = uiObject(s, "Kill Feed", &ui, {0.5f, 1}, {0, -260}, {620, 90});
  image(kill, {1, 1, 1, 0.85f}, Image::Shape::Rounded, 45);
  label(uiObject(s, "Kill Text", &kill, {0.5f, 0.5f}, {0, 0}, {600, 90}), "Biscuit ate Sprout", 44,
        {0.85f, 0.25f, 0.2f, 1});
  Object& arrow = uiObject(s, "Arrow 0", &ui, {0.5f, 0.5f}, {480, 300}, {110, 110});
  image(arrow, {0.95f, 0.45f, 0.2f, 1}, Image::Shape::Arrow);
  label(uiObject(s, "Arrow Level", &arrow, {0.5f, 0.5f}, {0, 0}, {110, 110}), "4", 50, Color::white());
  Object& arrow2 = uiObject(s, "Arrow 1", &ui, {0.5f, 0.5f}, {-300, -900}, {110, 110});
  image(arrow2, {0.55f, 0.35f, 0.85f, 1}, Image::Shape::Arrow);
  label(uiObject(s, "Arrow Level 2", &arrow2, {0.5f, 0.5f}, {0, 0}, {110, 110}), "7", 50, Color::white());
  Object& play = uiObject(s, "Start Button", &ui, {0.5f, 0}, {0, 330}, {520, 170});
  image(play, {0.35f, 0.8f, 0.35f, 1}, Image::Shape::Rounded, 85);
  play.add<Button>();
  label(uiObject(s, "Start Text", &play, {0.5f, 0.5f}, {0, 0}, {520, 170}), "PLAY", 90, Color::white());
  Object& shop = uiObject(s, "Shop Button", &ui, {0.5f, 0}, {-360, 330}, {150, 150});
  image(shop, {0.98f, 0.75f, 0.25f, 1}, Image::Shape::Circle);
  // Shows a button in its disabled state beside the active one.
  shop.add<Button>().interactable = false;
  label(uiObject(s, "Shop Icon", &shop, {0.5f, 0.5f}, {0, 0}, {150, 150}), "$", 80, Color::white());
  Object& name = uiObject(s, "Name Field", &ui, {0.5f, 0}, {0, 140}, {600, 110});
  image(name, {1, 1, 1, 0.92f}, Image::Shape::Rounded, 30);
  // The field has no Text of its own or below it, so describeUi falls back to half the box height
  // as font size: 55 for this box of 110, left aligned with a padding of 22. The placeholder would
  // appear only if `text` were empty.
  auto& field = name.add<InputField>();
  field.text = "You";
  field.placeholder = "Your name";
  Object& coins = uiObject(s, "Coins", &ui, {1, 1}, {-230, -90}, {80, 80});
  image(coins, {1, 0.8f, 0.2f, 1}, Image::Shape::Coin);
  // A sibling of the coin and not its child, so the two are kept side by side only by their
  // matching offsets from the top right corner.
  label(uiObject(s, "Coin Count", &ui, {1, 1}, {-110, -90}, {150, 80}), "250", 56, Color::white(),
        TextAlign::Left);
  Object& bottle = uiObject(s, "Bottle", &ui, {1, 0}, {-130, 360}, {110, 150});
  image(bottle, {0.4f, 0.75f, 1, 1}, Image::Shape::Bottle);
  Object& ring = uiObject(s, "Level Ring", &ui, {0, 0}, {130, 360}, {130, 130});
  image(ring, {0.3f, 0.3f, 0.4f, 0.5f}, Image::Shape::Ring);
  // The same ring again at full size over the dim one; fillAmount, not the box, decides how much
  // of it shows.
  Object& ringFill = uiObject(s, "Level Fill", &ring, {0.5f, 0.5f}, {0, 0}, {130, 130});
  auto& rf = image(ringFill, {1, 0.8f, 0.2f, 1}, Image::Shape::Ring);
  rf.fill = Image::Fill::Radial;
  rf.fillAmount = 0.65f;
  label(uiObject(s, "Level", &ring, {0.5f, 0.5f}, {0, 0}, {130, 130}), "5", 56, Color::white());
  Object& bar = uiObject(s, "Bar", &ui, {0.5f, 1}, {0, -370}, {500, 40});
  image(bar, {0.2f, 0.2f, 0.3f, 0.5f}, Image::Shape::Rounded, 20);
  Object& barFill = uiObject(s, "Bar Fill", &bar, {0.5f, 0.5f}, {0, 0}, {500, 40});
  auto& bf = image(barFill, {0.4f, 0.85f, 0.4f, 1}, Image::Shape::Rounded, 20);
  bf.fill = Image::Fill::Horizontal;
  // Shows 200 of the bar's 500 units; the box keeps its full width.
  bf.fillAmount = 0.4f;
  Object& star = uiObject(s, "Star", &ui, {0, 1}, {90, -90}, {90, 90});
  image(star, {1, 0.85f, 0.25f, 1}, Image::Shape::Star);
}

}  // namespace mt::desktop

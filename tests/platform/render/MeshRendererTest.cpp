#include <gtest/gtest.h>

#include "platform/core/HeadlessRunner.h"
#include "platform/render/Render.h"

using namespace mt;

namespace {

/// The meshes of every renderer the registry lists, in its order.
std::vector<std::string> listed() {
  std::vector<std::string> meshes;
  for (const MeshRenderer* r : MeshRenderer::all()) meshes.push_back(r->mesh);
  return meshes;
}

}  // namespace

// The renderer draws in creation order: renderers going one by one, in crowds or all but one,
// and new ones coming between, never shuffle the ones that stay.
TEST(MeshRenderer, RegistryKeepsCreationOrderWhateverGoes) {
  struct Case {
    const char* name;
    std::vector<int> gone;  // of renderers 0..9, in the order they go
  };
  const Case cases[] = {
      {"none", {}},
      {"the first", {0}},
      {"the last", {9}},
      {"every third", {0, 3, 6, 9}},
      {"all but one, back to front", {9, 8, 7, 6, 5, 3, 2, 1, 0}},
      {"all", {4, 0, 9, 1, 8, 2, 7, 3, 6, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRunner runner;
    std::vector<Object*> objects;
    for (int i = 0; i < 10; ++i) {
      Object& o = runner.scene().create("thing");
      o.add<MeshRenderer>().mesh = std::to_string(i);
      objects.push_back(&o);
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i)
      if (std::find(c.gone.begin(), c.gone.end(), i) == c.gone.end()) expected.push_back(std::to_string(i));
    // Each one goes in a frame of its own, with a read of the list between some of them.
    for (size_t k = 0; k < c.gone.size(); ++k) {
      destroy(*objects[size_t(c.gone[k])]);
      runner.runFrames(1);
      if (k % 2) listed();
    }
    EXPECT_EQ(listed(), expected);
    runner.scene().create("late").add<MeshRenderer>().mesh = "late";
    expected.push_back("late");
    EXPECT_EQ(listed(), expected) << "a new renderer comes after every older one";
  }
  EXPECT_TRUE(listed().empty()) << "renderers of unloaded scenes are gone";
}

// Copies of a template draw with the template's one material until one of them writes its own:
// the write changes that copy alone, and a second write needs no second copy of the material.
TEST(MeshRenderer, CopiesShareAMaterialUntilOneWritesItsOwn) {
  HeadlessRunner runner;
  const MaterialRef shirt = makeMaterial("shirt", Color{0.2f, 0.4f, 0.9f, 1});
  const Template walker("Walker", [shirt](Scene& s) -> Object& {
    Object& o = s.create("Walker");
    o.add<MeshRenderer>().material = shirt;
    return o;
  });
  std::vector<MeshRenderer*> copies;
  for (int i = 0; i < 3; ++i)
    copies.push_back(
        runner.scene().instantiate(walker, Vec3(float(i), 0, 0), Quat(1, 0, 0, 0)).get<MeshRenderer>());
  for (const MeshRenderer* r : copies) EXPECT_EQ(r->material, shirt) << "one material for every copy";

  Material* own = copies[1]->ownMaterial();
  ASSERT_NE(own, nullptr);
  own->color = Color{1, 0, 0, 1};
  EXPECT_EQ(copies[1]->material->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(copies[1]->material->name, "shirt") << "the copy starts as the shared look";
  for (size_t i : {0u, 2u}) {
    EXPECT_EQ(copies[i]->material, shirt);
    EXPECT_EQ(copies[i]->material->color, (Color{0.2f, 0.4f, 0.9f, 1}))
        << "the others keep the template's look";
  }
  EXPECT_EQ(copies[1]->ownMaterial(), own) << "once its own, it is written in place";

  MeshRenderer& bare = runner.scene().create("bare").add<MeshRenderer>();
  EXPECT_EQ(bare.ownMaterial(), nullptr) << "a renderer without a material gets none made up";
}

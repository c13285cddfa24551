#pragma once
// A small physics scene for the tests: one physics step per frame, helpers to build grounds, walls,
// walkers and zones, and a listener that logs every trigger enter it is told about.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/HeadlessRunner.h"
#include "platform/physics/Physics.h"

namespace fixture {
using namespace mt;

/// Every trigger enter seen in the scene, as "listener<-other", in delivery order.
inline std::vector<std::string>& contactLog() {
  static std::vector<std::string> log;
  return log;
}

/// Logs the trigger enters told to its object.
class ContactLog : public Behaviour {
 public:
  void onTriggerEnter(Collider& other) override {
    contactLog().push_back(object().name + "<-" + other.object().name);
  }
};

/// Sets its body's velocity to forward × speed on every step, as the game's walkers do.
class Walker : public Behaviour {
 public:
  float speed = 3;
  void fixedUpdate() override {
    if (RigidBody* rb = object().get<RigidBody>()) rb->setVelocity(transform().forward() * speed);
  }
};

class PhysicsScene : public ::testing::Test {
 protected:
  static constexpr double kStep = 0.02;
  HeadlessRunner runner{1, kStep};  // one physics step per frame

  void SetUp() override { contactLog().clear(); }
  Scene& scene() { return runner.scene(); }
  void steps(int n) { runner.runFrames(n); }

  /// A static floor whose top face is y = 0.
  Object& ground() {
    Object& g = scene().create("ground");
    g.transform().setPosition({0, -0.5f, 0});
    addCollider(g, {.shape = Shape::Box, .size = {400, 1, 400}});
    return g;
  }

  /// A static box (a building) with its centre at `at`.
  Object& staticBox(const std::string& name, Vec3 at, Vec3 size, ColliderDesc desc = {}) {
    Object& o = scene().create(name);
    o.transform().setPosition(at);
    desc.shape = Shape::Box;
    desc.size = size;
    addCollider(o, desc);
    return o;
  }

  /// An upright dynamic body standing on y = 0 with a capsule of radius 0.5 and height 2 whose
  /// centre sits 1 unit above the object's origin (at its feet).
  Object& walker(const std::string& name, Vec3 feet, float mass = 1) {
    Object& o = scene().create(name);
    o.transform().setPosition(feet);
    RigidBody& rb = o.add<RigidBody>();
    rb.setMass(mass);
    rb.setFreezeRotation(true);
    addCollider(o, {.shape = Shape::Capsule, .radius = 0.5f, .height = 2, .center = {0, 1, 0}});
    return o;
  }

  /// A body that floats where code puts it (kinematic, no gravity): for exact contact timing.
  Object& probe(const std::string& name, Vec3 at, ColliderDesc desc = {}) {
    Object& o = scene().create(name);
    o.transform().setPosition(at);
    RigidBody& rb = o.add<RigidBody>();
    rb.setKinematic(true);
    rb.setUseGravity(false);
    addCollider(o, desc);
    o.add<ContactLog>();
    return o;
  }
};

}  // namespace fixture

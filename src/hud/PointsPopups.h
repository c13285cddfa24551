#pragma once
// What the player eats pays points the player sees: a "+N" rises over the animal's head and fades,
// always above its own name, level and points so that it never hides them.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

class RisingLabel;

/// On the player's animal: the meals it eats while the match runs show a "+N" pop-up over its
/// head (N the points the frame's meals paid), built from `popup` (a world canvas with a label).
/// The pop-up goes with the animal and starts on the screen just above the labels over its head
/// (the record's `_canvas`), whatever the animal's size, the lens or the screen's shape. Meals
/// that follow within `mergeSeconds` of the last pop-up add to it instead of starting another one
/// over it, so quick meals read as one growing sum; a later pop-up lifts the ones still rising
/// above it, so numbers never stand on top of each other.
class PointsPopups : public mt::Behaviour {
 public:
  /// The pop-up: a world canvas whose first label gets the text.
  mt::Template popup;
  /// Room left between the top of the animal's labels and the pop-up (reference pixels).
  float gap = 14;
  /// A meal this soon after the last pop-up was shown or grew adds to it (seconds).
  float mergeSeconds = 0.45f;

  void start() override;
  void update() override;

 private:
  mt::Object& show();
  void liftOlderAbove(RisingLabel& newest);

  int earned_ = 0;                          // points paid by meals since the last pop-up
  std::vector<mt::Ref<mt::Object>> shown_;  // the pop-ups still rising, oldest first
  mt::Ref<mt::Object> last_;                // the last pop-up, while it lives
  int lastTotal_ = 0;                       // the points it shows
  double lastAt_ = -1e9;                    // game time it was shown or last grew
};

/// A pop-up on a world canvas that keeps to `follow` (when set) and rises on the screen at
/// `speed` for `lifetime` seconds, fading as it goes; then it removes itself. It rises by its
/// canvas's screen lift, so it climbs as far on the screen however near or far the camera is.
class RisingLabel : public mt::Behaviour {
 public:
  float lifetime = 0.9f;
  /// Reference pixels of the screen canvas a second.
  float speed = 150;
  /// What the pop-up stands over; it keeps to that object's position as it moves.
  mt::Ref<mt::Object> follow;

  void update() override;
  /// Brought back to full: a pop-up that has just grown is read again from the start.
  void renew() { age_ = 0; }
  /// Raises the pop-up's bottom to at least `lift` over its object (reference pixels).
  void liftTo(float lift);
  /// How far its bottom stands over its object on the screen now (reference pixels).
  float lift() const;
  /// Its height on the screen at most (reference pixels).
  float height() const;

 private:
  float age_ = 0;
  float base_ = 0;   // the lift it started from and what later pop-ups added (reference pixels)
  float risen_ = 0;  // how far it has risen since (reference pixels)
};

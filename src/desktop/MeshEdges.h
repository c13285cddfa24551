#pragma once
// The outline of a mesh: the edges where its main surfaces fold (a wall meeting a wall, a roof
// meeting a gable) and their open borders, drawn over a see-through mesh so that its shape still
// reads. The main surfaces are those the material or the accent palette tints; details in fixed
// colours (windows, doors) would only crowd the outline. Each edge becomes a strip that the edge program
// widens to a few pixels on the screen, whatever the distance.
#include "desktop/MeshBuilder.h"

namespace mt::desktop {

/// Faces meeting at a sharper fold than this (degrees) give an edge.
inline constexpr float kEdgeFoldDegrees = 25;
/// Edges shorter than this (model units) are left out: door knobs and the depth of frames.
inline constexpr float kShortestEdge = 0.05f;

/// The outline of `mesh`, six vertices (two triangles) per edge with Shading::Edge. A vertex
/// carries one end of its edge and what the program needs to widen it and to tell a front edge
/// from a hidden one:
///   position  this end (model units)        normal  the other end
///   color.rgb the normal of one face there   color.a the side of the strip (-1 or 1)
///   part.x    which end (0 or 1)             part.yzw the normal of the other face (the same
///                                                      for an open border)
MeshData outlineOf(const MeshData& mesh);

}  // namespace mt::desktop

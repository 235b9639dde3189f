#pragma once
// Reading the die: which face is on top, from the die's local Euler angles.
//
// The die model carries its faces on its local axes so that the face table
// reads the top face:
//     +Z shows 1, -Y 2, -X 3, +X 4, +Y 5, -Z 6
// (opposite faces add up to 7). Only the angles about x and z matter: the up
// axis in the die's frame does not depend on the turn about y.
#include "engine/core/math.h"

namespace ludo {

// Snaps an angle (degrees, 0..360) to a quarter turn: 90 inside (45, 135),
// 180 inside (135, 225), 270 inside (225, 315), otherwise 0 (the bounds
// themselves give 0).
int getRot(float angle);

// The face table on the snapped x and z angles; `previous` when no row
// matches (a die caught on an edge keeps its last value).
int faceFromSnapped(int xrot, int zrot, int previous);
// The face shown by a die with these local Euler angles (degrees).
int readFace(eng::Vec3 localEulerAngles, int previous);

// The die's local axis that carries a face (1..6); zero for anything else.
eng::Vec3 faceAxis(int face);
// The face whose axis points most nearly along `localDirection`.
int faceAlong(eng::Vec3 localDirection);

// A rotation of the die (local rotation, its parent unrotated) that turns it
// about its own centre by quarter turns so that `face` is on top where the
// face now on top was. The turn about the vertical stays as it was.
eng::Quat turnedToShow(const eng::Quat& localRotation, int face);

}  // namespace ludo

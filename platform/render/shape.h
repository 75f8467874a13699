#pragma once

namespace engine {

// The simple shapes a mesh renderer draws, each in a unit size that the object's scale stretches:
//   Box       1 x 1 x 1, centred
//   Sphere    diameter 1, centred
//   Capsule   diameter 1, height 2 along y, centred
//   Cylinder  diameter 1, height 2 along y, centred
//   Plane     10 x 10 in x and z, facing +y (seen from above only)
//   Quad      1 x 1 in x and y, facing -z (seen from a camera looking along +z)
enum class Shape { Box, Sphere, Capsule, Cylinder, Plane, Quad };

}  // namespace engine

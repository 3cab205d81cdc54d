#pragma once
// The built-in shapes every renderer instance draws: unit-sized, centred on the origin.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace wy::render {

struct Vertex {
    Vector3 position;
    Vector3 normal;
    Vector3 tint{1, 1, 1};  // multiplies the material colour (the wheel's rim and tread)
};

struct Geometry {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
};

enum class Shape { Cube, Cylinder, Wheel, Sphere, Count };

// The shape for a mesh name; false for a name no shape has (the caller draws a cube).
bool ShapeForName(std::string_view name, Shape& out);

// A unit cube (-0.5..0.5); cylinders and wheels lie along x, 1 wide and 1 across.
Geometry MakeShape(Shape shape);

}  // namespace wy::render

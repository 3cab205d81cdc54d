#pragma once
// Mesh deformation: vertices near an impact move along the blow, the nearer the more, and never
// further than a bound from where they were authored.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Math.h"

namespace wy {

struct MeshData {
    std::vector<Vector3> vertices;
    std::vector<uint32_t> indices;  // triangles
};

// A box of the given size centred on the origin, each face split into n × n quads.
MeshData MakeBoxMesh(Vector3 size, int subdivisions = 4);
// The same, made once per size and subdivision and shared (it is never changed). Main thread.
std::shared_ptr<const MeshData> SharedBoxMesh(Vector3 size, int subdivisions = 4);

struct DentParams {
    float radius = 0.6f;  // vertices further than this from the impact stay put
    float depth = 0.1f;   // how far the vertex at the impact point moves
    float maxDisplacement = 0.25f;
};

// Dents `vertices` (mesh space) at `point` along `direction`; `original` holds the authored
// positions. Returns how many vertices moved.
int Dent(std::vector<Vector3>& vertices, const std::vector<Vector3>& original, Vector3 point,
         Vector3 direction, const DentParams& params);

}  // namespace wy

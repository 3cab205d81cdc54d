/*
 * Builds subdivided box meshes and pushes vertices along a blow. SharedBoxMesh keeps what
 * MakeBoxMesh builds and hands it out as const, so Dent has to work on a copy of the vertices,
 * with the shared ones fit to serve as `original`. Dent remembers nothing between calls: it
 * measures each vertex against `original` every time, which makes the bound hold over a whole
 * series of blows.
 */
#include "platform/physics/Deformation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <tuple>

namespace wy {

MeshData MakeBoxMesh(Vector3 size, int n) {
    n = std::clamp(n, 1, 64);
    MeshData m;
    Vector3 h = size * 0.5f;
    // Each face: an origin corner and two edge vectors spanning it.
    const Vector3 faces[6][3] = {
        {{-h.x, -h.y, h.z}, {2 * h.x, 0, 0}, {0, 2 * h.y, 0}},   // front
        {{h.x, -h.y, -h.z}, {-2 * h.x, 0, 0}, {0, 2 * h.y, 0}},  // back
        {{h.x, -h.y, h.z}, {0, 0, -2 * h.z}, {0, 2 * h.y, 0}},   // right
        {{-h.x, -h.y, -h.z}, {0, 0, 2 * h.z}, {0, 2 * h.y, 0}},  // left
        {{-h.x, h.y, h.z}, {2 * h.x, 0, 0}, {0, 0, -2 * h.z}},   // top
        {{-h.x, -h.y, -h.z}, {2 * h.x, 0, 0}, {0, 0, 2 * h.z}},  // bottom
    };
    // Faces share no vertices, so n = 4 gives 6 × 25 = 150 vertices and 6 × 32 = 192 triangles.
    for (const auto& f : faces) {
        auto base = static_cast<uint32_t>(m.vertices.size());
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
                m.vertices.push_back(f[0] + f[1] * (static_cast<float>(i) / n) +
                                     f[2] * (static_cast<float>(j) / n));
        auto at = [&](int i, int j) { return base + static_cast<uint32_t>(j * (n + 1) + i); };
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // Both triangles wind so that first edge × second edge points out of a box of
                // positive size.
                m.indices.insert(m.indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                m.indices.insert(m.indices.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            }
    }
    return m;
}

std::shared_ptr<const MeshData> SharedBoxMesh(Vector3 size, int n) {
    n = std::clamp(n, 1, 64);
    // Vehicles come in a few dozen panel sizes: the meshes stay for the run.
    // Keyed by the bits of the size, so any float (a NaN too) finds its own mesh.
    using Key = std::tuple<uint32_t, uint32_t, uint32_t, int>;
    static std::map<Key, std::shared_ptr<const MeshData>> made;
    auto& m = made[{std::bit_cast<uint32_t>(size.x), std::bit_cast<uint32_t>(size.y),
                    std::bit_cast<uint32_t>(size.z), n}];
    if (!m) m = std::make_shared<const MeshData>(MakeBoxMesh(size, n));
    return m;
}

int Dent(std::vector<Vector3>& vertices, const std::vector<Vector3>& original, Vector3 point,
         Vector3 direction, const DentParams& p) {
    Vector3 dir = direction.normalized();
    // Written as !(x > 0) so that a NaN is refused along with zero and negative values.
    if (!(p.radius > 0) || !(p.depth > 0) || !(p.maxDisplacement > 0) || dir.sqrMagnitude() == 0 ||
        vertices.size() != original.size())
        return 0;
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return 0;
    float depth = std::min(p.depth, p.maxDisplacement);
    float r2 = p.radius * p.radius;
    int moved = 0;
    for (size_t i = 0; i < vertices.size(); ++i) {
        Vector3& v = vertices[i];
        float d2 = (v - point).sqrMagnitude();
        if (d2 >= r2) continue;
        // With radius 0.6 and depth 0.1, a vertex 0.3 away gets a falloff of 0.5 and moves 0.05.
        // Vertices with equal positions and equal originals move alike, so the seams between box
        // faces stay closed.
        float falloff = 1.0f - std::sqrt(d2) / p.radius;
        Vector3 next = v + dir * (depth * falloff);
        Vector3 off = next - original[i];
        float len = off.magnitude();
        // Pulls the vertex back onto a sphere of radius maxDisplacement around its authored place.
        if (len > p.maxDisplacement) next = original[i] + off * (p.maxDisplacement / len);
        if (!(next == v)) {
            v = next;
            ++moved;
        }
    }
    return moved;
}

}  // namespace wy

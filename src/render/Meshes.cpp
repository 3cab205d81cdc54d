/*
 * Generates the vertex and index lists of the built-in shapes in code. MakeShape picks a
 * generator; cylinder and wheel share one, with a flag for the rim. Triangles are indexed
 * counter-clockwise as seen from outside, which a change to any corner order must preserve.
 * Vertices are repeated wherever neighbouring faces need different normals or tints.
 */
#include "render/Meshes.h"

#include <cmath>

namespace wy::render {

namespace {

// Corners go round the face in order, and the triangles a-b-c and a-c-d share the diagonal a-c.
// Indices are offset by the vertices already present, so quads can be appended one after another.
void Quad(Geometry& g, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n, Vector3 tint) {
    auto base = static_cast<uint32_t>(g.vertices.size());
    for (Vector3 p : {a, b, c, d}) g.vertices.push_back({p, n, tint});
    g.indices.insert(g.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

Geometry Cube() {
    Geometry g;
    const Vector3 one{1, 1, 1};
    for (int axis = 0; axis < 3; ++axis)
        for (float s : {-1.0f, 1.0f}) {
            // n points out of the face, u and v along it, taken in cyclic order so that u x v
            // equals n on the positive side. For axis 0 that is u = y, v = z. The six faces give
            // 24 vertices and 36 indices.
            Vector3 n{}, u{}, v{};
            (&n.x)[axis] = s;
            (&u.x)[(axis + 1) % 3] = 1;
            (&v.x)[(axis + 2) % 3] = 1;
            if (s < 0) std::swap(u, v);  // keep the winding counter-clockwise seen from outside
            Vector3 c = n * 0.5f;
            Quad(g, c - u * 0.5f - v * 0.5f, c + u * 0.5f - v * 0.5f, c + u * 0.5f + v * 0.5f,
                 c - u * 0.5f + v * 0.5f, n, one);
        }
    return g;
}

// Along x. A wheel's sides carry a rim with light and dark spokes, so that it reads as turning.
Geometry Cylinder(bool wheel) {
    Geometry g;
    const int n = 24;
    const Vector3 tyre{1, 1, 1};
    // Point i on a circle of radius 0.5 in the yz plane, in steps of 15 degrees: i = 0 lies on +y,
    // i = 6 on +z. i = n comes back to the start and closes the last segment.
    auto ring = [&](int i) {
        float a = 2 * kPi * static_cast<float>(i) / n;
        return Vector3{0, std::cos(a) * 0.5f, std::sin(a) * 0.5f};
    };
    for (int i = 0; i < n; ++i) {
        Vector3 p0 = ring(i), p1 = ring(i + 1);
        // Normals point straight out from the axis at each edge, so neighbouring segments agree
        // along it and the tread shades as round, not faceted.
        Vector3 n0 = p0.normalized(), n1 = p1.normalized();
        auto base = static_cast<uint32_t>(g.vertices.size());
        g.vertices.push_back({p0 + Vector3{-0.5f, 0, 0}, n0, tyre});
        g.vertices.push_back({p0 + Vector3{0.5f, 0, 0}, n0, tyre});
        g.vertices.push_back({p1 + Vector3{0.5f, 0, 0}, n1, tyre});
        g.vertices.push_back({p1 + Vector3{-0.5f, 0, 0}, n1, tyre});
        g.indices.insert(g.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    for (float side : {-1.0f, 1.0f}) {
        Vector3 normal{side, 0, 0};
        Vector3 off{side * 0.5f, 0, 0};
        for (int i = 0; i < n; ++i) {
            Vector3 p0 = ring(i), p1 = ring(i + 1);
            Vector3 tint = tyre;
            float inner = 0;
            if (wheel) {
                // Three segments share a tint, so the rim has eight sectors of 45 degrees in turn:
                // segments 0 to 2 get the darker tint, 3 to 5 the lighter. Values above 1 brighten
                // the material colour.
                tint = (i / 3) % 2 ? Vector3{6, 6, 6} : Vector3{2.2f, 2.2f, 2.4f};
                inner = 0.3f;  // the tread's sidewall stays dark outside the rim
            }
            auto base = static_cast<uint32_t>(g.vertices.size());
            if (wheel) {
                // sidewall ring, then the rim sector inside it
                g.vertices.push_back({off + p0, normal, tyre});
                // The sidewall spans radius 0.5 down to 0.3; inner / 0.5 = 0.6 scales the outer
                // points to the inner edge.
                g.vertices.push_back({off + p1, normal, tyre});
                g.vertices.push_back({off + p1 * (inner / 0.5f), normal, tyre});
                g.vertices.push_back({off + p0 * (inner / 0.5f), normal, tyre});
                if (side > 0)
                    g.indices.insert(g.indices.end(),
                                     {base, base + 1, base + 2, base, base + 2, base + 3});
                else
                    g.indices.insert(g.indices.end(),
                                     {base, base + 2, base + 1, base, base + 3, base + 2});
                // The sidewall added four vertices, so the base is taken again, and the points
                // shrink so that the sector below fills only the rim.
                base = static_cast<uint32_t>(g.vertices.size());
                p0 = p0 * (inner / 0.5f);
                p1 = p1 * (inner / 0.5f);
            }
            g.vertices.push_back({off, normal, tint});
            g.vertices.push_back({off + p0, normal, tint});
            g.vertices.push_back({off + p1, normal, tint});
            // The two ends face opposite ways, so one of them needs the reverse corner order.
            if (side > 0)
                g.indices.insert(g.indices.end(), {base, base + 1, base + 2});
            else
                g.indices.insert(g.indices.end(), {base, base + 2, base + 1});
        }
    }
    return g;
}

Geometry Sphere() {
    Geometry g;
    const int rings = 10, sectors = 16;
    // Both loops include their end value: the last column repeats the first one's positions to
    // close the seam, giving 11 * 17 = 187 vertices.
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= sectors; ++s) {
            float th = kPi * static_cast<float>(r) / rings;
            float ph = 2 * kPi * static_cast<float>(s) / sectors;
            Vector3 n{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
            g.vertices.push_back({n * 0.5f, n, {1, 1, 1}});
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < sectors; ++s) {
            // b lies one row below a, and a row holds 17 vertices: r = 1, s = 2 gives a = 19 and b
            // = 36. At the poles one triangle of each pair has no area.
            uint32_t a = r * (sectors + 1) + s, b = a + sectors + 1;
            g.indices.insert(g.indices.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    return g;
}

}  // namespace

// An unknown name leaves out untouched, so the caller must check the result or set a default
// first.
bool ShapeForName(std::string_view name, Shape& out) {
    if (name == "cube" || name == "box")
        out = Shape::Cube;
    else if (name == "cylinder")
        out = Shape::Cylinder;
    else if (name == "wheel")
        out = Shape::Wheel;
    else if (name == "sphere")
        out = Shape::Sphere;
    else
        return false;
    return true;
}

Geometry MakeShape(Shape shape) {
    switch (shape) {
        case Shape::Cylinder:
            return Cylinder(false);
        case Shape::Wheel:
            return Cylinder(true);
        case Shape::Sphere:
            return Sphere();
        default:
            return Cube();
    }
}

}  // namespace wy::render

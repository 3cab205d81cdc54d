/*
 * Draws a frame of the world with OpenGL ES 3 and keeps the GL objects that takes. Init compiles
 * the programs and builds the shape meshes, so it has to succeed before Render is called. Render
 * picks camera and sun, has Impl::Gather sort the scene's components into lists, packs their
 * instances into one buffer, and draws a shadow map, the scene, the sky and the particles. The
 * scene goes straight to the output or through a scaled, multisampled target that is blitted
 * there, and overlays run last on the output. TextureCache and OverlayList hold the state overlays
 * share: images by path and an ordered list of passes.
 */
#include "render/Renderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <set>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/QualitySettings.h"
#include "platform/Time.h"
#include "platform/physics/Vehicle.h"

namespace wy::render {

namespace {

// ---- matrices (column major, as GL takes them) ----------------------------------------------

struct Mat4 {
    // Element (row r, column c) sits at m[c * 4 + r]. The array starts as all zeros, which
    // Perspective relies on, since it writes just its five nonzero entries.
    std::array<float, 16> m{};
    static Mat4 Identity() {
        Mat4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
        return r;
    }
    // With column vectors the right-hand matrix is applied first, so projection * view takes a
    // world point to view space and then to clip space.
    Mat4 operator*(const Mat4& b) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int rr = 0; rr < 4; ++rr) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += m[k * 4 + rr] * b.m[c * 4 + k];
                r.m[c * 4 + rr] = s;
            }
        return r;
    }
};

// World to view for an eye at `eye` with the basis (right, up, forward); the view looks down -z.
Mat4 View(Vector3 eye, Vector3 right, Vector3 up, Vector3 fwd) {
    // The basis vectors become the rows of the rotation, and the last column moves the eye to the
    // origin. With the eye at (0, 2, -8) and forward (0, 0, 1), m[14] is -8, so the world origin
    // lands at view z = -8, eight units ahead. The basis must be orthonormal, because the
    // transpose stands in for the inverse.
    Mat4 v = Mat4::Identity();
    Vector3 rows[3] = {right, up, -fwd};
    for (int r = 0; r < 3; ++r) {
        v.m[0 * 4 + r] = rows[r].x;
        v.m[1 * 4 + r] = rows[r].y;
        v.m[2 * 4 + r] = rows[r].z;
        v.m[3 * 4 + r] = -Vector3::Dot(rows[r], eye);
    }
    return v;
}

// fovDeg is the vertical angle; the horizontal one follows from aspect. Distance n maps to depth
// -1 and f to +1 after the divide by w, which m[11] = -1 sets to the distance ahead. n and f must
// differ and n must be above zero. At 60 degrees t is 1 / tan(30°), about 1.732.
Mat4 Perspective(float fovDeg, float aspect, float n, float f) {
    Mat4 p;
    float t = 1.0f / std::tan(fovDeg * kDeg2Rad * 0.5f);
    p.m[0] = t / aspect;
    p.m[5] = t;
    p.m[10] = (f + n) / (n - f);
    p.m[11] = -1;
    p.m[14] = 2 * f * n / (n - f);
    return p;
}

// Takes half extents, so x from -halfW to halfW fills -1 to 1. A point n ahead of the eye gets
// depth -1 and one f ahead gets +1; w stays 1, so there is no perspective.
Mat4 Ortho(float halfW, float halfH, float n, float f) {
    Mat4 p = Mat4::Identity();
    p.m[0] = 1 / halfW;
    p.m[5] = 1 / halfH;
    p.m[10] = -2 / (f - n);
    p.m[14] = -(f + n) / (f - n);
    return p;
}

// CPU time used by the calling thread, which stands still while the thread sleeps or waits. Only
// the difference between two readings on the same thread means anything.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// Multiplies the local scales up the parent chain, component by component: (1, 2, 1) under a
// parent of (3, 3, 3) gives (3, 6, 3). Rotations between the levels are left out, so the shear
// that a turned child under an unevenly scaled parent would have is not reproduced.
Vector3 WorldScale(const Transform& t) {
    Vector3 s = t.localScale();
    for (const Transform* p = t.parent(); p; p = p->parent()) {
        Vector3 ps = p->localScale();
        s = {s.x * ps.x, s.y * ps.y, s.z * ps.z};
    }
    return s;
}

// ---- shaders ----------------------------------------------------------------------------

constexpr const char* kLitVS = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aTint;
layout(location = 3) in vec4 iPosSmooth;
layout(location = 4) in vec4 iRot;
layout(location = 5) in vec4 iScaleEmit;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vMat;
out vec4 vLight;
vec3 rot(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
void main() {
    vec3 w = iPosSmooth.xyz + rot(iRot, aPos * iScaleEmit.xyz);
    vWorld = w;
    vNormal = rot(iRot, aNormal / iScaleEmit.xyz);
    vColor = vec4(iColor.rgb * aTint, iColor.a);
    vMat = vec2(iPosSmooth.w, iScaleEmit.w);
    vLight = uLightViewProj * vec4(w, 1.0);
    gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// Compiled once for each shadow mode (SHADOW_MODE 0 none, 1 hard, 2 soft, put in front of the
// source): a software renderer runs both sides of a branch, so modes that are not in force must
// cost nothing.
constexpr const char* kLitFS = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vMat;
in vec4 vLight;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uShadowStrength;
uniform float uTexel;
uniform sampler2DShadow uShadow;
out vec4 fragColor;
float shadow(vec3 n) {
#if SHADOW_MODE == 0
    return 1.0;
#else
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    // outside the map: lit; a step instead of a branch, both sides run anyway
    float inside = step(0.0, p.x) * step(p.x, 1.0) * step(0.0, p.y) * step(p.y, 1.0) *
                   step(p.z, 1.0);
    float bias = uTexel * (1.5 + 3.0 * (1.0 - abs(dot(n, uSunDir))));
    p.z -= bias;
#if SHADOW_MODE == 1
    float s = texture(uShadow, p);
#else
    float s = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            s += texture(uShadow, p + vec3(float(x), float(y), 0.0) * uTexel * 1.5);
    s /= 9.0;
#endif
    return mix(1.0, s, inside);
#endif
}
// x^e for x in 0..1 without exp and log (Schlick's approximation), for the highlight.
float powApprox(float x, float e) {
    return x / (e - e * x + x);
}
void main() {
    vec3 n = normalize(vNormal);
    float ndl = max(dot(n, uSunDir), 0.0);
    float lit = mix(1.0, shadow(n), uShadowStrength);  // only ever seen times ndl
    vec3 hemi = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
    vec3 v = normalize(uCamPos - vWorld);
    vec3 h = normalize(uSunDir + v);
    float smoothness = vMat.x;
    float specular = powApprox(max(dot(n, h), 0.0), mix(8.0, 128.0, smoothness)) * smoothness * 0.6;
    vec3 c = vColor.rgb * (hemi + uSunColor * ndl * lit) + uSunColor * specular * lit * ndl;
    c = mix(c, vColor.rgb, vMat.y);
    float fog = exp2(-length(uCamPos - vWorld) * uFogDensity);
    fragColor = vec4(mix(uFogColor, c, fog), vColor.a);
}
)";

// Writes no colour: the shadow pass wants just the depth that the rasteriser stores by itself.
constexpr const char* kDepthFS = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Makes one triangle that covers the screen from gl_VertexID alone: vertices 0, 1 and 2 land on
// (-1, -1), (3, -1) and (-1, 3). With z equal to w the depth is exactly 1.0, the cleared value, so
// it passes GL_LEQUAL only where nothing nearer was drawn.
constexpr const char* kSkyVS = R"(#version 300 es
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* kSkyFS = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uFwd;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec3 d = normalize(uFwd + uRight * vNdc.x + uUp * vNdc.y);
    vec3 c = mix(uHorizon, uTop, sqrt(clamp(d.y, 0.0, 1.0)));
    // the sun's disc and its glow, without exp and log (see the lit shader's powApprox)
    float sun = max(dot(d, uSunDir), 0.0);
    c += uSunColor * (sun / (600.0 - 599.0 * sun) * 1.5 + sun / (12.0 - 11.0 * sun) * 0.12);
    fragColor = vec4(c, 1.0);
}
)";

// Spans each sprite along the camera's right and up vectors so that it faces the view. Corners run
// from -0.5 to 0.5, so iPosSize.w is the full width, and vUv runs from -1 to 1. Fade and fog use
// the distance to the sprite's centre, so they are the same at all of its corners.
constexpr const char* kParticleVS = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uCamPos;
uniform float uFogDensity;
out vec2 vUv;
out vec4 vColor;
out float vFog;
void main() {
    vec3 w = iPosSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * iPosSize.w;
    vUv = aCorner * 2.0;
    float d = length(uCamPos - iPosSize.xyz);
    // a particle almost at the lens would cover the screen: it fades out over the last metres
    // and is gone within one
    vColor = vec4(iColor.rgb, iColor.a * smoothstep(1.0, 3.0, d));
    vFog = exp(-d * uFogDensity);
    gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// Fog changes the colour and leaves alpha alone, so a distant sprite takes on the fog colour but
// covers as much as before. Fragments with next to no alpha are dropped before blending.
constexpr const char* kParticleFS = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in float vFog;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    float a = vColor.a * smoothstep(1.0, 0.55, length(vUv));
    if (a <= 0.01) discard;
    fragColor = vec4(mix(uFogColor, vColor.rgb, vFog), a);
}
)";

// One drawn piece as the lit vertex shader reads it: four groups of four floats for attribute
// locations 3 to 6. The order of the fields is the layout of the buffer, so a change here has to
// be made in kLitVS and BindInstanceAttribs as well.
struct Instance {
    float pos[3];
    float smoothness;
    float rot[4];
    float scale[3];
    float emission;
    float color[4];
};
// BindInstanceAttribs steps by 16 bytes per attribute and by sizeof(Instance) per instance;
// padding or an extra field would shift what the shader reads.
static_assert(sizeof(Instance) == 64);

Instance MakeInstance(Vector3 p, Quaternion q, Vector3 s, const Material& m) {
    Instance i{};
    i.pos[0] = p.x;
    i.pos[1] = p.y;
    i.pos[2] = p.z;
    i.smoothness = m.smoothness;
    i.rot[0] = q.x;
    i.rot[1] = q.y;
    i.rot[2] = q.z;
    i.rot[3] = q.w;
    // a zero scale would divide the normal by zero; a sliver is drawn instead
    auto safe = [](float v) { return std::fabs(v) < 1e-4f ? 1e-4f : v; };
    // Just magnitudes below 0.0001 are replaced: 0 becomes 0.0001, while a mirrored scale of -2 is
    // kept.
    i.scale[0] = safe(s.x);
    i.scale[1] = safe(s.y);
    i.scale[2] = safe(s.z);
    i.emission = m.emission;
    i.color[0] = m.color.r;
    i.color[1] = m.color.g;
    i.color[2] = m.color.b;
    i.color[3] = m.color.a;
    return i;
}

// One shape's static geometry. The vertex array remembers the vertex layout and the index buffer;
// the instance attributes are pointed anew at each draw, because their offset changes.
struct ShapeMesh {
    gl::VertexArray vao;
    gl::Buffer vbo, ibo;
    GLsizei indexCount = 0;
};

// Per-sprite data, 32 bytes: position and size at offset 0, colour at offset 16. Init sets up the
// particle attributes with exactly these offsets.
struct ParticleInstance {
    float posSize[4];
    float color[4];
};

}  // namespace

// GL objects that outlive a frame, together with the lists that are refilled for each one. The
// lists are cleared rather than recreated, so their memory is used again.
struct Renderer::Impl {
    std::array<gl::ProgramName, 3> lit;  // by shadow mode: none, hard, soft
    gl::ProgramName depth, sky, particle;
    std::array<ShapeMesh, static_cast<size_t>(Shape::Count)> shapes;
    gl::Buffer instanceBuffer;
    gl::VertexArray dynamicVao, skyVao, particleVao;
    gl::Buffer dynamicVbo, quadVbo, particleBuffer;

    // The 3D pass's own targets (scaled, multisampled), a resolve target, the shadow map.
    gl::Framebuffer sceneFbo, resolveFbo, shadowFbo;
    gl::Renderbuffer sceneColor, sceneDepth, resolveColor;
    gl::Texture shadowMap;
    // The sizes and sample count the current targets were made with. The -1 matches no real sample
    // count, so the first EnsureSceneTargets call has to allocate; a shadowRes of 0 stands for no
    // shadow map.
    int sceneW = 0, sceneH = 0, sceneSamples = -1, shadowRes = 0, resolveW = 0, resolveH = 0;
    GLint maxSamples = 0;

    // Per-frame lists.
    std::array<std::vector<Instance>, static_cast<size_t>(Shape::Count)> opaque;
    // Squared distance from the camera first, as the sort key, then what to draw.
    std::vector<std::pair<float, std::pair<Shape, Instance>>> translucent;
    // Holds one instance when the ground is on and none when it is off.
    std::vector<Instance> ground;
    // Panel triangles of the frame, already in world space, three vertices each and without
    // indices.
    std::vector<Vertex> dynamic;
    std::vector<ParticleSprite> sprites;
    // Panels share one draw and have no Instance, so they are counted here for
    // FrameStats::instances.
    int panels = 0;
    // Unknown mesh names already reported, so that a bad name is logged once and not in each
    // frame.
    std::set<std::string> warnedMeshes;

    // Gives -1 for a uniform the program lacks or the linker dropped, and glUniform* ignores
    // location -1. This lets Render set the shadow uniforms even on the variant compiled without
    // shadows.
    GLint U(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

    // Points attributes 3 to 6 at the instance starting `offset` bytes into the shared buffer. ES
    // 3.0 has no base-instance draw call, so the start of a range has to go into the pointers:
    // range start 5 gives offset 320, and its third attribute begins at 352. The caller must have
    // bound the vertex array that is to take the pointers.
    void BindInstanceAttribs(GLintptr offset) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer.get());
        for (int k = 0; k < 4; ++k) {
            glEnableVertexAttribArray(3 + k);
            glVertexAttribPointer(3 + k, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(offset + k * 16));
            // A divisor of 1 moves the attribute on once per instance instead of once per vertex.
            glVertexAttribDivisor(3 + k, 1);
        }
    }

    // Makes new storage only when the size or the sample count differs from the last call. A
    // renderbuffer's colour and depth must have the same sample count to form a complete
    // framebuffer, so both are rebuilt together. A rebuild leaves sceneFbo bound; Render binds its
    // target afterwards.
    bool EnsureSceneTargets(int w, int h, int samples) {
        // 0 and 1 both mean no multisampling. Folding them into 0 avoids a needless rebuild
        // between them and lets Render test sceneSamples > 0 to tell whether a resolve is needed.
        if (samples < 2) samples = 0;
        if (w == sceneW && h == sceneH && samples == sceneSamples) return true;
        sceneW = w;
        sceneH = h;
        sceneSamples = samples;
        sceneFbo = gl::MakeFramebuffer();
        sceneColor = gl::MakeRenderbuffer();
        sceneDepth = gl::MakeRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColor.get());
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth.get());
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo.get());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  sceneColor.get());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  sceneDepth.get());
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    // Single-sampled stopover for frames that need both a resolve and a change of size. It has no
    // depth, as only colour is blitted through it.
    void EnsureResolve(int w, int h) {
        if (resolveFbo && w == resolveW && h == resolveH) return;
        resolveW = w;
        resolveH = h;
        resolveFbo = gl::MakeFramebuffer();
        resolveColor = gl::MakeRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColor.get());
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo.get());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  resolveColor.get());
    }

    // A resolution of 0 frees the map and leaves shadowFbo empty, which Render takes as no
    // shadows. Any other change drops the old map before the new one is allocated, so the two do
    // not occupy memory together.
    void EnsureShadowMap(int res) {
        if (res == shadowRes) return;
        shadowRes = res;
        shadowMap.reset();
        shadowFbo.reset();
        if (res <= 0) return;
        shadowMap = gl::MakeTexture();
        glBindTexture(GL_TEXTURE_2D, shadowMap.get());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, res, res, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Sampling compares instead of reading: the result is 1 where the reference depth is less
        // than or equal to the stored one, that is, lit. With linear filtering, neighbouring
        // comparison results may be blended, which softens the edge even in hard mode.
        // sampler2DShadow in kLitFS needs this mode.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        shadowFbo = gl::MakeFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo.get());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap.get(),
                               0);
        // The framebuffer has depth only, so colour writes and reads are switched off. Both
        // settings belong to the framebuffer object and need to be made just once.
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    }

    // Rebuilds the opaque, translucent and panel lists from the live components. camPos serves
    // only as the origin for sorting; nothing is culled here, so pieces behind the camera are
    // listed too. The ground list is Render's to fill.
    void Gather(Vector3 camPos) {
        for (auto& list : opaque) list.clear();
        translucent.clear();
        dynamic.clear();
        panels = 0;
        auto add = [&](Shape shape, const Instance& inst, float alpha, Vector3 pos) {
            if (alpha < 0.999f)
                translucent.push_back({(pos - camPos).sqrMagnitude(), {shape, inst}});
            else
                opaque[static_cast<size_t>(shape)].push_back(inst);
        };
        // One walk over the components, for every kind that draws.
        Engine::ForEachComponent([&](Component* c) {
            // A return inside this callback ends the work on one component, not the walk.
            if (auto* box = dynamic_cast<BoxVisual*>(c)) {
                if (!box->isActiveAndEnabled()) return;
                const Transform& t = box->transform();
                Vector3 s = WorldScale(t);
                Vector3 size{box->size.x * s.x, box->size.y * s.y, box->size.z * s.z};
                // A box has no material of its own, so its smoothness follows from its alpha: 0.9,
                // glossy, when it is see-through and 0.15 when it is solid.
                Material m{box->color, box->color.a < 1 ? 0.9f : 0.15f, 0};
                add(Shape::Cube, MakeInstance(t.position(), t.rotation(), size, m), box->color.a,
                    t.position());
            } else if (auto* r = dynamic_cast<MeshRenderer*>(c)) {
                if (!r->isActiveAndEnabled()) return;
                const Transform& t = r->transform();
                // A MeshPart with indices on the same object replaces the named mesh. The MeshPart
                // branch below skips parts that have a MeshRenderer, so a panel is not added
                // twice, and switching the renderer off hides its panel as well.
                if (auto* part = r->GetComponent<MeshPart>(); part && !part->indices().empty()) {
                    AddPanel(*part, r->material);
                    return;
                }
                Shape shape;
                if (!ShapeForName(r->mesh, shape)) {
                    // insert().second is true only the first time a name is added.
                    if (warnedMeshes.insert(r->mesh).second)
                        Log::Warning("[Renderer] unknown mesh \"" + r->mesh + "\" on " +
                                     r->gameObject().name + ": drawn as a box");
                    shape = Shape::Cube;
                }
                Vector3 s = WorldScale(t);
                Vector3 size{r->size.x * s.x, r->size.y * s.y, r->size.z * s.z};
                add(shape, MakeInstance(t.position(), t.rotation(), size, r->material),
                    r->material.color.a, t.position());
            } else if (auto* part = dynamic_cast<MeshPart*>(c)) {
                // panels without a renderer of their own still show, in a neutral grey
                if (part->isActiveAndEnabled() && !part->GetComponent<MeshRenderer>())
                    AddPanel(*part, Material{{0.6f, 0.6f, 0.6f, 1}, 0.3f, 0});
            }
        });
        // Blending needs what lies behind to be drawn first, so the largest distance comes first.
        // The distance is to the centre of each piece, so large or interlocking pieces are ordered
        // only roughly.
        std::sort(translucent.begin(), translucent.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        // Opaque pieces near to far: what is hidden fails the depth test before it is shaded.
        auto nearer = [camPos](const Instance& a, const Instance& b) {
            // Squared distances sort the same as real ones and save the square root.
            auto d = [&](const Instance& i) {
                return (Vector3{i.pos[0], i.pos[1], i.pos[2]} - camPos).sqrMagnitude();
            };
            return d(a) < d(b);
        };
        // The order holds within one shape only, since each shape's list becomes a draw of its
        // own.
        for (auto& list : opaque) std::sort(list.begin(), list.end(), nearer);
    }

    // A deformable panel goes into the batch in world space, one flat normal per triangle.
    void AddPanel(const MeshPart& part, const Material& m) {
        // Of the material just the colour's red, green and blue reach the vertices. Smoothness and
        // emission come from the constants in drawDynamic, and alpha is not used, so panels are
        // drawn opaque.
        ++panels;
        const Transform& t = part.transform();
        Vector3 pos = t.position(), s = WorldScale(t);
        Quaternion q = t.rotation();
        Vector3 tint{m.color.r, m.color.g, m.color.b};
        const auto& v = part.vertices();
        const auto& idx = part.indices();
        // Reads whole triangles only; with 7 indices the last one is left over and ignored.
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            // An index beyond the vertices ends the panel here, keeping the triangles already
            // added. The test has to come before the lookups below, which do no range check that
            // this loop could rely on.
            if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) break;
            Vector3 w[3];
            for (int k = 0; k < 3; ++k) {
                Vector3 p = v[idx[i + k]];
                w[k] = pos + q * Vector3{p.x * s.x, p.y * s.y, p.z * s.z};
            }
            // The edges are taken after scaling, so the normal fits the stretched panel. All three
            // corners share it, which gives the flat shading.
            Vector3 n = Vector3::Cross(w[1] - w[0], w[2] - w[0]).normalized();
            // keep the normal pointing away from the panel's centre, whatever the winding
            if (Vector3::Dot(n, (w[0] + w[1] + w[2]) / 3 - pos) < 0) n = -n;
            for (auto& p : w) dynamic.push_back({p, n, tint});
        }
    }
};

// ---- texture cache ------------------------------------------------------------------------

const TextureCache::Entry* TextureCache::Load(const std::filesystem::path& path) {
    // The path's text is the key, so two spellings of one file count as two images. The result
    // points into the cache and must not be used once Release has removed that texture.
    auto key = path.string();
    if (auto it = byPath_.find(key); it != byPath_.end()) return &it->second;
    // A failed path is remembered, so an overlay that asks for it in each frame does not go back
    // to the disk. Nothing here clears the mark, so a file that appears later is not picked up.
    if (failed_.count(key)) return nullptr;
    Texture2D image;
    if (!image.LoadImage(path)) {
        failed_[key] = true;
        return nullptr;
    }
    return &(byPath_[key] = Upload(image));
}

// Creates the texture and keeps its handle in owned_; the Entry carries just the bare id and size.
// Load files the result under its path, while a direct caller has to keep the id and hand it to
// Release.
TextureCache::Entry TextureCache::Upload(const Texture2D& image) {
    gl::Texture t = gl::MakeTexture();
    glBindTexture(GL_TEXTURE_2D, t.get());
    // Rows are read as tightly packed. This is global GL state and stays set after the call.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width(), image.height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The id is read before the handle is moved into owned_, after which `t` no longer stands for
    // the texture.
    Entry e{t.get(), image.width(), image.height()};
    owned_.push_back(std::move(t));
    return e;
}

// Removes the path entries with this id as well as the handle, so a later Load reads the file
// again instead of returning a dead id. An unknown id changes nothing.
void TextureCache::Release(GLuint id) {
    std::erase_if(byPath_, [&](const auto& kv) { return kv.second.id == id; });
    std::erase_if(owned_, [&](const gl::Texture& t) { return t.get() == id; });
}

// ---- renderer -----------------------------------------------------------------------------

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete; unique_ptr cannot delete it from a place that sees just
// the forward declaration.
Renderer::~Renderer() = default;

// Needs a current GL context. Stops at the first program that fails to build and returns false,
// leaving the buffers and meshes unmade, so Render must not follow a failure.
bool Renderer::Init(std::string& error) {
    Impl& s = *impl_;
    for (int mode = 0; mode < 3; ++mode) {
        // GLSL ES wants #version on the very first line, so kLitFS leaves it out and it is put
        // here, ahead of the define that selects the shadow code.
        std::string fs = "#version 300 es\n#define SHADOW_MODE " + std::to_string(mode) + kLitFS;
        s.lit[mode].reset(gl::Program(kLitVS, fs.c_str(), error));
        if (!s.lit[mode]) return false;
    }
    // Shares the vertex shader with the lit programs, so shadow casters are placed by the same
    // arithmetic as the visible pieces.
    s.depth.reset(gl::Program(kLitVS, kDepthFS, error));
    if (!s.depth) return false;
    s.sky.reset(gl::Program(kSkyVS, kSkyFS, error));
    if (!s.sky) return false;
    s.particle.reset(gl::Program(kParticleVS, kParticleFS, error));
    if (!s.particle) return false;
    glGetIntegerv(GL_MAX_SAMPLES, &s.maxSamples);

    s.instanceBuffer = gl::MakeBuffer();
    // Records the layout of Vertex in whichever vertex array is bound, reading from the bound
    // GL_ARRAY_BUFFER; both must be bound before the call.
    auto vertexAttribs = [] {
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, tint)));
    };
    // Shape values serve as indices from 0 up to Count, here and in the opaque lists.
    for (int k = 0; k < static_cast<int>(Shape::Count); ++k) {
        Geometry g = MakeShape(static_cast<Shape>(k));
        ShapeMesh& m = s.shapes[k];
        m.vao = gl::MakeVertexArray();
        m.vbo = gl::MakeBuffer();
        m.ibo = gl::MakeBuffer();
        glBindVertexArray(m.vao.get());
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo.get());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertices.size() * sizeof(Vertex)),
                     g.vertices.data(), GL_STATIC_DRAW);
        // The index buffer binding is stored in the vertex array, so it has to be made while m.vao
        // is bound. drawRange then needs no index buffer of its own.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo.get());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(g.indices.size() * sizeof(uint32_t)), g.indices.data(),
                     GL_STATIC_DRAW);
        vertexAttribs();
        m.indexCount = static_cast<GLsizei>(g.indices.size());
    }
    s.dynamicVao = gl::MakeVertexArray();
    s.dynamicVbo = gl::MakeBuffer();
    glBindVertexArray(s.dynamicVao.get());
    glBindBuffer(GL_ARRAY_BUFFER, s.dynamicVbo.get());
    vertexAttribs();

    // Stays without attributes: the sky shader makes its positions from gl_VertexID, but a vertex
    // array is bound for the draw all the same.
    s.skyVao = gl::MakeVertexArray();

    s.particleVao = gl::MakeVertexArray();
    s.quadVbo = gl::MakeBuffer();
    s.particleBuffer = gl::MakeBuffer();
    glBindVertexArray(s.particleVao.get());
    // Two triangles forming a unit square around the origin, one x, y pair per vertex, hence the
    // stride of 8 bytes below.
    const float quad[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f,  0.5f,
                          -0.5f, -0.5f, 0.5f, 0.5f,  -0.5f, 0.5f};
    glBindBuffer(GL_ARRAY_BUFFER, s.quadVbo.get());
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    // An attribute pointer remembers the buffer bound at this moment. Render refills the same
    // buffer object each frame, so the pointers stay valid although its storage is replaced.
    glBindBuffer(GL_ARRAY_BUFFER, s.particleBuffer.get());
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          reinterpret_cast<const void*>(16));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    return true;
}

// Moves the particles on in time. Render itself calls only Collect, so the passing of time depends
// on this call and not on how often a view is drawn.
void Renderer::AdvanceEffects(float dt) {
    particles_.Update(dt, QualitySettings::Current().particleDensity);
}

uint64_t OverlayList::Add(int order, OverlayPass pass) {
    auto e = std::make_shared<Entry>(Entry{++lastToken_, order, std::move(pass)});
    // upper_bound finds the place after all entries of the same order, so equal orders run in the
    // sequence they were added. With 0, 10, 10 in the list, a new 10 goes last and a 5 goes
    // second.
    auto at = std::upper_bound(entries_.begin(), entries_.end(), order,
                               [](int o, const std::shared_ptr<Entry>& x) { return o < x->order; });
    entries_.insert(at, std::move(e));
    return lastToken_;
}

void OverlayList::Remove(uint64_t token) {
    std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
        if (e->token != token) return false;
        // The flag is for a Run in progress, which works on its own copy of the list and would
        // otherwise still call the pass.
        e->removed = true;
        return true;
    });
}

void OverlayList::Run(const OverlayContext& ctx) const {
    // The copied shared pointers also keep an entry alive if it is removed while its own pass is
    // running. A pass added during the run is first called in the next one.
    auto passes = entries_;  // a pass may add or take out passes
    for (auto& e : passes)
        if (!e->removed) e->pass(ctx);
}

Connection Renderer::AddOverlay(int order, OverlayPass pass) {
    return Connection(overlays_, overlays_->Add(order, std::move(pass)));
}

// Draws one view into the framebuffer `output`. Without a camera argument it uses Camera::main(),
// and without that a fixed view and no sky. When the scene is drawn directly, `output` needs a
// depth buffer of its own for pieces to hide one another. If the scene target cannot be made, it
// returns zero work done and leaves the output undrawn.
FrameStats Renderer::Render(GLuint output, int width, int height, const Camera* camera,
                            bool overlays, float pixelRatio) {
    auto wallStart = std::chrono::steady_clock::now();
    double cpuStart = ThreadCpuMs();
    Impl& s = *impl_;
    FrameStats stats;
    // A minimised window may report a size of 0, which would divide by zero in the aspect ratio
    // and is no valid render target size.
    width = std::max(width, 1);
    height = std::max(height, 1);
    const QualityPreset& q = QualitySettings::Current();
    // At a render scale of 0.75, 1920 x 1080 becomes 1440 x 810. The floor of 1 keeps a tiny view
    // from rounding to nothing.
    int sw = std::max(1, static_cast<int>(std::lround(width * q.renderScale)));
    int sh = std::max(1, static_cast<int>(std::lround(height * q.renderScale)));
    // At full size without multisampling the scene is drawn straight into the output, which
    // saves a copy of every pixel.
    int samples = std::min(q.antiAliasing, static_cast<int>(s.maxSamples));
    bool direct = samples < 2 && sw == width && sh == height;
    if (!direct && !s.EnsureSceneTargets(sw, sh, samples)) {
        Log::Error("[Renderer] the scene's render target is incomplete");
        return stats;
    }
    GLuint sceneTarget = direct ? output : s.sceneFbo.get();
    if (!camera) camera = Camera::main();

    // Camera.
    Vector3 camPos{0, 2, -8}, right = Vector3::right(), up = Vector3::up(),
                              fwd = Vector3::forward();
    float fov = 60, nearP = 0.3f, farP = 1500;
    Color clear{0.2f, 0.3f, 0.4f, 1};
    if (camera) {
        const Transform& t = camera->transform();
        camPos = t.position();
        Quaternion r = t.rotation();
        right = r * Vector3::right();
        up = r * Vector3::up();
        fwd = r * Vector3::forward();
        // Near 0 or 180 degrees the projection breaks down: the tangent of the half angle goes to
        // zero or to infinity.
        fov = std::clamp(camera->fieldOfView, 1.0f, 170.0f);
        nearP = std::max(camera->nearClipPlane, 0.01f);
        // The near plane is kept above zero and the far plane at least twice as far away, so
        // Perspective does not divide by zero. A near plane of 0 becomes 0.01.
        farP = std::max(camera->farClipPlane, nearP * 2);
        clear = camera->backgroundColor;
    }
    // Taken from the output and not from sw and sh, whose rounding would slightly stretch the
    // picture.
    float aspect = static_cast<float>(width) / static_cast<float>(height);
    Mat4 viewProj = Perspective(fov, aspect, nearP, farP) * View(camPos, right, up, fwd);

    // Light.
    Light* sun = Light::Sun();
    // Used when there is no sun. The black sunColor then removes direct light, highlight and the
    // disc in the sky, so just the ambient light is left.
    Vector3 toSun = Vector3{0.35f, 0.8f, -0.45f}.normalized();
    Vector3 sunColor{0, 0, 0};
    Quaternion sunRot = Quaternion::LookRotation(-toSun);
    int shadowMode = 0;
    float shadowStrength = 0;
    if (sun) {
        sunRot = sun->transform().rotation();
        // The light shines along its forward axis, while the shaders want the direction from a
        // surface to the sun.
        toSun = -(sunRot * Vector3::forward());
        sunColor = Vector3{sun->color.r, sun->color.g, sun->color.b} * sun->intensity;
        shadowStrength = Clamp01(sun->shadowStrength);
        // The mode is the index into Impl::lit: 1 hard, 2 soft. It stays 0 if the light casts no
        // shadows or the quality preset has no shadow map.
        if (sun->shadows != Light::Shadows::None && q.shadowResolution > 0)
            shadowMode = sun->shadows == Light::Shadows::Soft ? 2 : 1;
    }

    s.Gather(camPos);
    if (RenderSettings::ground) {
        // The ground is a slab that follows the camera and reaches farP to each side, so its edge
        // is not seen: with farP 1500 it is 3000 wide. Being 0.1 thick and centred 0.05 lower, its
        // top lies exactly at groundHeight.
        float extent = farP * 2;
        s.ground.assign(1, MakeInstance({camPos.x, RenderSettings::groundHeight - 0.05f, camPos.z},
                                        Quaternion::identity(), {extent, 0.1f, extent},
                                        Material{RenderSettings::groundColor, 0.05f, 0}));
    } else {
        s.ground.clear();
    }

    // Every instance of the frame goes into one buffer; draws use offsets into it.
    std::vector<Instance> all;
    // A run of instances of one shape in `all`, drawn with one call. `first` counts instances, not
    // bytes.
    struct Range {
        Shape shape;
        size_t first, count;
    };
    std::vector<Range> opaqueRanges, translucentRanges;
    size_t groundFirst = 0;
    for (int k = 0; k < static_cast<int>(Shape::Count); ++k) {
        auto& list = s.opaque[k];
        if (list.empty()) continue;
        opaqueRanges.push_back({static_cast<Shape>(k), all.size(), list.size()});
        all.insert(all.end(), list.begin(), list.end());
    }
    // Translucent pieces stay in back-to-front order; neighbours of one shape share a draw.
    for (auto& [d, item] : s.translucent) {
        // A new range starts when the shape changes. The sequence A, A, B, A gives three ranges,
        // since joining the last A to the first two would break the depth order.
        if (translucentRanges.empty() || translucentRanges.back().shape != item.first)
            translucentRanges.push_back({item.first, all.size(), 0});
        all.push_back(item.second);
        ++translucentRanges.back().count;
    }
    // The ground is kept out of opaqueRanges, so the shadow pass does not draw it and it is not
    // counted in stats.instances.
    groundFirst = all.size();
    all.insert(all.end(), s.ground.begin(), s.ground.end());
    stats.buildMs = ThreadCpuMs() - cpuStart;
    glBindBuffer(GL_ARRAY_BUFFER, s.instanceBuffer.get());
    // glBufferData gives the buffer new storage each frame, so the driver need not wait for draws
    // that still read the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(Instance)),
                 all.data(), GL_STREAM_DRAW);
    if (!s.dynamic.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, s.dynamicVbo.get());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.dynamic.size() * sizeof(Vertex)),
                     s.dynamic.data(), GL_STREAM_DRAW);
    }
    for (auto& r : opaqueRanges) stats.instances += static_cast<int>(r.count);
    for (auto& r : translucentRanges) stats.instances += static_cast<int>(r.count);
    stats.instances += s.panels;

    // Draws one range with whichever program is current, which is why the shadow pass can use it
    // too. Opaque pieces therefore count twice in drawCalls and triangles when shadows are on.
    auto drawRange = [&](const Range& r) {
        const ShapeMesh& m = s.shapes[static_cast<size_t>(r.shape)];
        glBindVertexArray(m.vao.get());
        s.BindInstanceAttribs(static_cast<GLintptr>(r.first * sizeof(Instance)));
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(r.count));
        ++stats.drawCalls;
        stats.triangles +=
            static_cast<long long>(m.indexCount / 3) * static_cast<long long>(r.count);
    };
    auto drawDynamic = [&] {
        if (s.dynamic.empty()) return;
        glBindVertexArray(s.dynamicVao.get());
        // With the arrays off, the shader reads the constants below for each vertex: no offset,
        // smoothness 0.6, the identity rotation, scale 1, no emission and white. The world-space
        // vertices thus pass through unchanged.
        for (int k = 3; k < 7; ++k) glDisableVertexAttribArray(k);
        glVertexAttrib4f(3, 0, 0, 0, 0.6f);
        glVertexAttrib4f(4, 0, 0, 0, 1);
        glVertexAttrib4f(5, 1, 1, 1, 0);
        glVertexAttrib4f(6, 1, 1, 1, 1);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(s.dynamic.size()));
        ++stats.drawCalls;
        stats.triangles += static_cast<long long>(s.dynamic.size() / 3);
    };

    // Shadow pass: an orthographic view from the sun over the part of the world ahead of the
    // camera, snapped to whole texels so the shadows do not crawl as the camera moves.
    Mat4 lightViewProj = Mat4::Identity();
    // Passing 0 when this frame has no shadows gives the map's memory back.
    s.EnsureShadowMap(shadowMode ? q.shadowResolution : 0);
    float texel = 0;
    if (shadowMode && s.shadowFbo) {
        // The map covers a square of 2 * radius. A shadowDistance of 50 gives radius 30 with the
        // focus 24 ahead, so when the view is square to the light it reaches from 6 behind the
        // camera to 54 in front.
        float radius = std::max(q.shadowDistance, 10.0f) * 0.6f;
        Vector3 focus = camPos + fwd * (radius * 0.8f);
        Vector3 lr = sunRot * Vector3::right(), lu = sunRot * Vector3::up(),
                lf = sunRot * Vector3::forward();
        // World size of one shadow texel: radius 30 at 2048 gives about 0.029.
        float unit = 2 * radius / static_cast<float>(q.shadowResolution);
        // The focus is split along the light's own axes and rounded down to whole texels in the
        // two that lie in the map. The third, along the light, does not shift texels and is left
        // as it is.
        float fx = std::floor(Vector3::Dot(focus, lr) / unit) * unit;
        float fy = std::floor(Vector3::Dot(focus, lu) / unit) * unit;
        float fz = Vector3::Dot(focus, lf);
        Vector3 snapped = lr * fx + lu * fy + lf * fz;
        const float depthRange = 400;
        // The light's eye sits 200 units back from the focus, in the middle of the 400 deep box.
        // Casters farther than that towards the sun are clipped and throw no shadow.
        Mat4 lightView = View(snapped - lf * (depthRange * 0.5f), lr, lu, lf);
        lightViewProj = Ortho(radius, radius, 0.1f, depthRange) * lightView;
        texel = 1.0f / static_cast<float>(q.shadowResolution);
        glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo.get());
        glViewport(0, 0, q.shadowResolution, q.shadowResolution);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        // glClear honours the depth mask, so writing has to be on before the clear.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depth slightly away from the light. With the bias in the lit shader,
        // it keeps surfaces from shadowing themselves.
        glPolygonOffset(1.5f, 2.0f);
        glUseProgram(s.depth.get());
        // The light's matrix goes in as uViewProj, the one the vertex shader uses for gl_Position.
        glUniformMatrix4fv(s.U(s.depth.get(), "uViewProj"), 1, GL_FALSE, lightViewProj.m.data());
        // Only opaque pieces and panels are drawn here, so translucent ones throw no shadow.
        for (auto& r : opaqueRanges) drawRange(r);
        drawDynamic();
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // Scene pass.
    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget);
    glViewport(0, 0, sw, sh);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    // This colour remains visible only when there is no camera; otherwise the sky fills what
    // nothing else covers.
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const Color& top = RenderSettings::skyTop;
    const Color& hor = RenderSettings::skyHorizon;
    glEnable(GL_DEPTH_TEST);
    // The sky lies exactly at the cleared depth of 1.0, which GL_LESS would reject.
    glDepthFunc(GL_LEQUAL);
    // Without a map the variant that samples none has to be used.
    if (!s.shadowFbo) shadowMode = 0;
    GLuint lit = s.lit[shadowMode].get();
    glUseProgram(lit);
    glUniformMatrix4fv(s.U(lit, "uViewProj"), 1, GL_FALSE, viewProj.m.data());
    glUniformMatrix4fv(s.U(lit, "uLightViewProj"), 1, GL_FALSE, lightViewProj.m.data());
    glUniform3f(s.U(lit, "uSunDir"), toSun.x, toSun.y, toSun.z);
    glUniform3f(s.U(lit, "uSunColor"), sunColor.x, sunColor.y, sunColor.z);
    const Color& as = RenderSettings::ambientSky;
    const Color& ag = RenderSettings::ambientGround;
    glUniform3f(s.U(lit, "uAmbSky"), as.r, as.g, as.b);
    glUniform3f(s.U(lit, "uAmbGround"), ag.r, ag.g, ag.b);
    glUniform3f(s.U(lit, "uCamPos"), camPos.x, camPos.y, camPos.z);
    glUniform3f(s.U(lit, "uFogColor"), hor.r, hor.g, hor.b);
    // 2^(-d * density * log2(e)) equals e^(-d * density), so the lit shader can use exp2. At
    // density 0.01 and distance 100 both give about 0.37, and the particle shader, which uses exp,
    // gets the plain density and matches.
    const float kLog2e = 1.442695f;  // the shader's exp2
    glUniform1f(s.U(lit, "uFogDensity"), std::max(RenderSettings::fogDensity, 0.0f) * kLog2e);
    glUniform1f(s.U(lit, "uShadowStrength"), shadowStrength);
    glUniform1f(s.U(lit, "uTexel"), texel);
    glUniform1i(s.U(lit, "uShadow"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.shadowMap ? s.shadowMap.get() : 0);

    drawDynamic();  // the vehicles first: they are nearest the camera and hide the most
    for (auto& r : opaqueRanges) drawRange(r);
    if (!s.ground.empty()) drawRange({Shape::Cube, groundFirst, s.ground.size()});

    // The sky last among the opaque draws, so that covered pixels are never shaded twice.
    if (camera) {
        // Half the height and width of the view at distance 1: at 60 degrees ty is about 0.577,
        // and at 16:9 tx is about 1.026. They stretch the basis so that the sky's rays agree with
        // the projection.
        float ty = std::tan(fov * kDeg2Rad * 0.5f), tx = ty * aspect;
        glDepthMask(GL_FALSE);  // at the far plane: only where nothing else was drawn
        glUseProgram(s.sky.get());
        GLuint p = s.sky.get();
        glUniform3f(s.U(p, "uRight"), right.x * tx, right.y * tx, right.z * tx);
        glUniform3f(s.U(p, "uUp"), up.x * ty, up.y * ty, up.z * ty);
        glUniform3f(s.U(p, "uFwd"), fwd.x, fwd.y, fwd.z);
        glUniform3f(s.U(p, "uTop"), top.r, top.g, top.b);
        glUniform3f(s.U(p, "uHorizon"), hor.r, hor.g, hor.b);
        glUniform3f(s.U(p, "uSunDir"), toSun.x, toSun.y, toSun.z);
        glUniform3f(s.U(p, "uSunColor"), sunColor.x, sunColor.y, sunColor.z);
        glBindVertexArray(s.skyVao.get());
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
        ++stats.triangles;
        glDepthMask(GL_TRUE);
    }

    if (!translucentRanges.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (auto& r : translucentRanges) drawRange(r);
        glDepthMask(GL_TRUE);
    }

    s.sprites.clear();
    // Fills the list that was just cleared; the sprites are drawn in the order they come, with no
    // sorting here.
    particles_.Collect(s.sprites);
    if (!s.sprites.empty()) {
        std::vector<ParticleInstance> pi;
        pi.reserve(s.sprites.size());
        for (auto& p : s.sprites)
            pi.push_back({{p.position.x, p.position.y, p.position.z, p.size},
                          {p.color.r, p.color.g, p.color.b, p.color.a}});
        glBindBuffer(GL_ARRAY_BUFFER, s.particleBuffer.get());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pi.size() * sizeof(ParticleInstance)),
                     pi.data(), GL_STREAM_DRAW);
        GLuint pp = s.particle.get();
        glUseProgram(pp);
        glUniformMatrix4fv(s.U(pp, "uViewProj"), 1, GL_FALSE, viewProj.m.data());
        // Plain unit vectors, unlike the sky's scaled ones, so that a sprite's size is in world
        // units.
        glUniform3f(s.U(pp, "uRight"), right.x, right.y, right.z);
        glUniform3f(s.U(pp, "uUp"), up.x, up.y, up.z);
        glUniform3f(s.U(pp, "uCamPos"), camPos.x, camPos.y, camPos.z);
        glUniform3f(s.U(pp, "uFogColor"), hor.r, hor.g, hor.b);
        glUniform1f(s.U(pp, "uFogDensity"), std::max(RenderSettings::fogDensity, 0.0f));
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Sprites are still hidden by nearer surfaces but write no depth, so their soft edges do
        // not cut holes into sprites drawn after them.
        glDepthMask(GL_FALSE);
        glBindVertexArray(s.particleVao.get());
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(pi.size()));
        glDepthMask(GL_TRUE);
        ++stats.drawCalls;
        stats.triangles += static_cast<long long>(pi.size()) * 2;
        stats.particles = static_cast<int>(pi.size());
    }
    glBindVertexArray(0);

    // The timings end here, before the resolve and the overlays, which they leave out. submitMs is
    // wall time from the start of Render, so where it exceeds cpuMs the thread was waiting or not
    // scheduled.
    stats.cpuMs = ThreadCpuMs() - cpuStart;
    stats.submitMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart)
            .count();

    // Resolve the 3D pass into the output (multisampled blits need equal sizes).
    if (!direct) {
        GLuint from = s.sceneFbo.get();
        // Multisampled and scaled at once takes two blits: first to a single sample at equal size,
        // then the stretch. With only one of the two, the blit below does the whole job.
        if (s.sceneSamples > 0 && (sw != width || sh != height)) {
            s.EnsureResolve(sw, sh);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.resolveFbo.get());
            glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            from = s.resolveFbo.get();
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, output);
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          (sw == width && sh == height) ? GL_NEAREST : GL_LINEAR);
    }
    // The blits leave separate read and draw bindings; this sets both to the output again.
    glBindFramebuffer(GL_FRAMEBUFFER, output);

    if (overlays && !overlays_->empty()) {
        // The scene may have used the smaller viewport, while overlays cover the output at full
        // size.
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Each overlay pass has to bring its own program.
        glUseProgram(0);
        OverlayContext ctx{width, height, pixelRatio, textures_};
        overlays_->Run(ctx);
        // A pass may have bound another framebuffer, so the caller gets the output bound again.
        glBindFramebuffer(GL_FRAMEBUFFER, output);
    }
    return stats;
}

}  // namespace wy::render

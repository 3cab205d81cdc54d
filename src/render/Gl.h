#pragma once
// The OpenGL ES 3.0 entry points (through the loader) and small helpers shared by the render
// layer. Only files under render/ include this.

#include <epoxy/gl.h>

#include <string>

namespace wy::gl {

// Compiles and links a program from GLSL ES 3.00 sources; 0 with `error` set on failure.
GLuint Program(const char* vertex, const char* fragment, std::string& error);

// Owns one GL object name and frees it with the matching call.
template <void (*Free)(GLuint)>
class Name {
  public:
    Name() = default;
    explicit Name(GLuint id) : id_(id) {}
    ~Name() { reset(); }
    Name(Name&& o) noexcept : id_(o.id_) { o.id_ = 0; }
    Name& operator=(Name&& o) noexcept {
        if (this != &o) {
            reset();
            id_ = o.id_;
            o.id_ = 0;
        }
        return *this;
    }
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;
    GLuint get() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void reset(GLuint id = 0) {
        if (id_) Free(id_);
        id_ = id;
    }

  private:
    GLuint id_ = 0;
};

void FreeBuffer(GLuint id);
void FreeVertexArray(GLuint id);
void FreeTexture(GLuint id);
void FreeFramebuffer(GLuint id);
void FreeRenderbuffer(GLuint id);
void FreeProgram(GLuint id);

using Buffer = Name<FreeBuffer>;
using VertexArray = Name<FreeVertexArray>;
using Texture = Name<FreeTexture>;
using Framebuffer = Name<FreeFramebuffer>;
using Renderbuffer = Name<FreeRenderbuffer>;
using ProgramName = Name<FreeProgram>;

Buffer MakeBuffer();
VertexArray MakeVertexArray();
Texture MakeTexture();
Framebuffer MakeFramebuffer();
Renderbuffer MakeRenderbuffer();

}  // namespace wy::gl

/*
 * Builds shader programs and creates and frees single GL objects. Program compiles both stages,
 * links them and returns a bare name that the caller must free or wrap; its failure paths delete
 * what they created. The Make functions return owning wrappers that call the Free functions on
 * destruction, so a context must be current at both ends.
 */
#include "render/Gl.h"

namespace wy::gl {

namespace {
GLuint Compile(GLenum type, const char* src, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The driver's log is cut to fit this buffer, terminator included.
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GLuint Program(const char* vertex, const char* fragment, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader is only marked for deletion here; it goes when the program does, so
    // neither the link nor later use is affected.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// These wrappers give the delete calls one signature, taking a single name, so that they can serve
// as template arguments of Name.
void FreeBuffer(GLuint id) {
    glDeleteBuffers(1, &id);
}
void FreeVertexArray(GLuint id) {
    glDeleteVertexArrays(1, &id);
}
void FreeTexture(GLuint id) {
    glDeleteTextures(1, &id);
}
void FreeFramebuffer(GLuint id) {
    glDeleteFramebuffers(1, &id);
}
void FreeRenderbuffer(GLuint id) {
    glDeleteRenderbuffers(1, &id);
}
void FreeProgram(GLuint id) {
    glDeleteProgram(id);
}

// glGen* only reserves a name; the object itself comes into being when the name is first bound.
Buffer MakeBuffer() {
    GLuint id = 0;
    glGenBuffers(1, &id);
    return Buffer(id);
}
VertexArray MakeVertexArray() {
    GLuint id = 0;
    glGenVertexArrays(1, &id);
    return VertexArray(id);
}
Texture MakeTexture() {
    GLuint id = 0;
    glGenTextures(1, &id);
    return Texture(id);
}
Framebuffer MakeFramebuffer() {
    GLuint id = 0;
    glGenFramebuffers(1, &id);
    return Framebuffer(id);
}
Renderbuffer MakeRenderbuffer() {
    GLuint id = 0;
    glGenRenderbuffers(1, &id);
    return Renderbuffer(id);
}

}  // namespace wy::gl

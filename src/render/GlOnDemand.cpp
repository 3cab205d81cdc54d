// The GL ES and EGL entry points the renderer calls, opened on first use (see
// platform/OnDemand.h): only a window or an offscreen picture needs them, so a headless run never
// loads libepoxy (nor the drivers it opens).
//
// libepoxy's headers turn `glDrawArrays` into a call through its function pointer
// `epoxy_glDrawArrays`. This file defines those pointers: each starts at a forwarder that finds
// libepoxy's own pointer of the same name and calls through it, so libepoxy still resolves the
// driver's function on the first call and every call after goes where libepoxy says. A
// function the renderer starts to call needs its line in the list below: the link names any that
// is missing.
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "platform/OnDemand.h"

namespace wy::render {
namespace {

const char* const kEpoxyNames[] = {"libepoxy.so.0", "libepoxy.so", nullptr};
OnDemandLibrary g_epoxy(kEpoxyNames);

template <typename Fn>
struct EpoxyForward;

// Calls libepoxy's pointer called `Name`; without libepoxy, answers zero (a null display or
// context, GL_FALSE, no string), which the renderer reports as nothing being able to draw.
template <typename R, typename... A>
struct EpoxyForward<R(EPOXY_CALLSPEC*)(A...)> {
    using Fn = R(EPOXY_CALLSPEC*)(A...);
    template <const char* Name>
    static R EPOXY_CALLSPEC Call(A... args) {
        static Fn* const slot = static_cast<Fn*>(g_epoxy.Find(Name));
        if (!slot) return R();
        return (*slot)(args...);
    }
};

}  // namespace
}  // namespace wy::render

#define WY_EPOXY(fn)                                                                   \
    namespace wy::render {                                                             \
    namespace {                                                                        \
    constexpr char kName_##fn[] = "epoxy_" #fn;                                        \
    }                                                                                  \
    }                                                                                  \
    extern "C" {                                                                       \
    decltype(epoxy_##fn) epoxy_##fn =                                                  \
        &wy::render::EpoxyForward<decltype(epoxy_##fn)>::Call<wy::render::kName_##fn>; \
    }

// EGL (offscreen contexts).
WY_EPOXY(eglBindAPI)
WY_EPOXY(eglChooseConfig)
WY_EPOXY(eglCreateContext)
WY_EPOXY(eglCreatePbufferSurface)
WY_EPOXY(eglDestroyContext)
WY_EPOXY(eglDestroySurface)
WY_EPOXY(eglGetDisplay)
WY_EPOXY(eglGetPlatformDisplayEXT)
WY_EPOXY(eglInitialize)
WY_EPOXY(eglMakeCurrent)
WY_EPOXY(eglQueryString)

// GL ES 3.0.
WY_EPOXY(glActiveTexture)
WY_EPOXY(glAttachShader)
WY_EPOXY(glBindBuffer)
WY_EPOXY(glBindFramebuffer)
WY_EPOXY(glBindRenderbuffer)
WY_EPOXY(glBindTexture)
WY_EPOXY(glBindVertexArray)
WY_EPOXY(glBlendFunc)
WY_EPOXY(glBlendFuncSeparate)
WY_EPOXY(glBlitFramebuffer)
WY_EPOXY(glBufferData)
WY_EPOXY(glCheckFramebufferStatus)
WY_EPOXY(glClear)
WY_EPOXY(glClearColor)
WY_EPOXY(glCompileShader)
WY_EPOXY(glCreateProgram)
WY_EPOXY(glCreateShader)
WY_EPOXY(glDeleteBuffers)
WY_EPOXY(glDeleteFramebuffers)
WY_EPOXY(glDeleteProgram)
WY_EPOXY(glDeleteRenderbuffers)
WY_EPOXY(glDeleteShader)
WY_EPOXY(glDeleteTextures)
WY_EPOXY(glDeleteVertexArrays)
WY_EPOXY(glDepthFunc)
WY_EPOXY(glDepthMask)
WY_EPOXY(glDisable)
WY_EPOXY(glDisableVertexAttribArray)
WY_EPOXY(glDrawArrays)
WY_EPOXY(glDrawArraysInstanced)
WY_EPOXY(glDrawBuffers)
WY_EPOXY(glDrawElements)
WY_EPOXY(glDrawElementsInstanced)
WY_EPOXY(glEnable)
WY_EPOXY(glEnableVertexAttribArray)
WY_EPOXY(glFinish)
WY_EPOXY(glFramebufferRenderbuffer)
WY_EPOXY(glFramebufferTexture2D)
WY_EPOXY(glGenBuffers)
WY_EPOXY(glGenFramebuffers)
WY_EPOXY(glGenRenderbuffers)
WY_EPOXY(glGenTextures)
WY_EPOXY(glGenVertexArrays)
WY_EPOXY(glGenerateMipmap)
WY_EPOXY(glGetIntegerv)
WY_EPOXY(glGetProgramInfoLog)
WY_EPOXY(glGetProgramiv)
WY_EPOXY(glGetShaderInfoLog)
WY_EPOXY(glGetShaderiv)
WY_EPOXY(glGetString)
WY_EPOXY(glGetUniformLocation)
WY_EPOXY(glLinkProgram)
WY_EPOXY(glPixelStorei)
WY_EPOXY(glPolygonOffset)
WY_EPOXY(glReadBuffer)
WY_EPOXY(glReadPixels)
WY_EPOXY(glRenderbufferStorage)
WY_EPOXY(glRenderbufferStorageMultisample)
WY_EPOXY(glScissor)
WY_EPOXY(glShaderSource)
WY_EPOXY(glTexImage2D)
WY_EPOXY(glTexParameteri)
WY_EPOXY(glTexSubImage2D)
WY_EPOXY(glUniform1f)
WY_EPOXY(glUniform1i)
WY_EPOXY(glUniform2f)
WY_EPOXY(glUniform3f)
WY_EPOXY(glUniformMatrix4fv)
WY_EPOXY(glUseProgram)
WY_EPOXY(glVertexAttrib4f)
WY_EPOXY(glVertexAttribDivisor)
WY_EPOXY(glVertexAttribPointer)
WY_EPOXY(glViewport)

// libepoxy's own questions about the current context.
WY_ON_DEMAND(wy::render::g_epoxy, int, epoxy_gl_version, (void), (), 0)
WY_ON_DEMAND(wy::render::g_epoxy, bool, epoxy_is_desktop_gl, (void), (), true)

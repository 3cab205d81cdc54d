#pragma once
// Libraries only some runs use (the window and audio device, GL ES and EGL, fonts, the HTTP
// client) are opened the first time the game calls into them, not when the program starts: a
// headless run never loads them. The game's calls go to forwarders of the same names
// (SdlOnDemand.cpp, sdk/CurlOnDemand.cpp, render/GlOnDemand.cpp, render/ui/FontsOnDemand.cpp),
// which open the library and look the real function up once. A library
// that cannot be opened is logged once; its functions then answer as failed (null, -1, zero).
// A new function of such a library needs its forwarder: the link names any that is missing.

namespace wy {

class OnDemandLibrary {
  public:
    // `names`: the file names to try, most specific first, ending with nullptr.
    explicit OnDemandLibrary(const char* const* names) : names_(names) {}
    OnDemandLibrary(const OnDemandLibrary&) = delete;
    OnDemandLibrary& operator=(const OnDemandLibrary&) = delete;

    // The function `name` of the library, opening it first; null when either is missing.
    void* Find(const char* name);
    // Whether the library is open in this process (tests, diagnostics).
    bool IsOpen() const;

  private:
    const char* const* names_;
    void* handle_ = nullptr;
    bool tried_ = false;
};

}  // namespace wy

// Defines `name` to call the library's own `name` with the same arguments; `fallback` is what it
// answers when the library is missing.
#define WY_ON_DEMAND(library, ret, name, params, args, fallback)                  \
    extern "C" ret name params {                                                  \
        static auto* real = reinterpret_cast<ret(*) params>(library.Find(#name)); \
        return real ? real args : fallback;                                       \
    }
#define WY_ON_DEMAND_VOID(library, name, params, args)                             \
    extern "C" void name params {                                                  \
        static auto* real = reinterpret_cast<void(*) params>(library.Find(#name)); \
        if (real) real args;                                                       \
    }

#pragma once
// Facts and requests of the host application that game code reaches without knowing the mode it
// runs in. Opening a web address goes to an opener that the windowed front end installs; without
// one (headless runs, tests) the request is only logged.

#include <functional>
#include <string>
#include <string_view>

namespace wy {

class Application {
  public:
    using UrlOpener = std::function<void(const std::string& url)>;

    // Opens a web address in the platform's browser or store. Only http and https addresses
    // without spaces or control characters are handed on; anything else is refused with a log
    // line, so a bad setting can never reach the host as a command.
    static void OpenURL(std::string_view url);
    static bool IsWebAddress(std::string_view url);
    // Null restores the logging default.
    static void SetUrlOpener(UrlOpener opener);

    // The folder the application keeps its data in (the data directory of the run).
    static std::string persistentDataPath();
    static void persistentDataPath(std::string path);
};

enum class RuntimePlatform { LinuxPlayer, Android, IPhonePlayer, WindowsPlayer, OSXPlayer };

// Facts about the device.
class SystemInfo {
  public:
    static RuntimePlatform platform();
    // Megabytes of main memory.
    static int systemMemorySize();
    // Megabytes of graphics memory: what the graphics device reported, or a conservative 512
    // before a device has reported (headless runs, software renderers).
    static int graphicsMemorySize();
    static void SetGraphicsMemorySize(int megabytes);  // the render layer; 0 forgets it
};

}  // namespace wy

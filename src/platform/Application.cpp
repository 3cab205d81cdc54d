/*
 * Answers game code's questions about the host and passes web addresses on to it. One mutex guards
 * both the installed opener and the data path, which are read and replaced whole. The graphics
 * memory figure is a separate atomic, so it needs no lock.
 */
#include "platform/Application.h"

#include <unistd.h>

#include <atomic>
#include <mutex>

#include "platform/Log.h"

namespace wy {

namespace {
std::mutex& OpenerMutex() {
    static std::mutex m;
    return m;
}
Application::UrlOpener& Opener() {
    static Application::UrlOpener opener;
    return opener;
}
bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.size() > prefix.size() && s.substr(0, prefix.size()) == prefix;
}
}  // namespace

bool Application::IsWebAddress(std::string_view url) {
    if (!StartsWith(url, "https://") && !StartsWith(url, "http://")) return false;
    // Read as unsigned, so bytes of 0x80 and above, as in UTF-8 text, are not taken for negative
    // values and refused as control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

void Application::OpenURL(std::string_view url) {
    std::string text(url);
    if (!IsWebAddress(url)) {
        Log::Warning("[Application] not a web address, not opened: \"" + text + "\"");
        return;
    }
    UrlOpener opener;
    {
        std::lock_guard lock(OpenerMutex());
        // The opener is copied under the lock and called after it is released. An opener that
        // itself called SetUrlOpener would otherwise deadlock on this mutex.
        opener = Opener();
    }
    if (!opener) {
        Log::Info("[Application] OpenURL " + text);
        return;
    }
    opener(text);
}

void Application::SetUrlOpener(UrlOpener opener) {
    std::lock_guard lock(OpenerMutex());
    Opener() = std::move(opener);
}

namespace {
std::string& DataPath() {
    static std::string path;
    return path;
}
}  // namespace

std::string Application::persistentDataPath() {
    std::lock_guard lock(OpenerMutex());
    return DataPath();
}

void Application::persistentDataPath(std::string path) {
    std::lock_guard lock(OpenerMutex());
    DataPath() = std::move(path);
}

namespace {
std::atomic<int> g_graphicsMemory{0};
}

RuntimePlatform SystemInfo::platform() {
#if defined(__ANDROID__)
    return RuntimePlatform::Android;
#elif defined(_WIN32)
    return RuntimePlatform::WindowsPlayer;
#elif defined(__APPLE__)
    return RuntimePlatform::OSXPlayer;
#else
    return RuntimePlatform::LinuxPlayer;
#endif
}

int SystemInfo::systemMemorySize() {
    long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0) return 0;
    // Widened before multiplying, since the byte count can exceed a 32-bit long: 2097152 pages of
    // 4096 bytes give 8192 megabytes.
    return static_cast<int>(static_cast<long long>(pages) * size / (1024 * 1024));
}

int SystemInfo::graphicsMemorySize() {
    int v = g_graphicsMemory.load();
    return v > 0 ? v : 512;
}

void SystemInfo::SetGraphicsMemorySize(int megabytes) {
    g_graphicsMemory.store(megabytes > 0 ? megabytes : 0);
}

}  // namespace wy

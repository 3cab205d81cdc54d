#include "platform/Application.h"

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

}  // namespace wy

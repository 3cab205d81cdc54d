/*
 * Renders a camera offscreen at a multiple of the screen size and writes the result as a PNG. The
 * two public save methods differ only in folder and share Save, which calls Render, cleans the
 * name and logs the path; an empty string reports failure. SaveAllScreenshot drives the same path
 * from a coroutine, one listed object at a time, while CaptureScreenshot bypasses the camera and
 * captures the screen itself.
 */
#include "util/CameraTakeScreenShot.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/Screen.h"

namespace wy {

namespace {

// A plain file name: folders and parent references in an object's name stay out of the path.
std::string SafeName(std::string name) {
    // The cast keeps bytes of 0x80 and up, as in UTF-8 names, from comparing as negative and being
    // replaced where char is signed. "a/b" becomes "a_b".
    for (char& c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
    // A fresh string rather than an assignment: GCC 12 at -O3 warns falsely (-Wrestrict) on it.
    if (name.empty() || name == "." || name == "..") return "_";
    return name;
}

}  // namespace

std::string CameraTakeScreenShot::DefaultName() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char buf[64];
    std::strftime(buf, sizeof buf, "SS-%Y.%m.%d.%H.%M.%S.png", &local);
    return buf;
}

std::filesystem::path CameraTakeScreenShot::DesktopFolder() {
    namespace fs = std::filesystem;
    // The error-code overload makes a missing or unreadable folder count as no directory instead
    // of throwing.
    std::error_code ec;
    if (const char* d = std::getenv("XDG_DESKTOP_DIR"); d && *d && fs::is_directory(d, ec))
        return d;
    if (const char* home = std::getenv("HOME"); home && *home) {
        const fs::path desktop = fs::path(home) / "Desktop";
        if (fs::is_directory(desktop, ec)) return desktop;
    }
    return Application::persistentDataPath();
}

bool CameraTakeScreenShot::Render(Texture2D& out) {
    auto* cam = cameraMain.get();
    if (!cam) {
        Log::Warning("[CameraTakeScreenShot] no camera");
        return false;
    }
    // An UpScale of zero or less still gives a full-size image; 4 on a 1920x1080 screen gives
    // 7680x4320.
    const int scale = std::max(1, UpScale);
    // Into a target of its own, then the camera's own target back.
    auto previous = cam->targetTexture;
    cam->targetTexture =
        std::make_shared<RenderTexture>(Screen::width() * scale, Screen::height() * scale);
    const bool ok = cam->Render();
    // The pixels are moved out before the temporary target is dropped, and the old target returns
    // even when the render failed.
    if (ok) out = std::move(cam->targetTexture->contents);
    cam->targetTexture = std::move(previous);
    return ok;
}

std::string CameraTakeScreenShot::Save(const std::string& fileName,
                                       const std::filesystem::path& folder) {
    Texture2D image;
    if (!Render(image)) return "";
    const auto path = folder / SafeName(fileName.empty() ? DefaultName() : fileName);
    if (!image.SavePNG(path)) return "";
    Log::Info("[CameraTakeScreenShot] " + path.string());
    return path.string();
}

std::string CameraTakeScreenShot::SaveScreenshot(const std::string& fileName) {
    return Save(fileName, DesktopFolder());
}

std::string CameraTakeScreenShot::SaveScreenshotToPersistentData(const std::string& fileName) {
    return Save(fileName, Application::persistentDataPath());
}

std::string CameraTakeScreenShot::CaptureScreenshot() {
    const auto path = DesktopFolder() / DefaultName();
    return ScreenCapture::CaptureScreenshot(path) ? path.string() : "";
}

Routine CameraTakeScreenShot::SaveAllScreenshot() {
    for (size_t i = 0; i < gameObjects.size(); ++i) {
        for (size_t k = 0; k < gameObjects.size(); ++k)
            if (auto* go = gameObjects[k].get()) go->SetActive(k == i);
        // The frame has to end with the new selection before the render. The object is looked up
        // again afterwards because it may have been destroyed during the wait.
        co_await EndOfFrame();
        if (auto* go = gameObjects[i].get()) SaveScreenshot(go->name + ".png");
        co_await EndOfFrame();
    }
}

}  // namespace wy

#pragma once
// A tool for store images: renders a camera at a multiple of the screen's resolution and saves
// it as a PNG, singly or once per object of a list (each shown alone in turn). Files go to the
// user's desktop folder ($XDG_DESKTOP_DIR, else ~/Desktop; the data folder when there is no
// desktop) or to the application's data folder.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Rendering.h"

namespace wy {

class CameraTakeScreenShot : public Component {
  public:
    int UpScale = 4;
    Ref<Camera> cameraMain;
    std::vector<Ref<GameObject>> gameObjects;

    // The path written; empty (logged) when nothing could be rendered or written.
    std::string SaveScreenshot(const std::string& fileName);
    std::string SaveScreenshotToPersistentData(const std::string& fileName);
    // The screen as shown, at its own size, to the desktop folder under the default name.
    std::string CaptureScreenshot();
    Routine SaveAllScreenshot();

    // "SS-yyyy.MM.dd.HH.mm.ss.png" for the local time now.
    static std::string DefaultName();
    // The camera's image at UpScale times the screen's size; false without a device.
    bool Render(Texture2D& out);
    static std::filesystem::path DesktopFolder();

  private:
    std::string Save(const std::string& fileName, const std::filesystem::path& folder);
};

}  // namespace wy

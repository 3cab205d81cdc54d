#pragma once
// Writes, reads and deletes the one saved graph as "<name>.gd" in the persistent data folder.
// Never throws to its caller: failures are logged and, for saves, passed to a callback.
//
// A save is crash-safe (written beside the file, flushed, then renamed over it), and a file that
// could not be read is moved aside before it would be replaced, so nothing the player had is
// destroyed by a save.

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "data/GameData.h"

namespace wy {

class FileData {
  public:
    using ErrorHandler = std::function<void(const std::exception&)>;

    // The persistent data folder. The app sets it from its data directory; while it is empty
    // the preference store's folder is used, or the working directory without one.
    static inline std::filesystem::path persistentDataPath;

    static std::filesystem::path Directory();
    // Throws std::invalid_argument for a name that is not a plain file name (letters, digits,
    // '.', '_', '-'), which Save, Load and Delete report as their failure.
    static std::filesystem::path PathOf(const std::string& fileName);

    static void Save(const std::string& fileName, const GameData& data, const ErrorHandler& error);
    // Null when the file is missing or unreadable, or holds another root type.
    static std::shared_ptr<GameData> Load(const std::string& fileName);
    static void Delete(const std::string& fileName);
};

}  // namespace wy

#pragma once
// Base of the data root: the save file's base name, when the root loads and saves, typed load
// and save over FileData, and a full reset of the save file and the preference store.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "data/FileData.h"
#include "data/GameData.h"
#include "platform/GameObject.h"

namespace wy {

class DataManagerBase : public Component {
  public:
    // The save file's base name: "game" until a data root is created, then the package id.
    static inline std::string SAVEFILE = "game";

    bool loadOnStart = true;
    bool saveOnPause = true;
    bool saveOnQuit = true;

    // Takes the package identifier as the save file's name. Derived roots call it first.
    void Awake() override;

    // Deletes every preference and the save file; objects in memory are left as they are.
    void Reset();

  protected:
    template <class T>
    std::shared_ptr<T> Load() {
        static_assert(std::is_same_v<T, GameData>, "the save file holds a GameData");
        return FileData::Load(SAVEFILE);
    }

    template <class T>
    void Save(const T& saveData, const std::function<void(const std::exception&)>& error) {
        static_assert(std::is_same_v<T, GameData>, "the save file holds a GameData");
        FileData::Save(SAVEFILE, saveData, [error](const std::exception& e) {
            if (error) error(e);
        });
    }
};

}  // namespace wy

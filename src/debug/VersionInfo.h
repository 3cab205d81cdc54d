#pragma once
// The version label: "VERSION <app version> [<bundle version>]". Its button counts taps toward
// the debug mode. The data root sits above this layer, so it reaches the label through two
// hooks it sets: where the bundle version comes from, and the notification raised once the
// player data is loaded.

#include <functional>
#include <string>

#include "platform/ClassState.h"
#include "platform/Event.h"
#include "platform/GameObject.h"
#include "platform/UI.h"

namespace wy {

class VersionInfo : public Component {
  public:
    // The data root's bundle version; 0 while unset.
    static inline std::function<int()> bundleVersionSource;
    static const ClassState classState;
    // Raised by the data root when its data has loaded.
    static Event<> OnDataLoaded;

    // The label text for the current application and bundle versions.
    static std::string Label();

    Ref<Text> version;
    Ref<Button> button;

    // Sets the label text.
    void text(const std::string& value);

    void Awake() override;
    void Start() override;
    void UpdateLabel();

  private:
    void OnTap();
    Connection tap_;
    Connection dataLoaded_;
};

}  // namespace wy

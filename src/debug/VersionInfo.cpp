#include "debug/VersionInfo.h"

#include "debug/DebugMode.h"
#include "platform/Settings.h"

namespace wy {

Event<> VersionInfo::OnDataLoaded;

std::string VersionInfo::Label() {
    const int bundle = bundleVersionSource ? bundleVersionSource() : 0;
    return "VERSION " + Settings::GetString("app.version", "") + " [" + std::to_string(bundle) +
           "]";
}

void VersionInfo::text(const std::string& value) {
    if (auto* t = version.get()) t->text = value;
}

void VersionInfo::Awake() {
    if (!version) version = Ref<Text>(GetComponent<Text>());
    if (!button) button = Ref<Button>(GetComponent<Button>());
    if (auto* b = button.get()) tapToken_ = b->onClick.Add([this] { OnTap(); });
    OnDataLoaded.Add(this, &VersionInfo::UpdateLabel);
    subscribed_ = true;
}

void VersionInfo::Start() {
    UpdateLabel();
}

void VersionInfo::OnDestroy() {
    if (auto* b = button.get(); b && tapToken_) b->onClick.Remove(*tapToken_);
    tapToken_.reset();
    if (subscribed_) OnDataLoaded.Remove(this, &VersionInfo::UpdateLabel);
    subscribed_ = false;
}

void VersionInfo::UpdateLabel() {
    if (version) text(Label());
}

void VersionInfo::OnTap() {
    DebugMode::Count(DebugMode::Count() + 1);
}

}  // namespace wy

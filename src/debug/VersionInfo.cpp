#include "debug/VersionInfo.h"

#include "debug/DebugMode.h"
#include "platform/Localization.h"
#include "platform/Settings.h"

namespace wy {

Event<> VersionInfo::OnDataLoaded;

namespace {
constexpr const char* kLabelKey = "settings.version";
std::vector<std::string> LabelArgs() {
    const int bundle = VersionInfo::bundleVersionSource ? VersionInfo::bundleVersionSource() : 0;
    return {Settings::GetString("app.version", ""), std::to_string(bundle)};
}
}  // namespace

std::string VersionInfo::Label() {
    return Localization::Format(kLabelKey, LabelArgs());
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
    if (auto* t = version.get()) t->SetKey(kLabelKey, LabelArgs());
}

void VersionInfo::OnTap() {
    DebugMode::Count(DebugMode::Count() + 1);
}

}  // namespace wy

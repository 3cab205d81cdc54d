/*
 * Fills a version text from the app.version setting and a bundle number obtained through a
 * callback, first at Start and again when OnDataLoaded is raised. Taps on the button feed the
 * counter in DebugMode.
 */
#include "debug/VersionInfo.h"

#include "debug/DebugMode.h"
#include "platform/Localization.h"
#include "platform/Settings.h"

namespace wy {

Event<> VersionInfo::OnDataLoaded;
const ClassState VersionInfo::classState([] { bundleVersionSource = nullptr; });

namespace {
constexpr const char* kLabelKey = "settings.version";
std::vector<std::string> LabelArgs() {
    // The callback is optional: a label made before it is set shows bundle 0, and the update on
    // OnDataLoaded replaces it.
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
    // References that are already set win; otherwise the component on this object is used.
    if (!version) version = Ref<Text>(GetComponent<Text>());
    if (!button) button = Ref<Button>(GetComponent<Button>());
    if (auto* b = button.get()) tap_ = b->onClick.Add(this, &VersionInfo::OnTap);
    dataLoaded_ = OnDataLoaded.Add(this, &VersionInfo::UpdateLabel);
}

void VersionInfo::Start() {
    UpdateLabel();
}

void VersionInfo::UpdateLabel() {
    if (auto* t = version.get()) t->SetKey(kLabelKey, LabelArgs());
}

void VersionInfo::OnTap() {
    DebugMode::Count(DebugMode::Count() + 1);
}

}  // namespace wy

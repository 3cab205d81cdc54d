/*
 * Registers the ad network and gives AdsManager the template its scene object is built from.
 * Install does both, registration first.
 */
#include "ads/networks/AdsNetworks.h"

#include "ads/AdsManager.h"
#include "ads/AdsToast.h"
#include "ads/networks/AdmobHelper.h"
#include "ads/networks/IronHelper.h"
#include "ads/networks/MaxHelper.h"
#include "platform/Settings.h"

namespace wy {

// Only MAX is registered here; the IronSource and AdMob adapters still get their objects through
// the template.
void AdsNetworks::RegisterAll() {
    AdsManager::RegisterNetwork(AdMediation::MAX, &MaxHelper::Entry());
}

// The function only describes the object: the manager, the three adapters and the toast are
// created when the template is built, the latter four under the manager's transform.
Prefab AdsNetworks::ManagerTemplate() {
    return Prefab{AdsManager::kTemplateName, [](GameObject& go) {
                      // The scene's debug switch of the manager: its debug lines.
                      go.AddComponent<AdsManager>()->isDebug =
                          Settings::GetBool("ad_manager.debug", false);
                      GameObject::Create("MaxHelper", &go.transform())->AddComponent<MaxHelper>();
                      IronHelper::Create(&go.transform());
                      AdmobHelper::Create(&go.transform());
                      AdsToast::Create(&go.transform());
                  }};
}

void AdsNetworks::Install() {
    RegisterAll();
    AdsManager::SetTemplate(ManagerTemplate());
}

}  // namespace wy

#include "ads/networks/AdsNetworks.h"

#include "ads/AdsManager.h"
#include "ads/AdsToast.h"
#include "ads/networks/AdmobHelper.h"
#include "ads/networks/IronHelper.h"
#include "ads/networks/MaxHelper.h"

namespace wy {

void AdsNetworks::RegisterAll() {
    AdsManager::RegisterNetwork(AdMediation::MAX, &MaxHelper::Entry());
}

Prefab AdsNetworks::ManagerTemplate() {
    return Prefab{AdsManager::kTemplateName, [](GameObject& go) {
                      go.AddComponent<AdsManager>();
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

/*
 * Supplies the native test unit id and hides the panel's content, if set, whenever it is enabled.
 */
#include "ads/networks/AdmobNativeUI.h"

#include "ads/networks/AdNetworkClients.h"

namespace wy {

std::string AdmobNativeUI::adUnitIdTest() {
    return AdNetworkClients::AdmobTestUnit(sdk::admob::Format::Native);
}

void AdmobNativeUI::OnEnable() {
    if (adContent) adContent->SetActive(false);
}

}  // namespace wy

#pragma once
// Names, flags and the country lookup for computer-made players. One resident instance, made
// from the "FakePlayerDataManager" template on first need, holds the flag pictures; the name
// list is built once per run from the "nickname" resource plus 19 generated names.
//
// The country lookup asks an address-echo service for the player's public address and a
// geolocation service for its country. Both addresses are settings (fakeplayers.ip_url and
// fakeplayers.geo_url), shipped empty: the lookup hands the player's address to a third party,
// so it stays off until a build chooses the services.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fakeplayers/FakePlayerData.h"
#include "platform/ClassState.h"
#include "platform/GameObject.h"
#include "platform/LiveInstance.h"
#include "platform/Routine.h"

namespace wy {

class FakePlayerDataManager : public Component {
  public:
    static constexpr const char* kTemplate = "FakePlayerDataManager";
    static constexpr const char* kNameResource = "nickname";
    static constexpr int kGeneratedNames = 19;
    // Caps of the two answers: an address, and a small JSON object.
    static constexpr size_t kAddressBytes = 256;
    static constexpr size_t kGeoBytes = 16 * 1024;

    // Fallback flags and one flag per country, each a sprite named after the country code it
    // shows ("Flags/de" shows "de").
    std::vector<std::string> flagDefaults;
    std::vector<std::string> flags;

    static inline LiveInstance<FakePlayerDataManager> instance;
    // The name list, built on first use.
    static inline std::vector<std::shared_ptr<FakePlayerData>> nameDatas;
    // Refilled by every GetFakePlayerList: a caller that keeps a result copies it.
    static inline std::vector<std::shared_ptr<FakePlayerBase>> tempUserFakes;

    // The resident instance, made on first need.
    static FakePlayerDataManager& Ensure();
    static const std::vector<std::string>& Flags() { return Ensure().flags; }
    // The name list, built when empty.
    static const std::vector<std::shared_ptr<FakePlayerData>>& NameList();

    // `take` entries with random names and flags; positions without a name or flag are logged
    // and left out.
    static std::vector<std::shared_ptr<FakePlayerBase>>& GetFakePlayerList(int take);
    // The flag named exactly `code`, else a random fallback flag.
    static std::string GetFlagCountry(const std::string& code);
    // The name of a flag sprite: its last path part.
    static std::string PictureName(const std::string& sprite);

    // Looks up the player's address and country; `onDone` is called exactly once with what was
    // found (an empty country when anything fails). Each request gives up after `timeOut`
    // seconds.
    static Routine DOGetPlayerLocation(std::function<void(FakePlayerData)> onDone, int timeOut);

    // Forgets the name list and the results.
    static const ClassState classState;

    void Awake() override;
};

}  // namespace wy

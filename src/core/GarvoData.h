#pragma once
// The holder of the authored catalogues, reached through GarvoData::Instances.

#include <memory>
#include <string>

#include "core/Catalogues.h"
#include "platform/GameObject.h"
#include "platform/LiveInstance.h"

namespace wy {

class GarvoData : public Component {
  public:
    std::shared_ptr<VehiclesDataKelt> vehiclesData;
    std::shared_ptr<CrusherDataKelt> crusherData;
    int totalLevel = 0;
    std::string soundButonClick;
    std::string soundBrokenCar;
    std::string soundComplete;

    // The current holder; a newly created one replaces the reference.
    static inline LiveInstance<GarvoData> Instances;

    // Reads "Data/Vehicles", "Data/Crushers" and "Data/Game" from the resources. False, with
    // a log line naming what is wrong, when any is missing or malformed.
    bool LoadFromResources();

    // The template name (display name) of vehicle n, or "" outside the catalogue.
    std::string VehicleName(int n) const;
    int VehicleCount() const {
        return vehiclesData ? static_cast<int>(vehiclesData->vehicle.size()) : 0;
    }
    int CrusherCount() const {
        return crusherData ? static_cast<int>(crusherData->crusher.size()) : 0;
    }

    void Awake() override;
};

}  // namespace wy

#pragma once
// Scene components that show the vehicle catalogue's current vehicle with its wheels and paint:
// the vehicle listener puts the current vehicle's template into the scene, the wheel listener
// mounts wheels on a vehicle, the paint listener colours a vehicle and flashes it on upgrades.

#include <memory>
#include <string>
#include <vector>

#include "data/VehicleDatas.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Rendering.h"

namespace wy {

class VehicleDatasListener : public Component {
  public:
    Ref<GameObject> currentGO;
    std::shared_ptr<VehicleBase> currentData;
    // Treat every vehicle shown as owned (wheels and paint applied).
    bool isOwner = false;

    void Awake() override;
    void OnDataChanged(std::shared_ptr<VehicleBase> vehicle);

  private:
    Connection changed_;
};

class WheelDatasListener : public Component {
  public:
    std::vector<Ref<GameObject>> wheelPosList;
    std::vector<Ref<GameObject>> objectList;
    std::shared_ptr<WheelBase> wheelBase;

    bool isListener() const { return _isListener; }
    // Follows the wheel catalogue's changes while set.
    void isListener(bool value);
    void OnDataChanged(std::shared_ptr<WheelBase> data);

  private:
    bool _isListener = false;
    Connection changed_;
};

class PaintDatasListener : public Component {
  public:
    std::string colorName;
    Color colorDefault = Color::white();
    std::string textureName = "_MainTex";
    // The renderers whose material takes the paint.
    std::vector<Ref<MeshRenderer>> materials;
    std::shared_ptr<PaintBase> painBase;
    Color currentColor = Color::white();

    bool isListener() const { return _isListener; }
    // Follows the paint catalogue's changes while set.
    void isListener(bool value);
    void OnDataChanged(std::shared_ptr<PaintBase> data);
    // Every material to white and back to the paint, half a second each way.
    void FlashColor();

    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnUpgradeChanged(std::shared_ptr<UpgradeItem> item);
    bool _isListener = false;
    Connection changed_, upgradeChanged_;
};

}  // namespace wy

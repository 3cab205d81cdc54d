/*
 * Keeps the shown vehicle, wheels and paint in step with the catalogues' change events. The
 * vehicle listener connects in Awake, while wheels and paint connect when isListener is switched
 * on. Each handler ignores null and the item it already shows, records the new one and then
 * updates the scene. Paint also listens for upgrades while enabled and answers them with a white
 * flash.
 */
#include "data/CatalogueListeners.h"

#include "data/DataManager.h"
#include "platform/Log.h"
#include "platform/Tween.h"

namespace wy {

// --- Vehicle -------------------------------------------------------------------------------

void VehicleDatasListener::Awake() {
    changed_ = ItemDatas<VehicleBase>::OnChanged.Add(this, &VehicleDatasListener::OnDataChanged);
    // Catches up with a selection made before this component connected; an object already in place
    // is kept.
    if (!currentGO && DataManager::VehicleDatas())
        OnDataChanged(DataManager::VehicleDatas()->current());
}

void VehicleDatasListener::OnDataChanged(std::shared_ptr<VehicleBase> vehicle) {
    if (!vehicle || vehicle == currentData) return;
    Destroy(currentGO);
    currentGO.reset();
    // Recorded before the template is looked up, so a repeated event for a vehicle without one
    // neither retries nor logs again.
    currentData = vehicle;
    const Prefab prefab = VehicleItemPrefab(*vehicle);
    if (!prefab) {
        Log::Error("[VehicleDatasListener] " + vehicle->id.value_or("") +
                   ": no vehicle template \"" + vehicle->prefab + "\"");
        return;
    }
    GameObject* shown = Instantiate(prefab, &transform());
    currentGO = shown;
    // Hooks the object up for an owned vehicle, or for whichever vehicle arrives when this
    // listener's own isOwner is set.
    if (vehicle->isOwner || isOwner) {
        vehicle->SetListener(*shown, true);
        vehicle->SetOptionsChanged(*shown);
    }
}

// --- Wheels --------------------------------------------------------------------------------

namespace {

// Connects `listener` to its catalogue's changes or disconnects it, as `value` says, once.
template <class Item, class Listener>
void Follow(bool& following, Connection& connection, bool value, Listener* listener,
            void (Listener::*handler)(std::shared_ptr<Item>)) {
    // Setting the same value twice is ignored, so the handler is not added again. Switching on
    // does not apply the current item; the next change event does.
    if (value == following) return;
    following = value;
    if (value)
        connection = ItemDatas<Item>::OnChanged.Add(listener, handler);
    else
        connection.Disconnect();
}

}  // namespace

void WheelDatasListener::isListener(bool value) {
    Follow(_isListener, changed_, value, this, &WheelDatasListener::OnDataChanged);
}

void WheelDatasListener::OnDataChanged(std::shared_ptr<WheelBase> data) {
    if (!data || data == wheelBase) return;
    for (auto& wheel : objectList) Destroy(wheel);
    objectList.clear();
    wheelBase = data;
    const Prefab prefab = WheelItemPrefab(*data);
    // Empty mounts are skipped, so positions in objectList need not match those in wheelPosList.
    for (auto& mount : wheelPosList)
        if (mount) objectList.emplace_back(Instantiate(prefab, &mount->transform()));
    Log::Info("Wheel OnDataChanged: " + data->name.value_or(""));
}

// --- Paint ---------------------------------------------------------------------------------

void PaintDatasListener::isListener(bool value) {
    Follow(_isListener, changed_, value, this, &PaintDatasListener::OnDataChanged);
}

void PaintDatasListener::OnEnable() {
    // This connection is separate from the one isListener controls, so flashing depends on being
    // enabled and not on following the paint catalogue.
    upgradeChanged_ =
        VehicleBase::OnUpgradeChanged.Add(this, &PaintDatasListener::OnUpgradeChanged);
}

void PaintDatasListener::OnDisable() {
    upgradeChanged_.Disconnect();
}

void PaintDatasListener::OnUpgradeChanged(std::shared_ptr<UpgradeItem>) {
    FlashColor();
}

void PaintDatasListener::OnDataChanged(std::shared_ptr<PaintBase> data) {
    if (!data || data == painBase) return;
    painBase = data;
    // Remembered as the colour a flash returns to.
    currentColor = data->color;
    for (auto& renderer : materials)
        if (renderer) renderer->material.color = currentColor;
    Log::Info("Paint OnDataChanged: " + data->name.value_or(""));
}

void PaintDatasListener::FlashColor() {
    for (auto& renderer : materials) {
        if (!renderer) continue;
        MeshRenderer* target = renderer.get();
        // Ends earlier tweens on this renderer so that two flashes don't drive one colour
        // together.
        Tweens::Kill(target, true);
        // The tweens outlast this call, so colour access goes through a reference that is tested
        // each time in case the renderer is gone.
        Ref<MeshRenderer> ref(target);
        auto get = [ref] { return ref ? ref->material.color : Color::white(); };
        auto set = [ref](Color c) {
            if (ref) ref->material.color = c;
        };
        // Taken from the paint and not from the renderer, which may be partly white if a flash was
        // still running.
        const Color back = currentColor;
        // Half a second to white, then completion starts another half second back to the paint
        // colour.
        Tweens::To(get, set, Color::white(), 0.5f)
            .SetTarget(target)
            .OnComplete(
                [get, set, target, back] { Tweens::To(get, set, back, 0.5f).SetTarget(target); });
    }
}

}  // namespace wy

/*
 * Ties the vehicle, wheel and paint catalogues to save records, prices and the objects that show
 * them. A vehicle finds its stats and parts by id in its lists and keeps pointers to them, so
 * replacing a list must be followed by ClearCaches, as loading does. Parts name wheels and paints,
 * which are looked up in DataManager's live catalogues and handed to listeners on the vehicle
 * object. Saving shares the lists with the records, while Clone copies them. The authoring methods
 * overwrite prices and stat ranges by catalogue position.
 */
#include "data/VehicleDatas.h"

#include <algorithm>

#include "data/CatalogueListeners.h"
#include "data/DataManager.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/physics/Vehicle.h"

namespace wy {

namespace {

// An entry with a null or empty id counts as absent, so a cache holding one is looked up again.
bool Missing(const std::shared_ptr<UpgradeItem>& item) {
    return !item || !item->id || item->id->empty();
}

bool Missing(const std::shared_ptr<SpecialItem>& item) {
    return !item || !item->id || item->id->empty();
}

// Copying the list alone would still share its items, so the items are then replaced by copies of
// their own. Null entries stay in place: Same() relies on equal positions in both lists.
template <class Item>
void CopyListInto(std::shared_ptr<RecordList<Item>>& list) {
    if (!list) return;
    auto copy = std::make_shared<RecordList<Item>>(*list);
    for (auto& item : copy->items)
        if (item) item = std::make_shared<Item>(*item);
    list = copy;
}

// The entry of `to` at the position `item` has in `from` (null when it has none).
template <class Item>
std::shared_ptr<Item> Same(const std::shared_ptr<Item>& item,
                           const std::shared_ptr<RecordList<Item>>& from,
                           const std::shared_ptr<RecordList<Item>>& to) {
    if (!item || !from || !to) return nullptr;
    // Compares pointers, not ids. A cached item that is not in the source list gives null, and its
    // getter then searches by id again.
    for (size_t i = 0; i < from->size() && i < to->size(); ++i)
        if ((*from)[i] == item) return (*to)[i];
    return nullptr;
}

// Wheels and paints: prices by position, mixing level, soft and ad prices under scheme 1.
template <class Catalogue>
void ForceItemPrices(Catalogue& catalogue, int32_t unlockType) {
    for (size_t i = 0; i < catalogue.list.size(); ++i) {
        auto& item = catalogue.list[i];
        if (!item) continue;
        const int32_t n = static_cast<int32_t>(i);
        const int32_t a = 2 * n + 1;
        // Positions 3, 6, 9 and 12 are unlocked by ads at prices 1 to 4.
        if (unlockType == 1 && n < 15 && n > 0 && n % 3 == 0) {
            item->price = n / 3;
            item->currencyType = CurrencyType::Ad;
        } else if (unlockType == 1 && n < 15) {
            // The price grows by odd multiples of the base: with a base of 250, position 2 costs 5
            // * 250 = 1250. Positions 2, 4, 8, 10 and 14 cost soft currency; 0, 1, 5, 7, 11 and 13
            // go by level.
            item->price = WrapMul(a, catalogue.priceBase);
            item->currencyType = (n == 0 || n % 2 == 1) ? CurrencyType::Level : CurrencyType::Soft;
        } else {
            item->price = WrapMul(a, catalogue.priceBase);
            item->currencyType = CurrencyType::Level;
        }
        Log::Info(item->name.value_or("") + " price: " + std::to_string(item->price) + " - " +
                  std::string(Name(item->currencyType)));
    }
}

// Wheels and paints after a reset: numbered, locked, counts cleared.
template <class Catalogue>
void ResetItems(Catalogue& catalogue) {
    catalogue.UpdateIndex();
    for (const auto& item : catalogue.list) {
        if (!item) continue;
        item->isUnlocked = false;
        item->isOwner = false;
        item->count = 0;
    }
}

// This lookup also writes: for an owned vehicle the item it returns becomes owned in the
// catalogue, even when it is the fallback.
template <class Item, class Catalogue>
std::shared_ptr<Item> PartItem(const std::shared_ptr<SpecialItem>& part, Catalogue* catalogue,
                               bool owned) {
    if (!catalogue) return nullptr;
    std::shared_ptr<Item> item;
    if (part && part->prefabName && !part->prefabName->empty())
        item = catalogue->GetByname(*part->prefabName);
    // Reached when the part is null or names nothing, and also when the name is not found; an
    // empty catalogue leaves the result null.
    if (!item && !catalogue->list.empty()) item = catalogue->list.front();
    if (item && owned) item->isOwner = true;
    return item;
}

}  // namespace

// --- Vehicles ------------------------------------------------------------------------------

std::shared_ptr<UpgradeItem> VehicleBase::GetUpgrade(const std::string& id) {
    // Unlike GetUpgradeById, this leaves the selected stat alone and has no fallback, so reading a
    // stat cannot change the selection.
    for (const auto& item : upgrade())
        if (item && item->id == id) return item;
    return nullptr;
}

// Looks the stat up on first use and keeps the pointer in the caller's cache. A failed lookup
// leaves the cache null, so the next read searches and logs again; callers must expect null.
std::shared_ptr<UpgradeItem> VehicleBase::Stat(std::shared_ptr<UpgradeItem>& cache,
                                               const char* id) {
    if (Missing(cache)) cache = GetUpgrade(id);
    if (Missing(cache)) Log::Error(std::string(id) + " NULL or EMPTY");
    return cache;
}

namespace {
// A missing stat counts as 0, so the value getters need no null check.
float ValueOf(const std::shared_ptr<UpgradeItem>& stat) {
    return stat ? stat->currentValue() : 0.0f;
}
}  // namespace

std::shared_ptr<UpgradeItem> VehicleBase::topSpeed() {
    return Stat(_topSpeed, "top_speed");
}
std::shared_ptr<UpgradeItem> VehicleBase::acceleration() {
    return Stat(_acceleration, "acceleration");
}
std::shared_ptr<UpgradeItem> VehicleBase::handling() {
    return Stat(_handling, "handling");
}
std::shared_ptr<UpgradeItem> VehicleBase::nitro() {
    return Stat(_nitro, "nitro");
}
float VehicleBase::topSpeedValue() {
    return ValueOf(topSpeed());
}
float VehicleBase::accelerationValue() {
    return ValueOf(acceleration());
}
float VehicleBase::handlingValue() {
    return ValueOf(handling());
}
float VehicleBase::nitroValue() {
    return ValueOf(nitro());
}

// An empty list gives 1 here and in totalMaxUpgradeLevel. The two must agree, because isUpgradeMax
// compares them: a vehicle without stats counts as fully upgraded.
int32_t VehicleBase::totalUpgradeLevel() {
    if (upgrade().empty()) return 1;
    int32_t total = 0;
    for (const auto& item : upgrade())
        if (item) total = WrapAdd(total, item->currentLevel());
    return total;
}

int32_t VehicleBase::totalMaxUpgradeLevel() {
    if (upgrade().empty()) return 1;
    int32_t total = 0;
    for (const auto& item : upgrade())
        if (item) total = WrapAdd(total, item->maxLevel);
    return total;
}

// Works like Stat, but a missing part is not logged and simply gives null.
std::shared_ptr<SpecialItem> VehicleBase::Part(std::shared_ptr<SpecialItem>& cache,
                                               const char* id) {
    if (Missing(cache)) {
        for (const auto& part : specialList()) {
            if (part && part->id == id) {
                cache = part;
                break;
            }
        }
    }
    return cache;
}

// Null is ignored, so a part cannot be cleared this way. The special list is not touched: the new
// part lasts until ClearCaches, after which the getter returns the list's entry again.
void VehicleBase::Part(std::shared_ptr<SpecialItem>& cache,
                       const std::shared_ptr<SpecialItem>& value) {
    if (value && value != cache) cache = value;
}

std::shared_ptr<SpecialItem> VehicleBase::wheel() {
    return Part(_wheel, "wheel");
}
void VehicleBase::wheel(const std::shared_ptr<SpecialItem>& value) {
    Part(_wheel, value);
}
std::shared_ptr<SpecialItem> VehicleBase::paint() {
    return Part(_paint, "paint");
}
void VehicleBase::paint(const std::shared_ptr<SpecialItem>& value) {
    Part(_paint, value);
}
std::shared_ptr<SpecialItem> VehicleBase::glass() {
    return Part(_glass, "glass");
}
void VehicleBase::glass(const std::shared_ptr<SpecialItem>& value) {
    Part(_glass, value);
}

std::shared_ptr<WheelBase> VehicleBase::wheelPrefab() {
    return PartItem<WheelBase>(wheel(), DataManager::WheelDatas().get(), isOwner);
}

std::shared_ptr<PaintBase> VehicleBase::paintPrefab() {
    return PartItem<PaintBase>(paint(), DataManager::PaintDatas().get(), isOwner);
}

// Objects without these listeners are left as they are; VehicleItemPrefab adds both. Reading the
// prefabs here also marks the wheel and paint owned when the vehicle is.
void VehicleBase::SetOptionsChanged(GameObject& vehicle) {
    if (auto* wheels = vehicle.GetComponent<WheelDatasListener>())
        wheels->OnDataChanged(wheelPrefab());
    if (auto* paints = vehicle.GetComponent<PaintDatasListener>())
        paints->OnDataChanged(paintPrefab());
}

void VehicleBase::SetListener(GameObject& vehicle, bool value) {
    if (auto* wheels = vehicle.GetComponent<WheelDatasListener>()) wheels->isListener(value);
    if (auto* paints = vehicle.GetComponent<PaintDatasListener>()) paints->isListener(value);
}

// The cached pointers keep their old items alive, so without this the getters would go on reading
// and upgrading stats that are no longer in the vehicle's list.
void VehicleBase::ClearCaches() {
    _current = nullptr;
    _topSpeed = _acceleration = _handling = _nitro = nullptr;
    _wheel = _paint = _glass = nullptr;
}

std::shared_ptr<VehicleBase> VehicleBase::Clone() const {
    // The member-wise copy still shares both lists and the cached items with the source. The lists
    // must be copied before the caches are mapped, since Same() takes its result from the new
    // lists.
    auto copy = std::make_shared<VehicleBase>(*this);
    CopyListInto(copy->_upgradeList);
    CopyListInto(copy->_specialList);
    copy->_current = Same(_current, _upgradeList, copy->_upgradeList);
    copy->_topSpeed = Same(_topSpeed, _upgradeList, copy->_upgradeList);
    copy->_acceleration = Same(_acceleration, _upgradeList, copy->_upgradeList);
    copy->_handling = Same(_handling, _upgradeList, copy->_upgradeList);
    copy->_nitro = Same(_nitro, _upgradeList, copy->_upgradeList);
    copy->_wheel = Same(_wheel, _specialList, copy->_specialList);
    copy->_paint = Same(_paint, _specialList, copy->_specialList);
    copy->_glass = Same(_glass, _specialList, copy->_specialList);
    return copy;
}

// --- The vehicle catalogue -----------------------------------------------------------------

std::shared_ptr<RecordList<VehicleData>> VehicleDatas::saveDataList() const {
    auto records = std::make_shared<RecordList<VehicleData>>();
    for (const auto& v : list) {
        // A vehicle that is merely partly paid is kept too, so that its payment count survives.
        if (!v || !(v->isOwner || v->isUnlocked || v->isOwnerPay > 0)) continue;
        auto r = std::make_shared<VehicleData>();
        r->id = v->id;
        r->isUnlocked = v->isUnlocked;
        r->isSelected = v->isSelected;
        r->isOwner = v->isOwner;
        r->count = v->count;
        r->isOwnerPay = v->isOwnerPay;
        // The lists are shared, not copied: an upgrade made after this call also shows in the
        // records.
        r->_upgradeList = v->_upgradeList;
        r->_specialList = v->_specialList;
        records->Add(r);
    }
    return records;
}

void VehicleDatas::UpdateFromSaveData(const RecordList<VehicleData>* records) {
    if (!records) return;
    for (const auto& r : *records) {
        if (!r) continue;
        auto v = TryGetById(r->id.value_or(""));
        // The id is compared once more, so a record changes only a vehicle with exactly its id; a
        // record with a null id does not match an empty one.
        if (!v || v->id != r->id) continue;
        v->count = r->count;
        v->isOwnerPay = r->isOwnerPay;
        // Unlocking and ownership are only ever added, so a vehicle authored as unlocked stays so
        // under an older save. Count, payments and selection are taken as saved.
        if (r->isUnlocked) v->isUnlocked = true;
        if (r->isOwner) v->isOwner = true;
        v->isSelected = r->isSelected;
        // A record without a list (an older or partial file) keeps the authored one.
        if (r->_upgradeList) v->_upgradeList = r->_upgradeList;
        if (r->_specialList) v->_specialList = r->_specialList;
        // Needed after the swap above, or the getters would keep serving stats and parts of the
        // authored lists.
        v->ClearCaches();
    }
}

// Reads the preference store on each call rather than the cached member; an empty string means no
// suggestion.
std::shared_ptr<VehicleBase> VehicleDatas::Suggestion(const char* key) {
    const std::string id = PlayerPrefs::GetString(key, "");
    return id.empty() ? nullptr : GetById(id);
}

// A null vehicle is stored as an empty string, which the getter turns back into null. The store is
// saved at once.
void VehicleDatas::Suggestion(const char* key, std::optional<std::string>& cache,
                              const std::shared_ptr<VehicleBase>& value) {
    cache = value ? value->id.value_or("") : std::string();
    PlayerPrefs::SetString(key, *cache);
    PlayerPrefs::Save();
}

std::shared_ptr<VehicleBase> VehicleDatas::newVehicleUnlocked_00() {
    return Suggestion(kSuggestionKey00);
}
void VehicleDatas::newVehicleUnlocked_00(const std::shared_ptr<VehicleBase>& value) {
    Suggestion(kSuggestionKey00, _newVehicleUnlocked_00, value);
}
std::shared_ptr<VehicleBase> VehicleDatas::newVehicleUnlocked_01() {
    return Suggestion(kSuggestionKey01);
}
void VehicleDatas::newVehicleUnlocked_01(const std::shared_ptr<VehicleBase>& value) {
    Suggestion(kSuggestionKey01, _newVehicleUnlocked_01, value);
}

void VehicleDatas::SetSuggestionUnlock() {
    auto now = current();
    // Without a current vehicle, -1 and 0 let position 0 and the lowest grades qualify.
    const int32_t index = now ? now->index : -1;
    const int32_t star = now ? now->star : 0;
    // The fallback for both picks: searches from the end of the catalogue, skipping the vehicle
    // already chosen.
    auto lastNotOwned = [this](const std::shared_ptr<VehicleBase>& except) {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (*it && !(*it)->isOwner && *it != except) return *it;
        // A typed null, because both returns of the lambda must have the same type.
        return std::shared_ptr<VehicleBase>();
    };
    // Takes a vehicle further on than the current one, then one of a higher star. With 0 to 2
    // owned, 2 current at star 2 and star 3 starting at 5, the pair is 3 and 5.
    auto first = First([&](const VehicleBase& v) { return !v.isOwner && v.index > index; });
    if (!first) first = lastNotOwned(nullptr);
    if (!first) return;
    auto second = First(
        [&](const VehicleBase& v) { return !v.isOwner && &v != first.get() && v.star > star; });
    if (!second) second = lastNotOwned(first);
    // A pair needs two vehicles that are not owned; with fewer, the stored suggestions stay as
    // they were.
    if (!second) return;
    // The better vehicle may come earlier in the catalogue, so the pair is put in order: slot 00
    // holds the lower index.
    if (first->index < second->index) {
        newVehicleUnlocked_00(first);
        newVehicleUnlocked_01(second);
    } else {
        newVehicleUnlocked_00(second);
        newVehicleUnlocked_01(first);
    }
}

void VehicleDatas::ResetSuggestionUnlock() {
    newVehicleUnlocked_00(nullptr);
    newVehicleUnlocked_01(nullptr);
}

bool VehicleDatas::IsShowSuggestion() {
    return newVehicleUnlocked_00() && newVehicleUnlocked_01();
}

void VehicleDatas::SetOwner(const std::shared_ptr<VehicleBase>& vehicle) {
    if (!vehicle) return;
    vehicle->isOwnerBy = vehicle->currencyType;
    vehicle->isOwner = true;
    vehicle->isUnlocked = true;
    auto own = [](auto* catalogue, const std::shared_ptr<SpecialItem>& part) {
        if (!catalogue || !part) return;
        // Matches the part's name without PartItem's fallback, so a part whose name is not in the
        // catalogue makes nothing owned here.
        for (const auto& item : catalogue->list) {
            if (item && item->name == part->prefabName) {
                item->isOwner = true;
                item->isUnlocked = true;
                return;
            }
        }
    };
    own(DataManager::WheelDatas().get(), vehicle->wheel());
    own(DataManager::PaintDatas().get(), vehicle->paint());
    // Comes last, so the vehicle is already owned and unlocked when it becomes current.
    current(vehicle);
}

void VehicleDatas::ResetData() {
    UpdateIndex();
    // The base reset runs before the loop, so the flags set below have the final word.
    ItemDatas::ResetData();
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        // Null entries still take up a position. The 64-bit signed comparison lets a totalUnlock
        // of zero or less unlock nothing.
        const bool unlocked = static_cast<int64_t>(i) < totalUnlock;
        list[i]->isSelected = false;
        list[i]->isOwner = unlocked;
        list[i]->isUnlocked = unlocked;
        list[i]->count = 0;
    }
}

// The argument chooses the scheme and hides the member of the same name. Scheme 1 varies the
// currency over the first 15 positions; other values price everything by level.
void VehicleDatas::ForceData(int32_t unlockType) {
    for (size_t index = 0; index < list.size(); ++index) {
        auto& v = list[index];
        if (!v) continue;
        const int32_t i = static_cast<int32_t>(index);
        // Five vehicles share a grade: positions 0 to 4 get star 2, 5 to 9 star 3, 10 to 14 star
        // 4, and later ones stay at 5.
        v->star = std::clamp(i / 5 + 2, 1, 5);
        // Position 6 has star 3, so with a base of 500 it costs (6 + 3) * 500 * 2 = 9000.
        const int32_t levelPrice = WrapMul(WrapMul(i + v->star, priceBase), 2);
        if (unlockType == 1 && i < 15 && i > 0 && i % 3 == 0) {
            v->currencyType = CurrencyType::Ad;
            v->price = i / 3;
        } else if (unlockType == 1 && i < 15) {
            v->price = levelPrice;
            v->currencyType = (i == 0 || i % 2 == 1) ? CurrencyType::Level : CurrencyType::Soft;
        } else {
            v->currencyType = CurrencyType::Level;
            v->price = levelPrice;
        }

        const float c = static_cast<float>(i + 1);
        const float star = static_cast<float>(v->star);
        // With a base of 100, star 2 pays 100 per upgrade and star 5 pays 400.
        const int32_t upgradePrice = WrapMul(upgradePriceBase, v->star - 1);
        struct Range {
            std::shared_ptr<UpgradeItem> stat;
            float base, max;
            float sign;  // direction of the first three vehicles' spread; 0 for none
        };
        // Alternates over the first three vehicles, with acceleration taking the opposite sign to
        // speed: vehicle 1 is faster but accelerates less, while 0 and 2 are the reverse.
        const float s = (i % 2 == 1) ? 1.0f : -1.0f;
        const bool spread = i <= 2;
        const Range ranges[] = {
            {v->topSpeed(), speedBase, speedMax, spread ? s : 0},
            {v->acceleration(), accelerationBase, accelerationMax, spread ? -s : 0},
            {v->handling(), handlingBase, handlingMax, 0},
            {v->nitro(), nitroBase, nitroMax, 0},
        };
        for (const auto& r : ranges) {
            if (!r.stat) continue;
            auto& stat = *r.stat;
            const float B = r.base, M = r.max;
            // With the default scale, position 5 (c = 6, star 3) gets a base speed of 190 + 114 =
            // 304 and a maximum of 210 + 126 + 6.3, cut to 342.
            stat.valueBase = std::trunc(B + B * c * scaleUpgradeValue);
            stat.valueMax = std::trunc(M + M * c * scaleUpgradeValue + M * star * 0.01f);
            if (r.sign != 0) {
                // Replaces the base without the growth by position, and keeps its fraction.
                // Vehicle 0 gets a base speed of 190 - 3.8 = 186.2 and a maximum of 210 + 21 -
                // 4.2, cut to 226.
                stat.valueBase = B + B * r.sign * c * 0.02f;
                stat.valueMax = std::trunc(M + M * c * scaleUpgradeValue + M * r.sign * c * 0.02f);
            }
            stat.maxLevel = v->star;
            stat.priceBase = upgradePrice;
            // The first three vehicles have star 2, so their step is 2 * 5 - 5 = 5; later ones
            // step by the full upgrade price.
            stat.priceStep = spread ? v->star * 5 - 5 : upgradePrice;
        }
        // The stats share one upgrade price, so top speed stands for them in the log; 0 means the
        // vehicle has no such stat.
        auto speed = v->topSpeed();
        Log::Info(v->name.value_or("") + " Price: " + std::to_string(v->price) + " - " +
                  std::string(Name(v->currencyType)) + " --- Star: " + std::to_string(v->star) +
                  " Price Upgrade: " + std::to_string(speed ? speed->priceBase : 0));
    }
}

// A prefab "Muscle Car-01" gives the id "muscle_car_01". Save records and stored suggestions find
// vehicles by id, so a changed id cuts them off from the vehicle.
void VehicleDatas::UpdateNameByPrefabName() {
    for (const auto& v : list) {
        if (!v) continue;
        v->name = v->prefab;
        std::string id = StringExtend::ToLower(v->prefab);
        std::replace(id.begin(), id.end(), ' ', '_');
        std::replace(id.begin(), id.end(), '-', '_');
        v->id = id;
    }
}

std::shared_ptr<VehicleDatas> VehicleDatas::Clone() const {
    auto copy = std::make_shared<VehicleDatas>(*this);
    // Vehicles need their own Clone, since a plain copy would share their stat and part lists with
    // the source.
    copy->CopyItemsFrom(*this, [](const VehicleBase& v) { return v.Clone(); });
    return copy;
}

// --- Wheels and paints ---------------------------------------------------------------------

void WheelDatas::ResetData() {
    // Unlike the vehicle reset, this leaves no first item owned; wheels become owned again through
    // SetOwner or through wheelPrefab of an owned vehicle.
    ItemDatas::ResetData();
    ResetItems(*this);
}

void WheelDatas::ForceData(int32_t type) {
    ForceItemPrices(*this, type);
}

std::shared_ptr<WheelDatas> WheelDatas::Clone() const {
    auto copy = std::make_shared<WheelDatas>(*this);
    copy->CopyItemsFrom(*this, [](const WheelBase& w) { return std::make_shared<WheelBase>(w); });
    return copy;
}

void PaintDatas::ResetData() {
    ItemDatas::ResetData();
    ResetItems(*this);
}

void PaintDatas::ForceData(int32_t type) {
    ForceItemPrices(*this, type);
}

void PaintDatas::UpdateByMaterial() {
    for (const auto& p : list)
        if (p) p->name = p->thumbnail;
}

std::shared_ptr<PaintDatas> PaintDatas::Clone() const {
    auto copy = std::make_shared<PaintDatas>(*this);
    copy->CopyItemsFrom(*this, [](const PaintBase& p) { return std::make_shared<PaintBase>(p); });
    return copy;
}

// --- Templates -----------------------------------------------------------------------------

Prefab WheelItemPrefab(const WheelBase& wheel) {
    // The name stands in for an empty prefab, and "Wheel" for a null name. The builder adds
    // nothing, so the template carries just a name.
    return Prefab{wheel.prefab.empty() ? wheel.name.value_or("Wheel") : wheel.prefab,
                  [](GameObject&) {}};
}

Prefab VehicleItemPrefab(const VehicleBase& vehicle) {
    auto tpl = VehicleTemplate::Load(vehicle.prefab);
    // Callers must be ready for this empty template when the vehicle's template does not load.
    if (!tpl) return {};
    Prefab inner = VehiclePrefab(tpl);
    // The inner builder is copied into the lambda, because it runs after this function has
    // returned and inner is gone.
    return Prefab{
        inner.name, [build = inner.build](GameObject& root) {
            // Must run first: the groups searched for below are children that this call creates.
            build(root);
            auto* wheels = root.AddComponent<WheelDatasListener>();
            // Without a "Wheels" group the listener is still added, but with no mounts to fill.
            if (auto* mounts = root.transform().Find("Wheels"))
                for (auto* mount : mounts->children())
                    wheels->wheelPosList.emplace_back(&mount->gameObject());
            // The body panels and the parts on them take the paint.
            auto* paint = root.AddComponent<PaintDatasListener>();
            for (const char* group : {"Meshes", "Parts"})
                if (auto* painted = root.transform().Find(group))
                    for (auto* r :
                         painted->gameObject().GetComponentsInChildren<MeshRenderer>(true))
                        paint->materials.emplace_back(r);
        }};
}

}  // namespace wy

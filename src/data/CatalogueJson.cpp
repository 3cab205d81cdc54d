/*
 * Converts authored JSON into catalogue records and rejects what does not fit. A record's
 * from_json builds a Fields over the object, chains one call per key, and ends with Done, which
 * refuses the keys left over. Fields picks a Read overload by the type of the target field, and
 * lists of records lead back into from_json for their elements. Errors travel up as exceptions,
 * gaining the record, key and list index on the way, so the final text shows the path to the bad
 * value.
 */
#include "data/CatalogueJson.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <set>
#include <stdexcept>
#include <string>

namespace wy {

namespace {

using nlohmann::json;

[[noreturn]] void Refuse(const std::string& what) {
    throw std::runtime_error(what);
}

// Reads the keys of one object, each into its field, and refuses keys nobody read.
class Fields {
  public:
    // Keeps a reference to the JSON object, which must outlive this reader.
    Fields(const json& j, const char* record) : j_(j), record_(record) {
        if (!j.is_object()) Refuse(record_ + " must be an object");
    }
    // Refuses the keys no field read.
    void Done() const {
        for (const auto& [key, value] : j_.items())
            if (!known_.contains(key)) Refuse(record_ + " has no key \"" + key + "\"");
    }

    template <class V>
    Fields& operator()(const char* key, V& out) {
        // The key is registered even if the object lacks it; Done only looks for keys that are
        // present but unregistered.
        known_.insert(key);
        // An absent key leaves the field's default. A key present with null is not the same: only
        // optional texts accept it.
        if (auto it = j_.find(key); it != j_.end()) {
            try {
                Read(*it, out);
            } catch (const std::exception& e) {
                const std::string why = e.what();
                // A message that starts with a list index is joined without a colon. An unknown
                // mode in the third level of the first stage reads: StageDatas.list[0]:
                // Stage.levels[2]: StageLevel.mode: no game mode "Tme".
                Refuse(record_ + "." + key + (why.starts_with("[") ? "" : ": ") + why);
            }
        }
        return *this;
    }

  private:
    static void Read(const json& j, bool& out) {
        if (!j.is_boolean()) Refuse("must be true or false");
        out = j.get<bool>();
    }
    static void Read(const json& j, int32_t& out) {
        // A number written with a fraction, such as 3.0, is refused even if the fraction is zero.
        if (!j.is_number_integer()) Refuse("must be a whole number");
        // Read as 64 bits first so that the range can be tested before narrowing: 3000000000 is
        // refused instead of wrapping.
        const auto v = j.get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            Refuse("is out of range");
        out = static_cast<int32_t>(v);
    }
    static void Read(const json& j, float& out) {
        // Whole numbers are accepted here too, so 5 reads as 5.0.
        if (!j.is_number()) Refuse("must be a number");
        out = j.get<float>();
    }
    static void Read(const json& j, std::string& out) {
        if (!j.is_string()) Refuse("must be a text");
        out = j.get<std::string>();
    }
    // Null means no value, while an empty text is a value that is set.
    static void Read(const json& j, std::optional<std::string>& out) {
        if (j.is_null()) {
            out.reset();
            return;
        }
        out.emplace();
        Read(j, *out);
    }
    static void Read(const json& j, std::vector<std::string>& out) {
        if (!j.is_array()) Refuse("must be a list");
        // An authored list replaces the default entries instead of adding to them.
        out.clear();
        for (const auto& e : j) Read(e, out.emplace_back());
    }
    static void Read(const json& j, Color& out) {
        if (!j.is_array() || (j.size() != 3 && j.size() != 4)) Refuse("must be [r, g, b(, a)]");
        // Alpha starts at 1, so [1, 0.5, 0] gives an opaque colour.
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            Read(j[i], c[i]);
            if (c[i] < 0 || c[i] > 1) Refuse("channels run from 0 to 1");
        }
        out = Color{c[0], c[1], c[2], c[3]};
    }
    template <class E>
    requires std::is_enum_v<E>
    static void Read(const json& j, E& out) { from_json(j, out); }
    template <class T>
    static void Read(const json& j, std::vector<std::shared_ptr<T>>& out) {
        if (!j.is_array()) Refuse("must be a list");
        out.clear();
        for (const auto& e : j) {
            auto item = std::make_shared<T>();
            try {
                // Fills a fresh record, so one that fails halfway is dropped with the exception
                // and never enters the list.
                from_json(e, *item);
            } catch (const std::exception& error) {
                // Items are appended only after they parse, so the current size is the index of
                // the failing element.
                Refuse("[" + std::to_string(out.size()) + "]: " + error.what());
            }
            out.push_back(item);
        }
    }
    template <class T>
    static void Read(const json& j, std::shared_ptr<RecordList<T>>& out) {
        std::vector<std::shared_ptr<T>> items;
        // Parses into a plain vector first, so a bad element leaves the existing list in place.
        // The items then enter the new list through its own Add.
        Read(j, items);
        out = std::make_shared<RecordList<T>>();
        for (auto& item : items) out->Add(item);
    }

    const json& j_;
    std::string record_;
    std::set<std::string, std::less<>> known_;
};

// Reads the keys common to stages, levels, vehicles, wheels and paints. It leaves Done to the
// caller, which still has keys of its own to register; calling it here would refuse a stage's
// "levels", for example.
void ItemFields(Fields& f, ItemData& v) {
    f("name", v.name)("id", v.id)("idThumb", v.idThumb)("index", v.index)(
        "description", v.description)("isPublish", v.isPublish)("unlock", v.unlock)(
        "unlockPrice", v.unlockPrice)("isUnlocked", v.isUnlocked)("currencyType", v.currencyType)(
        "price", v.price)("isOwnerBy", v.isOwnerBy)("isOwnerPay", v.isOwnerPay)(
        "isOwner", v.isOwner)("isSelected", v.isSelected)("count", v.count);
}

// Wheels and paints share these two further keys. Vehicles and levels register the same keys
// themselves, next to their other fields.
void ItemBaseFields(Fields& f, ItemBase& v) {
    ItemFields(f, v);
    f("thumbnail", v.thumbnail)("prefab", v.prefab);
}

template <class E, size_t N>
void EnumByName(const json& j, E& v, const std::pair<const char*, E> (&names)[N],
                const char* kind) {
    if (!j.is_string()) Refuse(std::string(kind) + " must be a name");
    const auto name = j.get<std::string>();
    // The comparison is exact, including case: "Soft" is found, "soft" is refused. The kind serves
    // only the error text.
    for (const auto& [n, e] : names) {
        if (name == n) {
            v = e;
            return;
        }
    }
    Refuse("no " + std::string(kind) + " \"" + name + "\"");
}

}  // namespace

void from_json(const json& j, CurrencyType& v) {
    static const std::pair<const char*, CurrencyType> kNames[] = {
        {"Level", CurrencyType::Level}, {"Ad", CurrencyType::Ad},   {"Soft", CurrencyType::Soft},
        {"Hard", CurrencyType::Hard},   {"VIP", CurrencyType::VIP}, {"Other", CurrencyType::Other}};
    EnumByName(j, v, kNames, "currency");
}

void from_json(const json& j, GameMode& v) {
    static const std::pair<const char*, GameMode> kNames[] = {
        {"Time", GameMode::Time}, {"Destroy", GameMode::Destroy}, {"Trial", GameMode::Trial},
        {"Jump", GameMode::Jump}, {"Pvp", GameMode::Pvp},         {"Free", GameMode::Free},
        {"All", GameMode::All}};
    EnumByName(j, v, kNames, "game mode");
}

void from_json(const json& j, UpgradeItem& v) {
    Fields f(j, "UpgradeItem");
    // The level goes straight into the stored field under a key without the underscore.
    f("name", v.name)("id", v.id)("currentLevel", v._currentLevel)("maxLevel", v.maxLevel)(
        "updateType", v.updateType)("priceBase", v.priceBase)("priceStep", v.priceStep)(
        "priceScale", v.priceScale)("pay", v.pay)("currencyType", v.currencyType)(
        "valueBase", v.valueBase)("valueMax", v.valueMax)("rewardPointBase", v.rewardPointBase);
    f.Done();
}

void from_json(const json& j, SpecialItem& v) {
    Fields f(j, "SpecialItem");
    f("id", v.id)("prefabName", v.prefabName);
    f.Done();
}

void from_json(const json& j, Reward& v) {
    Fields f(j, "Reward");
    f("name", v.name)("isClaimed", v.isClaimed)("thumbnail", v.thumbnail)("type", v.type)("value",
                                                                                          v.value);
    f.Done();
}

void from_json(const json& j, Mission& v) {
    Fields f(j, "Mission");
    // The rewards are records of their own, so an error inside one is reported with its index in
    // this list.
    f("name", v.name)("id", v.id)("thumbnail", v.thumbnail)("index", v.index)("target", v.target)(
        "rewards", v.rewards);
    f.Done();
}

void from_json(const json& j, StageLevel& v) {
    Fields f(j, "StageLevel");
    ItemFields(f, v);
    f("currentRank", v._currentRank)("bestRecord", v.bestRecord)("totalLose", v.totalLose)(
        "totalWin", v.totalWin)("totalPlay", v.totalPlay)("totalComplete", v.totalComplete)(
        "mode", v.mode)("thumbnail", v.thumbnail)("prefab", v.prefab)("missions", v.missions);
    f.Done();
}

void from_json(const json& j, Stage& v) {
    Fields f(j, "Stage");
    ItemFields(f, v);
    f("thumbnail", v.thumbnail)("icon", v.icon)("levels", v.levels);
    f.Done();
}

void from_json(const json& j, StageDatas& v) {
    Fields f(j, "StageDatas");
    // This is the root of the stage tree: stages hold levels, levels hold missions and missions
    // hold rewards.
    f("list", v.list)("thumbSprites", v.thumbSprites);
    f.Done();
}

void from_json(const json& j, VehicleBase& v) {
    Fields f(j, "VehicleBase");
    ItemFields(f, v);
    // The key "upgrade" fills _upgradeList, so the authored name and the field name differ here.
    f("star", v.star)("thumbnail", v.thumbnail)("prefab", v.prefab)("upgrade", v._upgradeList)(
        "specialList", v._specialList);
    f.Done();
}

void from_json(const json& j, VehicleDatas& v) {
    Fields f(j, "VehicleDatas");
    // Values are checked one by one for type; base and maximum are not compared with each other.
    f("list", v.list)("totalUnlock", v.totalUnlock)("unlockType", v.unlockType)(
        "priceBase", v.priceBase)("upgradePriceBase", v.upgradePriceBase)("speedBase", v.speedBase)(
        "speedMax", v.speedMax)("accelerationBase", v.accelerationBase)(
        "accelerationMax", v.accelerationMax)("handlingBase", v.handlingBase)(
        "handlingMax", v.handlingMax)("nitroBase", v.nitroBase)("nitroMax", v.nitroMax)(
        "scaleUpgradeValue", v.scaleUpgradeValue)("scaleUpgradeLevelMax", v.scaleUpgradeLevelMax);
    f.Done();
}

void from_json(const json& j, WheelBase& v) {
    Fields f(j, "WheelBase");
    ItemBaseFields(f, v);
    f.Done();
}

void from_json(const json& j, WheelDatas& v) {
    Fields f(j, "WheelDatas");
    f("list", v.list)("priceBase", v.priceBase);
    f.Done();
}

void from_json(const json& j, PaintBase& v) {
    Fields f(j, "PaintBase");
    ItemBaseFields(f, v);
    // These paint keys are added to the shared item keys before Done runs.
    f("color", v.color)("material", v.material);
    f.Done();
}

void from_json(const json& j, PaintDatas& v) {
    Fields f(j, "PaintDatas");
    f("list", v.list)("priceBase", v.priceBase);
    f.Done();
}

}  // namespace wy

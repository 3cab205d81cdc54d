/*
 * Turns a GameData graph into the bytes of the .NET binary format, reads such bytes back, and
 * prints them as JSON. Each saved class has one Wire<T>::Visit naming its members in stream order;
 * visitors walk it to describe, write, read or log a record, so the call order in Visit fixes the
 * layout for all of them. For writing, nrbf::Writer calls back into WriteObject and WriteList. For
 * reading, nrbf parses the bytes into a Document, and a Binder builds the records from it under a
 * memory budget, with shared objects kept shared. The JSON dump binds first as well, then prints
 * from the Document.
 */
#include "data/SaveGraph.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <typeinfo>
#include <unordered_map>

#include "platform/AddressSanitizer.h"
#include "platform/HugePages.h"

#ifdef WY_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace wy {

namespace {

using nrbf::BinaryType;
using nrbf::ClassDesc;
using nrbf::MemberDesc;
using nrbf::PrimitiveType;

// Binder::known_ keeps views of these two strings and compares their data pointers, so they must
// stay unchanged while the program runs. Library() returns references for the same reason: a copy
// would have another address.
const std::string kBase(SaveGraph::kBaseLibrary);
const std::string kGame(SaveGraph::kGameLibrary);

// --- The saved classes, their wire names and their members in stream order ------------------

template <class T>
struct Wire;

// V is the visitor and X the record type, const when writing and plain when reading, so one list
// serves both ways. The derived item classes call it after their own members; a member added or
// moved here changes the layout of all of them at once.
template <class V, class X>
void ItemMembers(V& v, X& o) {
    v.String("name", o.name);
    v.String("id", o.id);
    v.String("idThumb", o.idThumb);
    v.Int32("index", o.index);
    v.String("description", o.description);
    v.Bool("isPublish", o.isPublish);
    v.Enum("unlock", o.unlock);
    v.Int32("unlockPrice", o.unlockPrice);
    v.Bool("isUnlocked", o.isUnlocked);
    v.Enum("currencyType", o.currencyType);
    v.Int32("price", o.price);
    v.Enum("isOwnerBy", o.isOwnerBy);
    v.Int32("isOwnerPay", o.isOwnerPay);
    v.Bool("isOwner", o.isOwner);
    v.Bool("isSelected", o.isSelected);
    v.Int32("count", o.count);
    v.Int64("_timeTrial", o._timeTrial);
}

template <>
struct Wire<ItemData> {
    static constexpr const char* kName = "ItemData";
    static const std::string& Library() { return kBase; }
    template <class V, class X>
    static void Visit(V& v, X& o) {
        ItemMembers(v, o);
    }
};

template <>
struct Wire<StageLevelData> {
    static constexpr const char* kName = "StageLevelData";
    static const std::string& Library() { return kGame; }
    template <class V, class X>
    static void Visit(V& v, X& o) {
        v.Int32("_currentRank", o._currentRank);
        v.Single("bestRecord", o.bestRecord);
        v.Int32("totalLose", o.totalLose);
        v.Int32("totalWin", o.totalWin);
        v.Int32("totalPlay", o.totalPlay);
        v.Int32("totalComplete", o.totalComplete);
        ItemMembers(v, o);
        // The same field again, under its base class's name. Writing puts one value in both
        // places; if a file holds two different values, the one visited later, this one, stays.
        v.Int64("ItemData+_timeTrial", o._timeTrial);
    }
};

template <>
struct Wire<StageData> {
    static constexpr const char* kName = "StageData";
    static const std::string& Library() { return kGame; }
    template <class V, class X>
    static void Visit(V& v, X& o) {
        v.List("saveLevels", o.saveLevels);
        ItemMembers(v, o);
        v.Int64("ItemData+_timeTrial", o._timeTrial);
    }
};

template <>
struct Wire<UpgradeItem> {
    static constexpr const char* kName = "UpgradeItem";
    static const std::string& Library() { return kBase; }
    template <class V, class X>
    static void Visit(V& v, X& o) {
        v.Int32("maxLevel", o.maxLevel);
        v.Enum("updateType", o.updateType);
        v.Int32("priceBase", o.priceBase);
        v.Int32("priceStep", o.priceStep);
        v.Single("priceScale", o.priceScale);
        v.Int32("_price", o._price);
        v.Int32("pay", o.pay);
        v.Enum("currencyType", o.currencyType);
        v.Single("valueBase", o.valueBase);
        v.Single("valueMax", o.valueMax);
        v.Int32("rewardPointBase", o.rewardPointBase);
        v.String("name", o.name);
        v.String("id", o.id);
        v.Int32("_currentLevel", o._currentLevel);
        // The level goes out under two names. With 3 under `_currentLevel` and 5 under this one,
        // reading sets 3 and then 5, so 5 stays.
        v.Int32("UpgradeItemSave+_currentLevel", o._currentLevel);
    }
};

template <>
struct Wire<SpecialItem> {
    static constexpr const char* kName = "SpecialItem";
    static const std::string& Library() { return kBase; }
    template <class V, class X>
    static void Visit(V& v, X& o) {
        v.String("id", o.id);
        v.String("prefabName", o.prefabName);
    }
};

template <>
struct Wire<VehicleData> {
    static constexpr const char* kName = "VehicleData";
    static const std::string& Library() { return kGame; }
    template <class V, class X>
    static void Visit(V& v, X& o) {
        v.Int32("star", o.star);
        v.String("_rank", o._rank);
        v.Object("_current", o._current);
        v.List("_upgradeList", o._upgradeList);
        v.List("_specialList", o._specialList);
        ItemMembers(v, o);
        v.Int64("ItemData+_timeTrial", o._timeTrial);
    }
};

template <>
struct Wire<LevelData> {
    static constexpr const char* kName = "LevelData";
    static const std::string& Library() { return kBase; }
    template <class V, class X>
    static void Visit(V& v, X& o) {
        v.Single("_process", o._process);
        v.Int32("_level", o._level);
        v.Int32("levelMax", o.levelMax);
        v.Int32("processBase", o.processBase);
        v.Int32("processStep", o.processStep);
        v.Single("processScale", o.processScale);
    }
};

template <>
struct Wire<UserData> {
    static constexpr const char* kName = "UserData";
    static const std::string& Library() { return kGame; }
    template <class V, class X>
    static void Visit(V& v, X& o) {
        v.Int32("totalWin", o.totalWin);
        v.Int32("totalComplete", o.totalComplete);
        v.Bool("_isFirstTime", o._isFirstTime);
        v.Single("_levelPoint", o._levelPoint);
        v.Single("_winPoint", o._winPoint);
        v.Single("_losePoint", o._losePoint);
        v.Int32("_winStreak", o._winStreak);
        v.Int32("_loseStreak", o._loseStreak);
        v.Object("levelData", o.levelData);
        v.Bool("_isRemovedAds", o._isRemovedAds);
        v.Bool("_isVip", o._isVip);
        v.Int32("_totalSoftCurrency", o._totalSoftCurrency);
        v.Int64("_adBanner", o._adBanner);
        v.String("id", o.id);
        v.String("name", o.name);
        v.String("countryCode", o.countryCode);
        // From here on the names carry the base class and a '+'. Some, such as `_isVip`, repeat a
        // field visited above, but others, such as `_isNew`, occur just once, so the '+' names
        // can't be dropped as mere copies.
        v.Bool("UserDataBase+_isNew", o._isNew);
        v.Bool("UserDataBase+_isRemovedAds", o._isRemovedAds);
        v.Bool("UserDataBase+_isVip", o._isVip);
        v.Int32("UserDataBase+_totalSoftCurrency", o._totalSoftCurrency);
        v.Int32("UserDataBase+_totalSoftEarn", o._totalSoftEarn);
        v.Int32("UserDataBase+_totalSoftSpend", o._totalSoftSpend);
        v.Int32("UserDataBase+_totalHardCurrency", o._totalHardCurrency);
        v.Int32("UserDataBase+_totalHardEarn", o._totalHardEarn);
        v.Int32("UserDataBase+_totalHardSpend", o._totalHardSpend);
        v.Int32("UserDataBase+_versionInstall", o._versionInstall);
        v.Int32("UserDataBase+_versionCurrent", o._versionCurrent);
        v.Int32("UserDataBase+_session", o._session);
        v.Int64("UserDataBase+_totalPlay", o._totalPlay);
        v.Int64("UserDataBase+_totalTimePlay", o._totalTimePlay);
        v.Int64("UserDataBase+_adInterstitial", o._adInterstitial);
        v.Int64("UserDataBase+_adRewarded", o._adRewarded);
        v.String("UserDataBase+_abTesting", o._abTesting);
        // The angle brackets are part of the name .NET gives the field behind an automatic
        // property. FindLayout compares member names letter by letter, so they must stay exactly
        // so.
        v.String("UserDataBase+<user_id>k__BackingField", o._user_id);
        v.String("UserDataBase+<advertising_id>k__BackingField", o._advertising_id);
        v.String("UserDataBase+<appsflyer_id>k__BackingField", o._appsflyer_id);
        v.String("UserDataBase+<ironSource_id>k__BackingField", o._ironSource_id);
    }
};

template <>
struct Wire<GameConfig> {
    static constexpr const char* kName = "GameConfig";
    static const std::string& Library() { return kGame; }
    template <class V, class X>
    static void Visit(V& v, X& o) {
        v.String("adInterOpenUnitId", o.adInterOpenUnitId);
        v.String("adBannerOpenUnitId", o.adBannerOpenUnitId);
        v.Int32("_rewardLevel", o._rewardLevel);
        v.Int32("_sugessionOnLoseStreak", o._sugessionOnLoseStreak);
        v.Int32("_vehiclePriceBase", o._vehiclePriceBase);
        v.Int32("_vehicleUnlockType", o._vehicleUnlockType);
        v.Single("_aiAutoCenterDistance", o._aiAutoCenterDistance);
        v.Bool("_controlFxDrift", o._controlFxDrift);
        v.Bool("_controlFxSpinOut", o._controlFxSpinOut);
        v.Single("_controlSpeedIdle", o._controlSpeedIdle);
        v.Single("_aiSpeedScaleDelta", o._aiSpeedScaleDelta);
        v.Int32("_adBoostReward", o._adBoostReward);
        v.Bool("_adBoostInPlay", o._adBoostInPlay);
        v.Bool("_isFakePlayer", o._isFakePlayer);
        v.Int32("_isNeedInternetToPlay", o._isNeedInternetToPlay);
        v.Bool("_isCountDownStart", o._isCountDownStart);
        v.Int32("_rankCompele", o._rankCompele);
        v.Int32("buildVersion", o.buildVersion);
        v.Bool("FTUE_Play", o.FTUE_Play);
        v.String("_FTUE_Character", o._FTUE_Character);
        v.Bool("_FTUE_CharacterSelect", o._FTUE_CharacterSelect);
        v.String("_FTUE_Level", o._FTUE_Level);
        v.String("_FTUE_LevelVariant", o._FTUE_LevelVariant);
        v.Single("_timePlayToShowAd", o._timePlayToShowAd);
        v.Single("_timePlayToShowAdReduce", o._timePlayToShowAdReduce);
        v.Single("_timeToWaitOpenAd", o._timeToWaitOpenAd);
        v.Single("_timePlayToShowOpenAd", o._timePlayToShowOpenAd);
        v.Int32("_adShowFromLevel", o._adShowFromLevel);
        v.Bool("_adInterOnComplete", o._adInterOnComplete);
        v.Int32("adShowInterFTUE", o.adShowInterFTUE);
        v.Bool("adUseBackup", o.adUseBackup);
        v.Bool("adUseBackupRewardInter", o.adUseBackupRewardInter);
        v.Bool("adUseBackupBannerInter", o.adUseBackupBannerInter);
        v.Bool("adUseOpenBackup", o.adUseOpenBackup);
        v.Bool("adUseNative", o.adUseNative);
        v.Bool("adUseInPlay", o.adUseInPlay);
        v.Bool("forceInterToReward", o.forceInterToReward);
        v.Bool("forceRewardToInter", o.forceRewardToInter);
        v.Bool("forceInterEverywhere", o.forceInterEverywhere);
        v.Int32("_reviceCountDown", o._reviceCountDown);
        v.Int32("_reviceCountMax", o._reviceCountMax);
        v.Int32("_reviceNoThankCountDown", o._reviceNoThankCountDown);
        v.Int32("_reviceFree", o._reviceFree);
        v.Enum("_reviceType", o._reviceType);
        v.String("GameConfigBase+_FTUE_Character", o._FTUE_Character);
        v.Bool("GameConfigBase+_FTUE_CharacterSelect", o._FTUE_CharacterSelect);
        v.String("GameConfigBase+_FTUE_Level", o._FTUE_Level);
        v.String("GameConfigBase+_FTUE_LevelVariant", o._FTUE_LevelVariant);
        v.Single("GameConfigBase+_timePlayToShowAd", o._timePlayToShowAd);
        v.Single("GameConfigBase+_timePlayToShowAdReduce", o._timePlayToShowAdReduce);
        v.Single("GameConfigBase+_timeToWaitOpenAd", o._timeToWaitOpenAd);
        v.Single("GameConfigBase+_timePlayToShowOpenAd", o._timePlayToShowOpenAd);
        v.Int32("GameConfigBase+_adShowFromLevel", o._adShowFromLevel);
        v.Bool("GameConfigBase+_adInterOnComplete", o._adInterOnComplete);
        v.Int32("GameConfigBase+_reviceCountDown", o._reviceCountDown);
        v.Int32("GameConfigBase+_reviceCountMax", o._reviceCountMax);
        v.Int32("GameConfigBase+_reviceNoThankCountDown", o._reviceNoThankCountDown);
        v.Int32("GameConfigBase+_reviceFree", o._reviceFree);
        v.Enum("GameConfigBase+_reviceType", o._reviceType);
    }
};

template <>
struct Wire<GameData> {
    static constexpr const char* kName = "GameData";
    static const std::string& Library() { return kGame; }
    template <class V, class X>
    static void Visit(V& v, X& o) {
        v.Object("gameConfig", o.gameConfig);
        v.Object("userData", o.userData);
        v.List("stageDatas", o.stageDatas);
        v.List("vehicleDatas", o.vehicleDatas);
        v.List("wheelDatas", o.wheelDatas);
        v.List("paintDatas", o.paintDatas);
        v.List("characterDatas", o.characterDatas);
    }
};

template <class T>
std::string ListName() {
    // For StageData the part in double brackets is the class name, a comma, a space and the kGame
    // library. Describer, ListDesc and Binder::BindList all take the name from here, so the
    // written and the expected text stay equal.
    return "System.Collections.Generic.List`1[[" + std::string(Wire<T>::kName) + ", " +
           Wire<T>::Library() + "]]";
}

// --- Class descriptions ----------------------------------------------------------------------

struct Describer {
    // Fills a ClassDesc from a Visit: each call appends one member with its wire type and leaves
    // the field itself unread. The position in `members` is the index by which Binder's layouts
    // and ReadVisitor::next count.
    ClassDesc desc;
    void Add(const char* n, PrimitiveType p) {
        desc.members.push_back({n, BinaryType::Primitive, p, {}, {}});
    }
    template <class F>
    void Bool(const char* n, F&) {
        Add(n, PrimitiveType::Boolean);
    }
    template <class F>
    void Int32(const char* n, F&) {
        Add(n, PrimitiveType::Int32);
    }
    template <class F>
    void Int64(const char* n, F&) {
        Add(n, PrimitiveType::Int64);
    }
    template <class F>
    void Single(const char* n, F&) {
        Add(n, PrimitiveType::Single);
    }
    template <class F>
    void String(const char* n, F&) {
        desc.members.push_back({n, BinaryType::String, PrimitiveType::None, {}, {}});
    }
    template <class F>
    void Enum(const char* n, F&) {
        // ReadVisitor and WriteVisitor take just CurrencyType here, so fields such as `unlock`,
        // `updateType` and `_reviceType` are all declared on the wire as that one class.
        desc.members.push_back({n, BinaryType::Class, PrimitiveType::None, "CurrencyType", kBase});
    }
    template <class T>
    void Object(const char* n, const std::shared_ptr<T>&) {
        desc.members.push_back(
            {n, BinaryType::Class, PrimitiveType::None, Wire<T>::kName, Wire<T>::Library()});
    }
    template <class T>
    void List(const char* n, const std::shared_ptr<RecordList<T>>&) {
        desc.members.push_back(
            {n, BinaryType::SystemClass, PrimitiveType::None, ListName<T>(), {}});
    }
};

template <class T>
void WriteAhead(nrbf::Writer& w, const void* p);

template <class T>
const ClassDesc& Desc() {
    // Built on the first call and kept from then on. Binder uses the address as a key, so there
    // must be one description per class. The default-made `sample` merely gives Visit fields to
    // bind to; Describer doesn't read them.
    static const ClassDesc desc = [] {
        Describer d;
        d.desc.name = Wire<T>::kName;
        d.desc.library = Wire<T>::Library();
        d.desc.ahead = &WriteAhead<T>;
        T sample;
        Wire<T>::Visit(d, sample);
        return d.desc;
    }();
    return desc;
}

template <class T>
const ClassDesc& ListDesc() {
    // WriteList writes its three parts in this order, and BindList reads layout[0], [1] and [2] as
    // items, size and version, so all three places have to change together.
    static const ClassDesc desc{
        ListName<T>(),
        {},
        {{"_items", BinaryType::Class, PrimitiveType::None, std::string(Wire<T>::kName) + "[]",
          Wire<T>::Library()},
         {"_size", BinaryType::Primitive, PrimitiveType::Int32, {}, {}},
         {"_version", BinaryType::Primitive, PrimitiveType::Int32, {}, {}}}};
    return desc;
}

const ClassDesc& EnumDesc() {
    static const ClassDesc desc{
        "CurrencyType", kBase, {{"value__", BinaryType::Primitive, PrimitiveType::Int32, {}, {}}}};
    return desc;
}

// --- Writing ---------------------------------------------------------------------------------

template <class T>
void WriteObject(nrbf::Writer& w, const void* p);

// The class an element is written as: its own, for the item kinds a list of items may hold.
template <class T>
std::pair<const ClassDesc*, nrbf::Writer::Fn> Dynamic(const T*) {
    // The general case takes the static type as it is. An element of a StageData list lands here
    // too, because the template matches its pointer exactly and wins over a conversion to
    // ItemData.
    return {&Desc<T>(), &WriteObject<T>};
}
std::pair<const ClassDesc*, nrbf::Writer::Fn> Dynamic(const ItemData* item) {
    // `item` must not be null: typeid looks at the object behind it. The exact match comes first
    // and spares a plain item the casts. A class derived from ItemData that isn't listed goes out
    // as a plain ItemData, so its own members don't reach the stream.
    if (typeid(*item) == typeid(ItemData)) return {&Desc<ItemData>(), &WriteObject<ItemData>};
    if (dynamic_cast<const StageLevelData*>(item))
        return {&Desc<StageLevelData>(), &WriteObject<StageLevelData>};
    if (dynamic_cast<const StageData*>(item)) return {&Desc<StageData>(), &WriteObject<StageData>};
    if (dynamic_cast<const VehicleData*>(item))
        return {&Desc<VehicleData>(), &WriteObject<VehicleData>};
    return {&Desc<ItemData>(), &WriteObject<ItemData>};
}

template <class T>
void WriteItems(nrbf::Writer& w, const void* p) {
    const auto& list = *static_cast<const RecordList<T>*>(p);
    // The items of a long list lie anywhere: each is fetched a while before its class is read
    // from it, and its slot in the writer's table of objects a few items before its turn.
    constexpr size_t kAhead = 8;
    const size_t n = list.items.size();
    for (size_t i = 0; i < n; ++i) {
        // With kAhead at 8, item 0's turn fetches item 16 and announces item 8. The bounds keep
        // both inside the list, so a list of up to 8 items does neither.
        if (i + 2 * kAhead < n) __builtin_prefetch(list.items[i + 2 * kAhead].get());
        if (i + kAhead < n)
            if (const auto* next = list.items[i + kAhead].get()) {
                auto [desc, fn] = Dynamic(next);
                w.ObjectAhead(next, *desc);
            }
        const auto* item = list.items[i].get();
        if (!item) {
            w.Null();
            continue;
        }
        auto [desc, fn] = Dynamic(item);
        w.Object(item, *desc, fn);
    }
    // The array is declared with ArrayLength slots, so the rest is filled with nulls: 5 items at
    // capacity 8 give 5 entries and 3 nulls. Any other number of values would shift what a reader
    // sees after them.
    for (int32_t i = static_cast<int32_t>(list.items.size()); i < list.ArrayLength(); ++i) w.Null();
}

template <class T>
const void* EmptyArray() {
    // A new list shares its type's one empty item array.
    static const char identity = 0;
    // The address is the identity; the character's value plays no part. Each T has its own static,
    // so empty lists of different item types don't share an array.
    return &identity;
}

template <class T>
void WriteList(nrbf::Writer& w, const void* p) {
    const auto& list = *static_cast<const RecordList<T>*>(p);
    const int32_t length = list.ArrayLength();
    // The list itself is passed on rather than `items`, because WriteItems needs the capacity to
    // pad. An empty list of capacity 4 still gets its own array of 4 nulls; the shared empty one
    // is for length 0.
    w.ClassArray(length == 0 ? EmptyArray<T>() : &list.items, Desc<T>(), length, p, &WriteItems<T>);
    w.Int32(static_cast<int32_t>(list.items.size()));
    w.Int32(list.version);
}

// Writes values without names, which are in the ClassDesc. The two stay in step because both come
// from the same Visit, so a method here must write exactly one member value per call.
struct WriteVisitor {
    nrbf::Writer& w;
    void Bool(const char*, bool v) { w.Bool(v); }
    void Int32(const char*, int32_t v) { w.Int32(v); }
    void Int64(const char*, int64_t v) { w.Int64(v); }
    void Single(const char*, float v) { w.Single(v); }
    void String(const char*, const std::optional<std::string>& v) { w.String(v); }
    void Enum(const char*, CurrencyType v) {
        // The lambda captures nothing and gets the value through `e`. That pointer leads to the
        // parameter `v`, so it is good just until Enum returns.
        w.ValueObject(EnumDesc(), &v, [](nrbf::Writer& ww, const void* e) {
            ww.Int32(static_cast<int32_t>(*static_cast<const CurrencyType*>(e)));
        });
    }
    template <class T>
    void Object(const char*, const std::shared_ptr<T>& v) {
        if (!v) return w.Null();
        auto [desc, fn] = Dynamic(v.get());
        w.Object(v.get(), *desc, fn);
    }
    template <class T>
    void List(const char*, const std::shared_ptr<RecordList<T>>& v) {
        if (!v) return w.Null();
        w.Object(v.get(), ListDesc<T>(), &WriteList<T>);
    }
};

template <class T>
void WriteObject(nrbf::Writer& w, const void* p) {
    // `p` must lead to a T, as the type is lost on the way through the writer. Items arrive as
    // ItemData pointers turned into void pointers, so ItemData has to stay at the very start of
    // the classes that Dynamic picks.
    WriteVisitor v{w};
    Wire<T>::Visit(v, *static_cast<const T*>(p));
}

// An object's texts, in the order WriteObject writes them.
struct AheadVisitor {
    // Passes over everything but texts. Objects and lists are skipped because their texts belong
    // to other records, not to the one announced here. The order has to match WriteObject, which
    // the shared Visit sees to.
    nrbf::Writer& w;
    template <class F>
    void Bool(const char*, const F&) {}
    template <class F>
    void Int32(const char*, const F&) {}
    template <class F>
    void Int64(const char*, const F&) {}
    template <class F>
    void Single(const char*, const F&) {}
    template <class F>
    void Enum(const char*, const F&) {}
    template <class F>
    void Object(const char*, const F&) {}
    template <class F>
    void List(const char*, const F&) {}
    void String(const char*, const std::optional<std::string>& v) {
        if (v) w.Ahead(*v);
    }
};

template <class T>
void WriteAhead(nrbf::Writer& w, const void* p) {
    AheadVisitor v{w};
    Wire<T>::Visit(v, *static_cast<const T*>(p));
}

// --- Reading ---------------------------------------------------------------------------------

[[noreturn]] void Bad(const std::string& what) {
    throw SaveFormatError(what);
}

// What the budget counts for one entry of a hash map, and for the count block of a shared
// record.
constexpr size_t kMapEntry = 48;
constexpr size_t kSharedBlock = 16;
// What the budget counts for the binder's note of a bound record (its size before it was packed).
constexpr size_t kEntryCharge = 24;
// Texts up to this length live inside their string; longer ones take the heap.
const size_t kInlineText = std::string().capacity();

// The records of one long list, taken in turn from one block (in huge pages from 1 MB) instead
// of one heap allocation each: a save of a hundred thousand items makes them in a dozen huge-page
// faults instead of thousands of small ones (at start-up the heap has no memory to spare), and
// without the heap's bookkeeping. The block goes when the last record taken from it does, so a
// record kept alone keeps the list's block.
class RecordArena {
  public:
    // A block with room for `bytes` of records.
    static RecordArena* Make(size_t bytes) {
        // The arena object sits in the first 64 bytes of its own block and the records follow it,
        // so one free ends both and there is no second allocation to keep track of.
        const size_t total = kHeader + bytes;
        void* block = HugePageAllocate(total);
        return ::new (block) RecordArena(static_cast<char*>(block), total);
    }
    // Room for a record, or null once the block is full; either way the record counts.
    void* Take(size_t bytes, size_t align) {
        // Counted before the room is tested, because ArenaAllocator::deallocate calls Release for
        // records that went to the heap as well. Without this the count would reach zero while
        // records still lie in the block.
        ++taken_;
        // Rounds up to the next multiple of `align`, a power of two: for an address ending in
        // 0x1003 and align 8 the negated address masked with 7 is 5, which leads to 0x1008.
        char* at = cur_ + (-reinterpret_cast<uintptr_t>(cur_) & (align - 1));
        if (bytes > static_cast<size_t>(end_ - at)) return nullptr;
        cur_ = at + bytes;
        return at;
    }
    bool Holds(const void* p) const {
        // std::less orders pointers into unrelated memory too, such as a heap record against this
        // block, where the built-in comparison promises nothing.
        return std::less_equal<>()(block_, p) && std::less<>()(p, end_);
    }
    // A record gone.
    void Release() noexcept {
        // fetch_sub returns the count before the step, so 1 means the last record just went.
        // Records may be dropped on different threads; acquire-release order makes their work on
        // the block visible before it is freed.
        if (live_.fetch_sub(1, std::memory_order_acq_rel) == 1) Destroy();
    }
    // The binder's hold, once it takes no more records: the count becomes the records taken
    // and not yet gone.
    void Close() noexcept {
        // Swaps the binder's large hold for the real count in one atomic step. With 300 records
        // taken and 20 gone, the count stands at kBinder - 20; adding 300 - kBinder leaves 280.
        // Had all 300 gone, the old value would be kBinder - 300 and the new one 0, and as no
        // later Release would come, the block is freed here.
        const int64_t taken = static_cast<int64_t>(taken_);
        if (live_.fetch_add(taken - kBinder, std::memory_order_acq_rel) == kBinder - taken)
            Destroy();
    }

  private:
    static constexpr size_t kHeader = 64;
    // What the count starts at while the binder holds the block, far above any number of
    // records, so that records gone meanwhile never bring it to zero.
    static constexpr int64_t kBinder = int64_t{1} << 62;
    static_assert(sizeof(std::atomic<int64_t>) + 4 * sizeof(void*) <= kHeader);

    RecordArena(char* block, size_t total)
        : block_(block), cur_(block + kHeader), end_(block + total), total_(total) {}
    void Destroy() noexcept {
        // Copied out first, together with the size, because the destructor call below ends the
        // life of the members that hold them.
        char* block = block_;
        const size_t total = total_;
        this->~RecordArena();
#ifdef WY_ADDRESS_SANITIZER
        // ArenaAllocator poisoned the room of records that went. The memory goes back unpoisoned,
        // or its next user would be reported for touching it.
        ASAN_UNPOISON_MEMORY_REGION(block, total);
#endif
        HugePageFree(block, total);
    }

    std::atomic<int64_t> live_{kBinder};
    char* block_;
    char* cur_;
    char* end_;
    size_t total_;
    size_t taken_ = 0;  // by the binder's thread only
};

template <class T>
struct ArenaAllocator {
    using value_type = T;
    RecordArena* arena;
    explicit ArenaAllocator(RecordArena* a) : arena(a) {}
    // allocate_shared converts the allocator to one for its own block type, which holds the count
    // words and the record together. The size asked for in allocate is then that larger one, and
    // kArenaBlock allows for the difference.
    template <class U>
    ArenaAllocator(const ArenaAllocator<U>& other) : arena(other.arena) {}
    T* allocate(size_t n) {
        if (void* p = arena->Take(n * sizeof(T), alignof(T))) return static_cast<T*>(p);
        return std::allocator<T>().allocate(n);  // the block is full
    }
    void deallocate(T* p, size_t n) noexcept {
        // Holds tells which of the two sources the memory came from. Release stands last because
        // it may free the whole block, which the poisoning still touches, and it runs for heap
        // records too, matching the count in Take.
        if (!arena->Holds(p)) std::allocator<T>().deallocate(p, n);
#ifdef WY_ADDRESS_SANITIZER
        else  // so that the address sanitizer still sees a record used after it went
            ASAN_POISON_MEMORY_REGION(p, n * sizeof(T));
#endif
        arena->Release();
    }
    // A record is default-initialised: every member of a saved class has an initialiser, so
    // its memory need not be cleared first (as value-initialisation would).
    template <class U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U>
    bool operator==(const ArenaAllocator<U>& other) const {
        return arena == other.arena;
    }
};

// Lists from this long take their records from an arena (a real save's lists are far shorter).
constexpr int32_t kArenaItems = 256;
// What an arena holds for each record besides the record (the shared count block's words and
// the allocator).
constexpr size_t kArenaBlock = 32;

// Where in the graph a value sits ("root.stageDatas[2].id"), put into words only for errors.
struct Where {
    // Each link lies on the stack of the call that made it and points to its caller's link, so a
    // Where is good while those calls run. A link without a parent returns its member name as it
    // is, so the root must have one.
    const Where* parent = nullptr;
    const char* member = nullptr;  // null: an element at `index`
    int index = 0;
    std::string str() const {
        std::string s = parent ? parent->str() : std::string();
        if (!parent) return member;
        return member ? s + "." + member : s + "[" + std::to_string(index) + "]";
    }
};

// Builds the records in one walk from the root. The Document is held by reference and must outlive
// the Binder; the records copy their texts, so the finished graph needs neither.
class Binder {
  public:
    explicit Binder(const nrbf::Document& doc) : doc_(doc), budget_(doc.budget) {
        // Paid for before anything is allocated, so a file with too many objects for its budget
        // fails first. `known_[0]` inside sizeof isn't evaluated, so the vector may still be
        // empty.
        Charge(doc.objects.size() * sizeof(uint32_t) + doc.classes.size() * sizeof(known_[0]),
               Where{nullptr, "root", 0});
        const size_t memo = std::max<size_t>(1, doc.objects.size()) * sizeof(uint32_t);
        memo_ = {static_cast<uint32_t*>(nrbf::ZeroedAllocate(memo)), Free{memo}};
        // No more records than objects are bound: the list never moves (what of it is not
        // used is never touched).
        bound_.Reserve(std::max<size_t>(1, doc.objects.size()));
        known_.assign(doc.classes.size(), {});
    }

    std::shared_ptr<GameData> Root() {
        const nrbf::Object* root = doc_.Root();
        nrbf::Value v;
        v.kind = nrbf::Value::Kind::Object;
        // A made-up reference that holds the root's index, so that the root passes through the
        // same checks and the same memo as a member does.
        v.lo = static_cast<uint32_t>(root - doc_.objects.data());
        std::shared_ptr<GameData> data;
        BindObject(v, Where{nullptr, "root", 0}, data);
        if (!data) Bad("root is null");
        return data;
    }

    // Each binds into `out`, the place in the graph (or the root's) that keeps the record.
    template <class T>
    void BindObject(const nrbf::Value& value, const Where& where, std::shared_ptr<T>& out);
    template <class T>
    void BindList(const nrbf::Value& value, const Where& where,
                  std::shared_ptr<RecordList<T>>& out);

    const nrbf::Document& doc_;
    nrbf::Budget budget_;

    // Each copy of a shared text, record and list slot counts: a small file must not unfold
    // into a huge graph.
    [[gnu::always_inline]] void Charge(size_t bytes, const Where& where) {
        if (!budget_.Charge(bytes)) [[unlikely]]
            OverBudget(where);
    }
    [[noreturn, gnu::noinline, gnu::cold]] void OverBudget(const Where& where) {
        Bad(where.str() + ": the graph builds more than " + std::to_string(budget_.limit()) +
            " bytes, the budget for a file of its size");
    }

    // The member of the class record at each position of a saved class's member list (or -1).
    [[gnu::always_inline]] const std::vector<int>& Layout(const nrbf::Object& o,
                                                          const ClassDesc& desc,
                                                          const Where& where) {
        // The first record of a class has its layout built in FindLayout, the second finds it in
        // the map and makes it the last one used, and from the third on this test answers, as long
        // as no record of another class comes between.
        if (lastLayout_ && o.classIndex == lastLayoutKey_.first && &desc == lastLayoutKey_.second)
            return *lastLayout_;  // a list's items
        return FindLayout(o, desc, where);
    }
    [[gnu::noinline]] const std::vector<int>& FindLayout(const nrbf::Object& o,
                                                         const ClassDesc& desc,
                                                         const Where& where) {
        // The stream's class index is part of the key because two class records of one name may
        // list their members differently; each gets its own layout.
        auto key = std::make_pair(o.classIndex, &desc);
        auto it = layouts_.find(key);
        if (it != layouts_.end()) {
            lastLayoutKey_ = key;
            lastLayout_ = &it->second;
            return it->second;
        }
        Charge(kMapEntry + desc.members.size() * (sizeof(int) + kMapEntry), where);
        const auto& info = doc_.ClassOf(o);
        // The usual case: the stream lists the members in our order.
        bool same = info.memberNames.size() == desc.members.size();
        for (size_t i = 0; same && i < desc.members.size(); ++i)
            same = info.memberNames[i] == desc.members[i].name;
        if (same) {
            std::vector<int> identity(desc.members.size());
            for (size_t i = 0; i < identity.size(); ++i) identity[i] = static_cast<int>(i);
            return layouts_.emplace(key, std::move(identity)).first->second;
        }
        std::unordered_map<std::string_view, int> wanted;
        for (size_t i = 0; i < desc.members.size(); ++i)
            wanted.emplace(desc.members[i].name, static_cast<int>(i));
        // Indexed by our position, holding the stream's. If we have a, b, c and the stream lists
        // c, a, the layout becomes 1, -1, 0: a is the stream's member 1, b is missing, and c is
        // its member 0.
        std::vector<int> layout(desc.members.size(), -1);
        for (size_t m = 0; m < info.memberNames.size(); ++m) {
            auto w = wanted.find(info.memberNames[m]);
            // A member we don't know fails the read, while one of ours that is missing passes as
            // -1 and keeps its default.
            if (w == wanted.end())
                Bad("class " + desc.name + " has no member " + std::string(info.memberNames[m]));
            if (layout[static_cast<size_t>(w->second)] != -1)
                Bad("class " + desc.name + " lists member " + std::string(info.memberNames[m]) +
                    " twice");
            layout[static_cast<size_t>(w->second)] = static_cast<int>(m);
        }
        return layouts_.emplace(key, std::move(layout)).first->second;
    }

    // A bound record, known by the place that keeps it (a member of a record, a list slot, the
    // root), which stays put and holds it while the graph is bound: the memo shares the
    // record only when a second place refers to it.
    struct EntryKind {
        const std::type_info* type;                         // the record's
        std::shared_ptr<void> (*share)(const void* place);  // a new owner, of the record itself
    };
    struct Entry {
        const void* place;  // a std::shared_ptr of some base
        const EntryKind* kind;
    };
    template <class T, class S>
    static std::shared_ptr<void> Share(const void* place) {
        // The place holds a pointer to S, maybe a base of T. The new owner shares its count but
        // points to the T itself, because the caller casts back from void straight to T, which is
        // right just when the address was a T's to begin with.
        const auto& held = *static_cast<const std::shared_ptr<S>*>(place);
        return std::shared_ptr<void>(held, static_cast<T*>(held.get()));
    }
    template <class T, class S>
    static constexpr EntryKind kKind{&typeid(T), &Share<T, S>};
    // The record bound for an object, if any, by object index: its place in `bound_` plus one.
    const Entry* Bound(uint32_t index) const {
        return memo_[index] == 0 ? nullptr : &bound_[memo_[index] - 1];
    }
    // The place is kept by address, so it has to be the pointer's final home; a local shared_ptr
    // would leave the entry pointing at a dead variable.
    template <class T, class S>
    [[gnu::always_inline]] void Remember(uint32_t index, const std::shared_ptr<S>& place) {
        *bound_.Claim(1) = Entry{&place, &kKind<T, S>};
        // Claim has already counted the new entry, so size() is its index plus one: the first
        // entry stores 1, and 0 stays free to mean not bound.
        memo_[index] = static_cast<uint32_t>(bound_.size());
    }
    struct PairHash {
        size_t operator()(const std::pair<uint32_t, const ClassDesc*>& k) const {
            return std::hash<const void*>()(k.second) ^ (k.first * 2654435761u);
        }
    };
    // Zeroed memory: a large block comes from fresh pages, not cleared again.
    struct Free {
        size_t bytes;
        void operator()(uint32_t* p) const { nrbf::ZeroedFree(p, bytes); }
    };
    std::unique_ptr<uint32_t[], Free> memo_{nullptr, Free{0}};
    nrbf::Pool<Entry> bound_;
    std::unordered_map<std::pair<uint32_t, const ClassDesc*>, std::vector<int>, PairHash> layouts_;
    // Where the records of the list being bound come from (null: the heap, one by one).
    RecordArena* arena_ = nullptr;
    std::pair<uint32_t, const ClassDesc*> lastLayoutKey_{0, nullptr};
    const std::vector<int>* lastLayout_ = nullptr;  // a node of layouts_, which stays put
    // For each class of the stream, the static name and library it was last found to be.
    mutable std::vector<std::pair<std::string_view, std::string_view>> known_;

    std::string ClassLabel(const nrbf::Object& o) const {
        const auto& info = doc_.ClassOf(o);
        const std::string_view* lib = doc_.LibraryName(info.libraryId);
        return std::string(info.name) +
               (lib && !lib->empty() ? " (" + std::string(*lib) + ")" : std::string());
    }
    bool IsClass(const nrbf::Object& o, std::string_view name, std::string_view lib) const {
        const auto& info = doc_.ClassOf(o);
        return info.name == name && info.library == lib;
    }
    // IsClass for a name and library of static storage, remembered by their addresses, so that
    // the records of a long list are not compared letter by letter each time.
    [[gnu::always_inline]] bool IsStaticClass(const nrbf::Object& o, std::string_view name,
                                              std::string_view lib) const {
        // `name` and `lib` need static storage because LearnClass keeps the views: if their memory
        // were used again for another name, the addresses would match wrongly.
        const auto& known = known_[o.classIndex];
        if (known.first.data() == name.data() && known.first.size() == name.size() &&
            known.second.data() == lib.data() && known.second.size() == lib.size())
            return true;
        return LearnClass(o, name, lib);
    }
    [[gnu::noinline]] bool LearnClass(const nrbf::Object& o, std::string_view name,
                                      std::string_view lib) const {
        // A failed comparison isn't remembered and leaves the earlier answer in place. For a
        // StageData in a list of items, BindAs<ItemData> asks for ItemData first and is turned
        // down by the letters, then finds StageData by its address.
        if (!IsClass(o, name, lib)) return false;
        known_[o.classIndex] = {name, lib};
        return true;
    }
    uint32_t IndexOf(const nrbf::Object& o) const {
        return static_cast<uint32_t>(&o - doc_.objects.data());
    }
};

// The record's class shape known to be CurrencyType's (one Int32 member, value__): a name of
// its own (an array, never merged with an equal literal), so that the class is checked once,
// not at every value.
constexpr char kCurrencyTypeShapeName[] = "CurrencyType";
// EnumChecked puts this into known_ once the members have been checked. It has the letters of the
// plain name but another address, so a class known by name and one known by shape can be told
// apart.
constexpr std::string_view kCurrencyTypeShape(kCurrencyTypeShapeName);

// Fills one record. `next` counts the Visit calls, so each method must step it exactly once, also
// when the member is missing, or the members after it would take the wrong values. `layout` turns
// that count into the member's place among the object's values.
struct ReadVisitor {
    Binder& b;
    const nrbf::Value* values;  // the object's
    const int* layout;
    const Where& where;
    size_t next = 0;

    const nrbf::Value* Take(const char* name, Where& label) {
        const int m = layout[next++];
        if (m < 0) return nullptr;  // not in the stream: the constructor's value stays
        label = Where{&where, name, 0};
        return &values[m];
    }
    [[noreturn, gnu::noinline, gnu::cold]] void Expected(const char* name, const char* what) {
        Bad(Where{&where, name, 0}.str() + ": expected " + what);
    }
    [[gnu::always_inline]] const nrbf::Value* Primitive(const char* name, PrimitiveType t,
                                                        const char* what) {
        const int m = layout[next++];
        if (m < 0) return nullptr;
        const nrbf::Value* v = &values[m];
        // The type must match exactly: an Int64 in the stream isn't narrowed into an Int32 field,
        // even if its number would fit.
        if (v->kind != nrbf::Value::Kind::Primitive || v->type != t) Expected(name, what);
        return v;
    }
    [[gnu::always_inline]] void Bool(const char* n, bool& f) {
        if (auto v = Primitive(n, PrimitiveType::Boolean, "a boolean")) f = v->AsBool();
    }
    [[gnu::always_inline]] void Int32(const char* n, int32_t& f) {
        if (auto v = Primitive(n, PrimitiveType::Int32, "a 32-bit integer")) f = v->AsInt32();
    }
    [[gnu::always_inline]] void Int64(const char* n, int64_t& f) {
        if (auto v = Primitive(n, PrimitiveType::Int64, "a 64-bit integer")) f = v->AsInt64();
    }
    [[gnu::always_inline]] void Single(const char* n, float& f) {
        if (auto v = Primitive(n, PrimitiveType::Single, "a 32-bit float")) f = v->AsSingle();
    }
    void String(const char* n, std::optional<std::string>& f) {
        const int m = layout[next++];
        if (m < 0) return;
        const nrbf::Value& v = values[m];
        // Null and empty text differ: null clears the optional, while an empty string sets it. A
        // member missing from the stream does neither and keeps the default.
        if (v.IsNull()) {
            f.reset();
            return;
        }
        const nrbf::Object* s = b.doc_.Resolve(v);
        if (!s || s->kind != nrbf::Object::Kind::String) [[unlikely]]
            Expected(n, "a string");
        const std::string_view text = b.doc_.Text(*s);
        // A short text lives inside the string object, paid for with the record; a longer one
        // costs its length plus the terminator. Each use makes its own copy, so a long string
        // shared by 100 members is paid for 100 times.
        if (text.size() > kInlineText) b.Charge(text.size() + 1, Where{&where, n, 0});
        f.emplace(text);
    }
    void Enum(const char* n, CurrencyType& f) {
        const int m = layout[next++];
        if (m < 0) return;
        // The usual case: an object of a class already found to be CurrencyType's.
        const nrbf::Value& v = values[m];
        if (const nrbf::Object* e = b.doc_.Resolve(v); e && e->kind == nrbf::Object::Kind::Class) {
            const auto& known = b.known_[e->classIndex];
            // Matching addresses mean that EnumChecked has already found this class to have the
            // one member value__, so there is a first value to read. The type of that value is
            // still tested below for each object.
            if (known.first.data() == kCurrencyTypeShape.data() &&
                known.second.data() == kBase.data()) {  // a class of one member
                const nrbf::Value& value = b.doc_.values[e->firstValue];
                if (value.kind == nrbf::Value::Kind::Primitive &&
                    value.type == PrimitiveType::Int32) {
                    f = static_cast<CurrencyType>(value.AsInt32());
                    return;
                }
            }
        }
        // Gives the position back, as EnumChecked goes through Take and steps again. Without it
        // the enumeration and the members after it would be read one place too far.
        --next;
        EnumChecked(n, f);
    }
    // Enum with every check and its error.
    [[gnu::noinline]] void EnumChecked(const char* n, CurrencyType& f) {
        Where label;
        const nrbf::Value* v = Take(n, label);
        if (!v) return;
        const nrbf::Object* e = b.doc_.Resolve(*v);
        if (!e || e->kind != nrbf::Object::Kind::Class)
            Bad(label.str() + ": expected a CurrencyType");
        auto& known = b.known_[e->classIndex];
        if (known.first.data() != kCurrencyTypeShape.data() ||
            known.second.data() != kBase.data()) {
            // The class is checked by its name, then by its members, and is marked with
            // kCurrencyTypeShape after both. From then on Enum takes the short way for its
            // objects.
            if (!b.IsStaticClass(*e, "CurrencyType", kBase))
                Bad(label.str() + ": expected a CurrencyType");
            const auto& info = b.doc_.ClassOf(*e);
            if (info.memberNames.size() != 1 || info.memberNames[0] != "value__")
                Bad(label.str() + ": malformed CurrencyType");
            known = {kCurrencyTypeShape, kBase};
        }
        const nrbf::Value& value = b.doc_.values[e->firstValue];
        if (value.kind != nrbf::Value::Kind::Primitive || value.type != PrimitiveType::Int32)
            Bad(label.str() + ": malformed CurrencyType");
        f = static_cast<CurrencyType>(value.AsInt32());
    }
    template <class T>
    void Object(const char* n, std::shared_ptr<T>& f) {
        Where label;
        if (const nrbf::Value* v = Take(n, label)) b.BindObject<T>(*v, label, f);
    }
    template <class T>
    void List(const char* n, std::shared_ptr<RecordList<T>>& f) {
        Where label;
        if (const nrbf::Value* v = Take(n, label)) b.BindList<T>(*v, label, f);
    }
};

template <class T>
void Fill(Binder& b, const nrbf::Object& o, T& target, const Where& where) {
    // The layout is held by reference while Visit binds nested records, which may add layouts of
    // their own. That works because unordered_map doesn't move its elements when it grows.
    const auto& layout = b.Layout(o, Desc<T>(), where);
    ReadVisitor v{b, b.doc_.ValuesAt(o), layout.data(), where};
    Wire<T>::Visit(v, target);
}

// Binds an object of exactly class T into `out` (a place for T or a base of it); the memo keeps
// shared objects shared.
template <class T, class S>
void Make(Binder& b, const nrbf::Object& o, const Where& where, std::shared_ptr<S>& out) {
    const uint32_t index = b.IndexOf(o);
    if (const auto* known = b.Bound(index)) {
        if (*known->kind->type != typeid(T))
            Bad(where.str() + ": object " + std::to_string(o.id) + " used as two different types");
        // A second reference to an object ends here with a share of the first record. The shared
        // address is that of the T, so the cast back from void is exact; the assignment then
        // converts it to the place's type S.
        out = std::static_pointer_cast<T>(known->kind->share(known->place));
        return;
    }
    // Paid before the record is made, and just once per object: shared uses return above and cost
    // nothing more.
    b.Charge(sizeof(T) + kSharedBlock + kEntryCharge, where);
    auto object =
        b.arena_ ? std::allocate_shared<T>(ArenaAllocator<T>(b.arena_)) : std::make_shared<T>();
    T& record = *object;
    out = std::move(object);
    // Remembered before it is filled, so that a member referring back to this very object finds it
    // in the memo instead of binding it again without end.
    b.Remember<T>(index, out);
    Fill(b, o, record, where);
}

template <class T>
void BindAs(Binder& b, const nrbf::Object& o, const Where& where, std::shared_ptr<T>& out) {
    if (!b.IsStaticClass(o, Wire<T>::kName, Wire<T>::Library()))
        Bad(where.str() + ": expected " + Wire<T>::kName + ", found " + b.ClassLabel(o));
    Make<T>(b, o, where, out);
}

template <>
void BindAs<ItemData>(Binder& b, const nrbf::Object& o, const Where& where,
                      std::shared_ptr<ItemData>& out) {
    // The classes tried here are the ones Dynamic can write. A further item class needs a Wire, a
    // line there and a line here, or reading refuses it.
    if (b.IsStaticClass(o, Wire<ItemData>::kName, kBase)) return Make<ItemData>(b, o, where, out);
    if (b.IsStaticClass(o, Wire<StageData>::kName, kGame)) return Make<StageData>(b, o, where, out);
    if (b.IsStaticClass(o, Wire<StageLevelData>::kName, kGame))
        return Make<StageLevelData>(b, o, where, out);
    if (b.IsStaticClass(o, Wire<VehicleData>::kName, kGame))
        return Make<VehicleData>(b, o, where, out);
    Bad(where.str() + ": expected ItemData, found " + b.ClassLabel(o));
}

template <class T>
void Binder::BindObject(const nrbf::Value& value, const Where& where, std::shared_ptr<T>& out) {
    if (value.IsNull()) {
        out = nullptr;
        return;
    }
    const nrbf::Object* o = doc_.Resolve(value);
    if (!o || o->kind != nrbf::Object::Kind::Class)
        Bad(where.str() + ": expected an object of class " + Wire<T>::kName);
    BindAs<T>(*this, *o, where, out);
}

template <class T>
void Binder::BindList(const nrbf::Value& value, const Where& where,
                      std::shared_ptr<RecordList<T>>& out) {
    if (value.IsNull()) {
        out = nullptr;
        return;
    }
    const nrbf::Object* o = doc_.Resolve(value);
    // IsClass and not IsStaticClass: the name is built for this call and goes away with it, so
    // known_ must not keep a view of it.
    if (!o || o->kind != nrbf::Object::Kind::Class || !IsClass(*o, ListName<T>(), std::string()))
        Bad(where.str() + ": expected a list of " + Wire<T>::kName);
    const uint32_t index = IndexOf(*o);
    using L = RecordList<T>;
    if (const auto* known = Bound(index)) {
        if (*known->kind->type != typeid(L))
            Bad(where.str() + ": object " + std::to_string(o->id) + " used as two different types");
        out = std::static_pointer_cast<L>(known->kind->share(known->place));
        return;
    }
    Charge(sizeof(L) + kSharedBlock + kEntryCharge, where);
    out = std::make_shared<L>();
    L* list = out.get();
    // Entered before its items are bound, in case one of them leads back to the list. `out` is the
    // lasting place, so its address can be kept.
    Remember<L>(index, out);

    const auto& layout = Layout(*o, ListDesc<T>(), where);
    // A list needs all three of its members, unlike a record, whose missing members keep their
    // defaults.
    if (layout[0] < 0 || layout[1] < 0 || layout[2] < 0) Bad(where.str() + ": incomplete list");
    const auto values = doc_.ValuesOf(*o);
    const nrbf::Value& items = values[static_cast<size_t>(layout[0])];
    const nrbf::Value& size = values[static_cast<size_t>(layout[1])];
    const nrbf::Value& version = values[static_cast<size_t>(layout[2])];
    auto isInt = [](const nrbf::Value& v) {
        return v.kind == nrbf::Value::Kind::Primitive && v.type == PrimitiveType::Int32;
    };
    if (!isInt(size) || !isInt(version)) Bad(where.str() + ": list count is not a 32-bit integer");
    // The array has to be declared for T's own class. Its elements may still be of derived
    // classes, which BindAs sorts out one by one.
    const nrbf::Object* array = doc_.Resolve(items);
    if (!array || array->kind != nrbf::Object::Kind::Array ||
        array->arrayRecord != nrbf::RecordType::BinaryArray ||
        array->shape != nrbf::ArrayShape::Single ||
        doc_.ArrayOf(*array).elementType.binary != BinaryType::Class ||
        doc_.ArrayOf(*array).elementType.className != Wire<T>::kName ||
        *doc_.LibraryName(doc_.ArrayOf(*array).elementType.libraryId) != Wire<T>::Library())
        Bad(where.str() + ": list items are not an array of " + Wire<T>::kName);
    const auto elements = doc_.ValuesOf(*array);
    const int32_t count = size.AsInt32();
    if (count < 0 || static_cast<size_t>(count) > elements.size())
        Bad(where.str() + ": list count " + std::to_string(count) + " out of range");
    // Keeps the length of the array, not just the items, so that writing gives it back: with 8
    // slots and a count of 5, five items are bound, the capacity is 8, and WriteItems adds the 3
    // nulls again.
    list->capacity = static_cast<int32_t>(elements.size());
    list->version = version.AsInt32();
    Charge(static_cast<size_t>(count) * sizeof(list->items[0]), where);
    // Sized once: the slots stay put while the items are bound into them.
    list->items.resize(static_cast<size_t>(count));
    // A long list's records come from one arena, with room for as many as the budget left
    // pays for (a hostile count reserves no more than that).
    struct Scope {
        // Its destructor also runs when binding an item throws. Close gives up the binder's hold,
        // without which the block would never be freed, and then the outer list's arena is in
        // force again for the rest of that list's items.
        Binder& b;
        RecordArena* outer;
        ~Scope() {
            if (b.arena_) b.arena_->Close();
            b.arena_ = outer;
        }
    } scope{*this, arena_};
    // Cleared at once, so that a short list inside a long one takes its records from the heap and
    // not from the outer block, whose room was reckoned for other records. It also keeps Scope
    // from closing the outer arena if making a new one throws.
    arena_ = nullptr;
    if (count >= kArenaItems) {
        constexpr size_t kCharge = sizeof(T) + kSharedBlock + kEntryCharge;
        // If the list counts 100000 items but the budget left pays for 300 records, the block has
        // room for 300; binding would fail on the budget before many more were made.
        const size_t records = std::min(static_cast<size_t>(count), budget_.left() / kCharge);
        // Single objects held by an item come from this block as well. When its room runs out the
        // allocator turns to the heap, so the size is an estimate and not a limit.
        arena_ = RecordArena::Make(records * (sizeof(T) + kArenaBlock));
    }
    for (int32_t i = 0; i < count; ++i) {
        const Where label{&where, nullptr, i};
        BindObject<T>(elements[static_cast<size_t>(i)], label, list->items[static_cast<size_t>(i)]);
    }
}

// --- JSON ------------------------------------------------------------------------------------

// Prints in chunks, so the text is never held whole. Shared objects are printed at each place
// they are used, so a small hostile file could unfold into a huge text: the printout is bounded
// by the file's build budget.
class JsonDump {
  public:
    JsonDump(const nrbf::Document& doc, std::ostream& sink, size_t maxText)
        : doc_(doc), sink_(sink), maxText_(maxText) {}

    void Value(const nrbf::Value& v) {
        Room(0);
        if (v.kind == nrbf::Value::Kind::Primitive) return Primitive(v);
        const nrbf::Object* o = doc_.Resolve(v);
        if (!o) {
            out_ += "null";
            return;
        }
        if (o->kind == nrbf::Object::Kind::String) return Text(doc_.Text(*o));
        const auto values = doc_.ValuesOf(*o);
        if (o->kind == nrbf::Object::Kind::Array) {
            out_ += '[';
            for (size_t i = 0; i < values.size(); ++i) {
                if (i) out_ += ", ";
                Value(values[i]);
            }
            out_ += ']';
            return;
        }
        const auto& info = doc_.ClassOf(*o);
        // Recognised by the member name alone, so an object of any class with this one member
        // prints as a bare number.
        if (info.memberNames.size() == 1 && info.memberNames[0] == "value__")
            return Value(values[0]);  // an enumeration: its number
        if (info.libraryId == -1 && info.name.starts_with("System.Collections.Generic.List`1"))
            return List(*o, info);
        out_ += "{\"$class\": ";
        Text(info.name);
        std::vector<std::string_view> seen;
        for (size_t i = 0; i < info.memberNames.size(); ++i) {
            std::string_view name = info.memberNames[i];
            // A base class's copy loses its prefix and, if the short name was already printed, is
            // left out: `ItemData+_timeTrial` becomes `_timeTrial`, which a StageData has shown
            // before. `UserDataBase+_isNew` has no short twin and prints as `_isNew`.
            if (auto plus = name.find('+'); plus != std::string_view::npos)
                name = name.substr(plus + 1);
            if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
            seen.push_back(name);
            out_ += ", ";
            Text(name);
            out_ += ": ";
            Value(values[i]);
        }
        out_ += '}';
    }

    void Flush() {
        // `written_` keeps the sum of all chunks for the limit in Room. The last, partly filled
        // chunk goes out just when the caller flushes at the end.
        sink_.write(out_.data(), static_cast<std::streamsize>(out_.size()));
        written_ += out_.size();
        out_.clear();
    }

  private:
    static constexpr size_t kChunk = 64u << 10;

    void List(const nrbf::Object& o, const nrbf::ClassInfo& info) {
        const nrbf::Object* items = nullptr;
        int32_t size = 0;
        const auto values = doc_.ValuesOf(o);
        for (size_t i = 0; i < info.memberNames.size(); ++i) {
            if (info.memberNames[i] == "_items") items = doc_.Resolve(values[i]);
            if (info.memberNames[i] == "_size") size = values[i].AsInt32();
        }
        out_ += '[';
        // Slots past `_size` are padding and aren't printed. Indexing up to `size` without a test
        // relies on the file having been bound before, where BindList compares the count with the
        // array.
        for (int32_t i = 0; items && i < size; ++i) {
            if (i) out_ += ", ";
            Value(doc_.ValuesOf(*items)[static_cast<size_t>(i)]);
        }
        out_ += ']';
    }

    void Room(size_t more) {
        // Counts what has gone out, what is buffered and what is about to come. With a limit of
        // 1000, 900 written and 80 buffered, a text of 30 bytes is refused, as 1010 is over.
        if (written_ + out_.size() + more > maxText_)
            Bad("the printout grows past " + std::to_string(maxText_) +
                " bytes, the budget for a file of its size");
        if (out_.size() >= kChunk) Flush();
    }

    // A JSON string as nlohmann's printer writes it (the reader has checked the UTF-8), with
    // runs that need no escape copied whole.
    void Text(std::string_view s) {
        // Asks for the unescaped length; what the quotes and escapes add is in the buffer by the
        // next call and is counted then.
        Room(s.size());
        out_ += '"';
        size_t run = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            // The cast matters for UTF-8: as a signed char, a byte from 0x80 up would be negative,
            // fall below 0x20 and be escaped.
            const auto c = static_cast<unsigned char>(s[i]);
            if (c >= 0x20 && c != '"' && c != '\\') continue;
            // Copies the run before the character and starts the next one after it. For a"b the
            // quote at 1 sends out a, then the escaped quote, and `run` becomes 2; the b follows
            // after the loop.
            out_.append(s, run, i - run);
            run = i + 1;
            switch (c) {
                case '"':
                    out_ += "\\\"";
                    break;
                case '\\':
                    out_ += "\\\\";
                    break;
                case '\b':
                    out_ += "\\b";
                    break;
                case '\f':
                    out_ += "\\f";
                    break;
                case '\n':
                    out_ += "\\n";
                    break;
                case '\r':
                    out_ += "\\r";
                    break;
                case '\t':
                    out_ += "\\t";
                    break;
                default: {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out_ += buf;
                }
            }
        }
        out_.append(s, run, s.size() - run);
        out_ += '"';
    }

    template <class N>
    void Number(N n) {
        if constexpr (std::is_floating_point_v<N>) {
            // JSON has no such numbers, and to_chars would write them as bare words, so they go
            // out as quoted strings.
            if (std::isnan(n) || std::isinf(n)) {
                out_ += std::isnan(n) ? "\"NaN\"" : n > 0 ? "\"Infinity\"" : "\"-Infinity\"";
                return;
            }
        }
        char buf[64];
        // to_chars gives the shortest digits that read back as the same value, so a float set to
        // 0.1f prints as 0.1. It writes no terminator; the end comes from r.ptr.
        auto r = std::to_chars(buf, buf + sizeof buf, n);
        out_.append(buf, r.ptr);
    }

    void Primitive(const nrbf::Value& v) {
        switch (v.type) {
            case PrimitiveType::Boolean:
                out_ += v.AsBool() ? "true" : "false";
                break;
            case PrimitiveType::Single:
                Number(v.AsSingle());
                break;
            case PrimitiveType::Double:
                Number(v.AsDouble());
                break;
            case PrimitiveType::Byte:
            case PrimitiveType::UInt16:
            case PrimitiveType::UInt32:
            case PrimitiveType::UInt64:
                Number(v.Bits());
                break;
            case PrimitiveType::SByte:
                // The narrow cast brings the sign back: a low byte of 0xFF prints as -1, not 255.
                Number(static_cast<int8_t>(v.lo));
                break;
            case PrimitiveType::Int16:
                Number(static_cast<int16_t>(v.lo));
                break;
            case PrimitiveType::Int32:
                Number(v.AsInt32());
                break;
            default:
                Number(v.AsInt64());
                break;
        }
    }

    const nrbf::Document& doc_;
    std::ostream& sink_;
    size_t maxText_;
    size_t written_ = 0;
    std::string out_;
};

// Plain members of a record as JSON, for logs.
struct JsonVisitor {
    // Has no Object or List method, so it works for classes of plain members such as GameConfig; a
    // Visit with nested records wouldn't compile with it. Names with a '+' are skipped, which
    // shows a field saved under two names once.
    nlohmann::ordered_json& out;
    bool Plain(const char* n) const {
        return std::string_view(n).find('+') == std::string_view::npos;
    }
    void Bool(const char* n, bool v) {
        if (Plain(n)) out[n] = v;
    }
    void Int32(const char* n, int32_t v) {
        if (Plain(n)) out[n] = v;
    }
    void Int64(const char* n, int64_t v) {
        if (Plain(n)) out[n] = v;
    }
    void Single(const char* n, float v) {
        // The library stores it as a double, so 0.1f is logged as 0.10000000149011612, while
        // JsonDump prints the short form.
        if (Plain(n)) out[n] = v;
    }
    void String(const char* n, const std::optional<std::string>& v) {
        if (Plain(n)) out[n] = v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json();
    }
    void Enum(const char* n, CurrencyType v) {
        if (Plain(n)) out[n] = static_cast<int32_t>(v);
    }
};

}  // namespace

std::string SaveGraph::Json(const GameConfig& config) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    JsonVisitor v{out};
    Wire<GameConfig>::Visit(v, config);
    // Printed on one line. Bytes that aren't valid UTF-8 are replaced instead of making dump
    // throw, so a bad text can't stop the logging.
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {
template <class T>
size_t Items(const std::shared_ptr<RecordList<T>>& list) {
    return list ? list->items.size() : 0;
}
}  // namespace

std::vector<uint8_t> SaveGraph::Write(const GameData& data) {
    // Counts the items of the five main lists and, below, the levels saved in each stage; missing
    // lists count as none. The sum just sizes the buffers, so what it leaves out, such as
    // upgrades, costs at most some growth later.
    size_t items = Items(data.stageDatas) + Items(data.vehicleDatas) + Items(data.wheelDatas) +
                   Items(data.paintDatas) + Items(data.characterDatas);
    if (data.stageDatas)
        for (const auto& stage : data.stageDatas->items)
            if (stage) items += Items(stage->saveLevels);
    // An item takes about 170 bytes and brings up to four texts of its own.
    std::vector<uint8_t> out;
    // For 1000 items this is 16384 + 192000 = 208384 bytes up front, and below it the writer is
    // told to expect 1064 objects and 4064 texts.
    out.reserve(16 * 1024 + 192 * items);
    nrbf::Writer writer(out);
    writer.Reserve(items + 64, 4 * items + 64);
    writer.WriteRoot(&data, Desc<GameData>(), &WriteObject<GameData>);
    return out;
}

std::shared_ptr<GameData> SaveGraph::Read(std::span<const uint8_t> bytes,
                                          const nrbf::Limits& limits) {
    try {
        // The Document lives just for this call, which is enough because the records hold copies.
        // Errors from nrbf are turned into the SaveFormatError that the binder throws itself, so
        // callers meet one type for a malformed file.
        const nrbf::Document doc = nrbf::Read(bytes, limits);
        Binder binder(doc);
        return binder.Root();
    } catch (const nrbf::FormatError& e) {
        throw SaveFormatError(e.what());
    }
}

void SaveGraph::DumpJson(std::span<const uint8_t> bytes, std::ostream& out,
                         const nrbf::Limits& limits) {
    try {
        const nrbf::Document doc = nrbf::Read(bytes, limits);
        // The graph is built and dropped at once for the sake of the binder's checks. They come
        // before the first byte is printed, so a file that doesn't bind leaves `out` untouched,
        // and JsonDump::List depends on them for its count.
        Binder(doc).Root();
        // The limit can still be reached in the middle of printing; chunks already flushed then
        // stay in `out`, so the caller must not take the text as whole after an exception.
        JsonDump dump(doc, out, limits.BuildBudget(doc.endOffset));
        nrbf::Value root;
        root.kind = nrbf::Value::Kind::Object;
        root.lo = static_cast<uint32_t>(doc.Root() - doc.objects.data());
        dump.Value(root);
        dump.Flush();
    } catch (const nrbf::FormatError& e) {
        throw SaveFormatError(e.what());
    }
}

std::string SaveGraph::DumpJson(std::span<const uint8_t> bytes) {
    std::ostringstream out;
    DumpJson(bytes, out);
    return std::move(out).str();
}

}  // namespace wy

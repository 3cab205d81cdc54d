#pragma once
// The generic item catalogue: a list of items of one kind with a current (selected) item,
// lookups by id and name, random picks by unlock state, and the short save records the save
// file carries for it. The stage, vehicle, wheel and paint catalogues build on it.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/ItemData.h"
#include "data/RecordList.h"
#include "platform/Event.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "util/RandomOrder.h"
#include "util/StringExtend.h"

namespace wy {

// Views of an item; nothing in the game implements it yet.
template <class T>
class IIData {
  public:
    virtual ~IIData() = default;
    virtual void InitData(const std::shared_ptr<T>& data) = 0;
    virtual void FillData() = 0;
    virtual void FillData(bool showMoreInfo) = 0;
    virtual void UpdateData(const std::shared_ptr<T>& data) = 0;
    virtual void ResetData() = 0;
};

template <class T>
class ItemDatas {
  public:
    using Item = std::shared_ptr<T>;

    virtual ~ItemDatas() = default;

    std::vector<Item> list;
    Item _current;

    // Raised when the current item changes, with the new one.
    static inline Event<Item> OnChanged;

    // The current item, resolved on first need: the first selected and owned item, else the
    // first owned one, else the first one; whatever is found becomes owned and selected.
    Item current() {
        if (Nameless(_current)) {
            _current = First([](const T& i) { return i.isSelected && i.isOwner; });
            if (Nameless(_current)) _current = First([](const T& i) { return i.isOwner; });
            if (Nameless(_current) && !list.empty()) _current = list.front();
        }
        if (_current) {
            _current->isOwner = true;
            _current->isSelected = true;
        }
        return _current;
    }

    void current(const Item& value) {
        if (value == _current) return;
        if (_current) _current->isSelected = false;
        _current = value;
        if (!value) return;
        value->isSelected = true;
        Log::Info(std::string(T::kTypeName) + " Current OnChanged " + value->id.value_or(""));
        OnChanged(value);
    }

    // The most used item; the first of equal counts.
    Item favorite() const {
        Item best;
        for (const auto& item : list)
            if (item && (!best || item->count > best->count)) best = item;
        return best;
    }

    void SetChanged(const Item& data) { OnChanged(data); }

    // The first item with exactly this id (or name); the current item when none has it.
    Item GetById(const std::string& id) {
        auto fallback = current();
        auto found = First([&](const T& i) { return i.id == id; });
        return found ? found : fallback;
    }
    Item GetByname(const std::string& name) {
        auto fallback = current();
        auto found = First([&](const T& i) { return i.name == name; });
        return found ? found : fallback;
    }

    // A random item in the given unlock state other than `itemData` (by id); the current item
    // when there is none.
    Item GetDiffirentBy(const ItemData* itemData, bool isUnlocked) {
        auto fallback = current();
        std::vector<Item> candidates;
        for (const auto& item : list)
            if (item && item->isUnlocked == isUnlocked && (!itemData || item->id != itemData->id))
                candidates.push_back(item);
        if (candidates.empty()) return fallback;
        return candidates[static_cast<size_t>(
            Random::Range(0, static_cast<int>(candidates.size())))];
    }

    // Every item other than `itemData` (by id), in random order.
    std::vector<Item> GetAllDiffirentBy(const ItemData& itemData) const {
        std::vector<Item> others;
        for (const auto& item : list)
            if (item && item->id != itemData.id) others.push_back(item);
        return OrderByRandomKey(others);
    }

    // The first match in catalogue order, or in a random order.
    Item GetNotUnlocked(bool random) const {
        return Pick(random, [](const T& i) { return !i.isUnlocked; });
    }
    // A Soft kind matches any unlock kind.
    Item GetNotUnlockedBy(CurrencyType unlockType, bool random) const {
        return Pick(random,
                    [=](const T& i) { return KindMatches(i, unlockType) && !i.isUnlocked; });
    }
    Item GetUnlockedBy(CurrencyType unlockType, bool random) const {
        return Pick(random, [=](const T& i) { return KindMatches(i, unlockType) && i.isUnlocked; });
    }
    Item GetOwnerBy(CurrencyType unlockType, bool random) const {
        return Pick(random, [=](const T& i) { return KindMatches(i, unlockType) && i.isOwner; });
    }

    // Short records of the items that are unlocked, owned or partly paid, in catalogue order.
    std::shared_ptr<RecordList<ItemData>> saveList() const {
        auto records = std::make_shared<RecordList<ItemData>>();
        for (const auto& item : list) {
            if (!item || !(item->isUnlocked || item->isOwner || item->isOwnerPay > 0)) continue;
            auto r = std::make_shared<ItemData>();
            r->id = item->id;
            CopySavedState(*item, *r);
            records->Add(r);
        }
        return records;
    }

    // Applies saved records to the items with the same id; records of other ids are skipped.
    void UpdateFromSaveData(const RecordList<ItemData>* saved) {
        if (!saved) return;
        for (const auto& r : *saved) {
            if (!r) continue;
            auto item = First([&](const T& i) { return i.id == r->id; });
            if (item) CopySavedState(*r, *item);
        }
    }

    // id = the name lower-cased with " " and "-" as "_", then trimmed (so blanks at the ends of
    // a name become underscores; only other white space is trimmed). Nameless items keep theirs.
    virtual void UpdateIdByName() {
        for (const auto& item : list) {
            if (!item || !item->name) continue;
            std::string id = StringExtend::ToLower(*item->name);
            std::replace(id.begin(), id.end(), ' ', '_');
            std::replace(id.begin(), id.end(), '-', '_');
            item->id = StringExtend::Trim(id);
        }
    }

    virtual void UpdateIndex() {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]) list[i]->index = static_cast<int32_t>(i);
    }

    // Locks everything again; the selection and how items were owned are left as they are.
    virtual void ResetData() {
        for (const auto& item : list) {
            if (!item) continue;
            item->isUnlocked = false;
            item->count = 0;
            item->isOwner = false;
            item->isOwnerPay = 0;
        }
    }

    // The first item with this id, if any (no fallback).
    Item TryGetById(const std::string& id) const {
        return First([&](const T& i) { return i.id == id; });
    }

    void UnlockAll() {
        for (const auto& item : list) {
            if (!item) continue;
            item->isOwner = true;
            item->isUnlocked = true;
        }
    }

  protected:
    // Copies every item with `copy` and keeps the current item pointing at its copy.
    template <class Copy>
    void CopyItemsFrom(const ItemDatas& other, Copy copy) {
        list.clear();
        _current = nullptr;
        for (const auto& item : other.list) {
            list.push_back(item ? copy(*item) : nullptr);
            if (item && item == other._current) _current = list.back();
        }
    }

    template <class Pred>
    Item First(Pred pred) const {
        for (const auto& item : list)
            if (item && pred(*item)) return item;
        return nullptr;
    }

  private:
    static bool Nameless(const Item& item) { return !item || !item->name || item->name->empty(); }
    static bool KindMatches(const T& item, CurrencyType unlockType) {
        return unlockType == CurrencyType::Soft || item.unlock == unlockType;
    }
    template <class Pred>
    Item Pick(bool random, Pred pred) const {
        if (!random) return First(pred);
        for (const auto& item : OrderByRandomKey(list))
            if (item && pred(*item)) return item;
        return nullptr;
    }
};

}  // namespace wy

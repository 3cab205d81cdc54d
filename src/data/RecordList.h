#pragma once
// A list of saved records with the bookkeeping the save file carries for it: the length of its
// item array (capacity) and its modification counter. Entries may be null, as in the file.

#include <cstdint>
#include <memory>
#include <vector>

namespace wy {

template <class T>
struct RecordList {
    std::vector<std::shared_ptr<T>> items;
    int32_t capacity = 0;
    int32_t version = 0;

    size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
    std::shared_ptr<T>& operator[](size_t i) { return items[i]; }
    const std::shared_ptr<T>& operator[](size_t i) const { return items[i]; }

    // Grows the way the standard list does (0, 4, 8, 16, ...), so files stay comparable.
    void Add(std::shared_ptr<T> item) {
        if (static_cast<int32_t>(items.size()) >= capacity) capacity = GrownCapacity(capacity);
        items.push_back(std::move(item));
        ++version;
    }
    void Clear() {
        items.clear();
        ++version;
    }

    // The item array length to write: the stored capacity, grown if entries were added directly.
    int32_t ArrayLength() const {
        int32_t length = capacity;
        while (static_cast<size_t>(length) < items.size()) length = GrownCapacity(length);
        return length;
    }

  private:
    static int32_t GrownCapacity(int32_t c) { return c == 0 ? 4 : c * 2; }
};

}  // namespace wy

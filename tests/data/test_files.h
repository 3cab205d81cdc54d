#pragma once
// Reading the vectors and small files in the data tests.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "testkit/Harness.h"

namespace wy::test {

inline std::filesystem::path VectorDir() {
    return SourceDir() / "tests/data/vectors";
}

// A tiny stream builder for hand-made hostile input.
struct Stream {
    std::vector<uint8_t> b;
    Stream& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Stream& i32(int32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    // A length-prefixed text (7 bits of length a byte).
    Stream& str(const std::string& s) {
        size_t n = s.size();
        for (; n >= 0x80; n >>= 7) u8(static_cast<uint8_t>(n | 0x80));
        u8(static_cast<uint8_t>(n));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Stream& header(int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
};

// A valid save whose wheel list has `items` slots, each an item whose four texts all refer to
// one text of `textBytes` bytes; with `oneItem` every slot refers to the same item instead. A
// few kilobytes of file stand for items * 4 * textBytes bytes of texts in the graph.
inline std::vector<uint8_t> SharedTextSave(int items, size_t textBytes, bool oneItem = false) {
    const std::string base = "Base, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    const std::string list = "System.Collections.Generic.List`1[[ItemData, " + base + "]]";
    const char* members[] = {"name", "id", "idThumb", "description"};
    Stream s;
    s.header(1);
    s.u8(12).i32(2).str("Game, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    s.u8(12).i32(3).str(base);
    // The root lists only its wheel list; the other members keep their defaults.
    s.u8(5).i32(1).str("GameData").i32(1).str("wheelDatas").u8(3).str(list).i32(2).u8(9).i32(4);
    s.u8(4).i32(4).str(list).i32(3).str("_items").str("_size").str("_version");
    s.u8(4).u8(0).u8(0).str("ItemData[]").i32(3).u8(8).u8(8);
    s.u8(9).i32(5).i32(items).i32(0);
    s.u8(7).i32(5).u8(0).i32(1).i32(items).u8(4).str("ItemData").i32(3);
    const int first = 100;
    s.u8(5).i32(first).str("ItemData").i32(4);
    for (const char* m : members) s.str(m);
    s.u8(1).u8(1).u8(1).u8(1).i32(3);
    s.u8(6).i32(7).str(std::string(textBytes, 'x'));
    for (int m = 1; m < 4; ++m) s.u8(9).i32(7);
    for (int k = 1; k < items; ++k) {
        if (oneItem) {
            s.u8(9).i32(first);
        } else {
            s.u8(1).i32(first + k).i32(first);
            for (int m = 0; m < 4; ++m) s.u8(9).i32(7);
        }
    }
    s.u8(11);
    return s.b;
}

// A save of `items` wheels whose texts repeat near and far, back to back within an item, empty,
// missing, and longer than a one-byte length; some slots hold an item seen before or nothing,
// and the other lists hold the first wheels again.
inline GameData RepeatingTextsSave(int items) {
    GameData d;
    std::vector<std::shared_ptr<ItemData>> made;
    for (int i = 0; i < items; ++i) {
        if (i % 13 == 5) {
            d.wheelDatas->Add(i % 2 ? made[static_cast<size_t>(i / 3)] : nullptr);
            continue;
        }
        auto item = std::make_shared<ItemData>();
        const std::string k = std::to_string(i);
        item->name = "Wheel " + std::to_string(i % 997);
        item->id = i % 7 == 0 ? item->name : "wheel_" + k;
        if (i % 5) item->idThumb = i % 5 == 1 ? std::string() : "thumb_" + std::to_string(i / 2);
        if (i % 3)
            item->description = std::string(static_cast<size_t>(100 + i % 300), 'a' + i % 26);
        item->index = item->count = i;
        made.push_back(item);
        d.wheelDatas->Add(item);
    }
    for (size_t i = 0; i < made.size() && i < 50; ++i) {
        d.paintDatas->Add(made[i]);
        d.characterDatas->Add(i % 2 ? made[i] : nullptr);
    }
    d.paintDatas->capacity = 700;  // a long null run after the items
    return d;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Text without its trailing line end.
inline std::string ReadText(const std::filesystem::path& p) {
    auto b = ReadBytes(p);
    std::string s(b.begin(), b.end());
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

}  // namespace wy::test

// The save graph against files written by the standard formatter, and against broken and
// hostile streams.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/SaveGraph.h"
#include "test_files.h"

namespace wy {
namespace {

using Bytes = std::vector<uint8_t>;
using test::ReadBytes;
using test::ReadText;
using test::Stream;
using test::VectorDir;

// Replaces every occurrence of a same-length text in a stream.
Bytes Patch(Bytes b, const std::string& from, const std::string& to) {
    EXPECT_EQ(from.size(), to.size());
    std::string s(b.begin(), b.end());
    size_t at = 0;
    bool found = false;
    while ((at = s.find(from, at)) != std::string::npos) {
        s.replace(at, from.size(), to);
        at += to.size();
        found = true;
    }
    EXPECT_TRUE(found) << from;
    return Bytes(s.begin(), s.end());
}

class Vectors : public ::testing::TestWithParam<const char*> {};

TEST_P(Vectors, LoadsToItsListedValues) {
    const std::string name = GetParam();
    const Bytes file = ReadBytes(VectorDir() / (name + ".gd"));
    const std::string expected = ReadText(VectorDir() / (name + ".json"));
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(SaveGraph::DumpJson(file), expected);
}

TEST_P(Vectors, RecordsWriteBackTheSameBytes) {
    const std::string name = GetParam();
    const Bytes file = ReadBytes(VectorDir() / (name + ".gd"));
    auto data = SaveGraph::Read(file);
    ASSERT_TRUE(data);
    const Bytes again = SaveGraph::Write(*data);
    // Values survive the typed records...
    EXPECT_EQ(SaveGraph::DumpJson(again), ReadText(VectorDir() / (name + ".json")));
    // ...and so do the layout choices: ids, shared texts, list capacities, null runs.
    EXPECT_TRUE(again == file) << name << ": " << again.size() << " vs " << file.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Standard, Vectors, ::testing::Values("default", "played", "catalogues"));

TEST(SaveGraph, FreshTemplateIsByteForByteTheStandardOne) {
    EXPECT_TRUE(SaveGraph::Write(GameData()) == ReadBytes(VectorDir() / "default.gd"));
}

TEST(SaveGraph, SharedObjectsStayShared) {
    GameData data;
    auto vehicle = std::make_shared<VehicleData>();
    auto stat = std::make_shared<UpgradeItem>();
    stat->id = "top_speed";
    vehicle->upgrade().Add(stat);
    vehicle->_current = stat;  // the selected stat is one of the list's items
    data.vehicleDatas->Add(vehicle);
    data.wheelDatas->Add(vehicle);      // an item list may hold any item kind
    data.paintDatas = data.wheelDatas;  // and a list may be kept in two places
    auto loaded = SaveGraph::Read(SaveGraph::Write(data));
    auto& v = *loaded->vehicleDatas->items.at(0);
    EXPECT_EQ(v._current, v._upgradeList->items.at(0));
    EXPECT_EQ(loaded->wheelDatas->items.at(0), loaded->vehicleDatas->items.at(0));
    EXPECT_EQ(loaded->paintDatas, loaded->wheelDatas);
    EXPECT_EQ(v._current->id, "top_speed");
}

TEST(SaveGraph, ListBookkeepingAndNullEntriesRoundTrip) {
    GameData data;
    for (int i = 0; i < 300; ++i) {
        auto item = std::make_shared<ItemData>();
        item->id = fmt::format("w{}", i % 7);  // repeated texts are written once
        data.wheelDatas->Add(i % 3 == 0 ? nullptr : item);
    }
    data.paintDatas->capacity = 600;  // a long null run
    data.paintDatas->items.push_back(std::make_shared<ItemData>());
    data.stageDatas = nullptr;
    auto loaded = SaveGraph::Read(SaveGraph::Write(data));
    ASSERT_EQ(loaded->wheelDatas->size(), 300u);
    EXPECT_EQ(loaded->wheelDatas->capacity, 512);
    EXPECT_EQ(loaded->wheelDatas->version, 300);
    EXPECT_EQ(loaded->wheelDatas->items[0], nullptr);
    EXPECT_EQ(loaded->wheelDatas->items[299]->id, "w5");
    EXPECT_EQ(loaded->paintDatas->capacity, 600);
    EXPECT_EQ(loaded->stageDatas, nullptr);
}

// Records as the reader makes those of a long list: constructed without their memory being
// cleared first, here over memory full of garbage.
template <class T>
std::shared_ptr<T> OverGarbage() {
    void* raw = ::operator new(sizeof(T));
    std::memset(raw, 0xA5, sizeof(T));
    return std::shared_ptr<T>(::new (raw) T, [](T* p) {
        p->~T();
        ::operator delete(p);
    });
}

// A long list's records come from one block and are not cleared before they are constructed:
// every kind a list holds writes as a cleared one does (each saved member has an initialiser),
// reads back as written whether it takes the block or, once the block is full, the heap, stays
// shared with a short list, and outlives the rest of the graph when kept alone.
TEST(SaveGraph, LongListsReadAsShortOnes) {
    const auto each = [](auto make) {
        GameData data;
        data.wheelDatas->Add(make.template operator()<ItemData>());
        auto stage = make.template operator()<StageData>();
        stage->saveLevels->Add(make.template operator()<StageLevelData>());
        data.stageDatas->Add(stage);
        auto vehicle = make.template operator()<VehicleData>();
        vehicle->_current = make.template operator()<UpgradeItem>();
        vehicle->upgrade().Add(vehicle->_current);
        vehicle->specialList().Add(make.template operator()<SpecialItem>());
        data.vehicleDatas->Add(vehicle);
        return SaveGraph::Write(data);
    };
    EXPECT_TRUE(each([]<class T>() { return OverGarbage<T>(); }) ==
                each([]<class T>() { return std::make_shared<T>(); }));

    GameData data;
    const int items = 3000;
    for (int i = 0; i < items; ++i) {
        // Larger kinds than the list's own fill its block before its end.
        std::shared_ptr<ItemData> item;
        if (i % 3 == 1) {
            auto vehicle = std::make_shared<VehicleData>();
            vehicle->star = i;
            auto stat = std::make_shared<UpgradeItem>();
            stat->id = fmt::format("stat_{}", i);
            vehicle->upgrade().Add(stat);
            vehicle->_current = stat;
            item = vehicle;
        } else if (i % 3 == 2) {
            auto stage = std::make_shared<StageData>();
            stage->saveLevels->Add(std::make_shared<StageLevelData>());
            item = stage;
        } else {
            item = std::make_shared<ItemData>();
        }
        item->id = fmt::format("wheel_{}", i);
        item->description = fmt::format("A wheel for the long roads, number {}", i);
        item->index = i;
        data.wheelDatas->Add(item);
    }
    data.paintDatas->Add(data.wheelDatas->items[7]);
    const Bytes file = SaveGraph::Write(data);
    auto loaded = SaveGraph::Read(file);
    EXPECT_TRUE(SaveGraph::Write(*loaded) == file);
    EXPECT_EQ(loaded->paintDatas->items.at(0), loaded->wheelDatas->items.at(7));
    // One from the block, one from the heap.
    for (const int i : {1, 2998}) {
        auto copy = SaveGraph::Read(file);
        auto kept = std::dynamic_pointer_cast<VehicleData>(copy->wheelDatas->items.at(i));
        copy.reset();
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->star, i);
        EXPECT_EQ(kept->description, fmt::format("A wheel for the long roads, number {}", i));
        EXPECT_EQ(kept->_current->id, fmt::format("stat_{}", i));
    }
}

// Equal texts are one string object however far apart they are written, in a save large
// enough that the writer's text table is far from the caches.
TEST(SaveGraph, EqualTextsOfALargeSaveAreWrittenOnce) {
    GameData data;
    const int items = 20000;
    for (int i = 0; i < items; ++i) {
        auto item = std::make_shared<ItemData>();
        item->id = fmt::format("wheel_{}", i);
        item->name = fmt::format("Wheel {}", i % 1000);                        // each 20 times
        item->description = fmt::format("A wheel, kind {}", (i * 7919) % 61);  // out of order
        data.wheelDatas->Add(item);
    }
    const auto texts = [](const Bytes& file) {
        const auto doc = nrbf::Read(file, nrbf::Limits{.maxBytes = 64u << 20});
        std::map<std::string, int> strings;
        for (const auto& o : doc.objects)
            if (o.kind == nrbf::Object::Kind::String) ++strings[std::string(doc.Text(o))];
        return strings;
    };
    const Bytes file = SaveGraph::Write(data);
    const auto strings = texts(file);
    // The profile's and the configuration's own texts, and ours.
    EXPECT_EQ(strings.size(), texts(SaveGraph::Write(GameData())).size() + items + 1000 + 61);
    for (const auto& [text, count] : strings) EXPECT_EQ(count, 1) << text;
    auto loaded = SaveGraph::Read(file, nrbf::Limits{.maxBytes = 64u << 20});
    EXPECT_EQ(loaded->wheelDatas->items[12345]->name, "Wheel 345");
    EXPECT_EQ(loaded->wheelDatas->items[12345]->description,
              data.wheelDatas->items[12345]->description);
}

// The writer's layout, pinned: digests of what it wrote for these saves before its tables were
// last redone (the standard formatter writes the smaller ones back unchanged, see the interop
// test). Among them the benchmark's large save, whose texts all differ.
TEST(SaveGraph, LargeSavesAreWrittenAsBefore) {
    const auto fnv = [](const Bytes& b) {
        uint64_t h = 0xcbf29ce484222325ull;
        for (uint8_t c : b) h = (h ^ c) * 0x100000001b3ull;
        return h;
    };
    GameData distinct;
    for (int i = 0; i < 100000; ++i) {
        auto item = std::make_shared<ItemData>();
        const std::string k = std::to_string(i);
        item->id = "wheel_" + k;
        item->name = "Wheel " + k;
        item->description = "A wheel for the long roads, number " + k;
        item->index = item->count = i;
        item->_timeTrial = 638000000000000000LL + i;
        distinct.wheelDatas->Add(item);
    }
    struct Case {
        const char* what;
        Bytes bytes;
        size_t size;
        uint64_t digest;
    };
    const Case cases[] = {
        {"distinct texts", SaveGraph::Write(distinct), 16571276, 0xf4c81520d41969e2},
        {"repeating texts", SaveGraph::Write(test::RepeatingTextsSave(30000)), 3880936,
         0xf47120c7a94cfbf0},
        {"repeating texts, small", SaveGraph::Write(test::RepeatingTextsSave(300)), 86321,
         0xe5a3b89ed94e9163},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.bytes.size(), c.size) << c.what;
        EXPECT_EQ(fnv(c.bytes), c.digest) << c.what << fmt::format(" 0x{:x}", fnv(c.bytes));
    }
}

TEST(SaveGraph, TruncatedStreamsFailCleanly) {
    const Bytes file = ReadBytes(VectorDir() / "catalogues.gd");
    for (size_t n = 0; n < file.size(); ++n) {
        Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(SaveGraph::Read(cut), SaveFormatError) << n;
    }
}

TEST(SaveGraph, TailAfterMessageEndIsIgnored) {
    // An older, longer file leaves its tail behind the new stream.
    Bytes file = ReadBytes(VectorDir() / "default.gd");
    const Bytes longer = ReadBytes(VectorDir() / "catalogues.gd");
    file.insert(file.end(), longer.begin() + static_cast<std::ptrdiff_t>(file.size()),
                longer.end());
    EXPECT_EQ(SaveGraph::DumpJson(file), ReadText(VectorDir() / "default.json"));
}

struct Foreign {
    const char* what;
    const char* from;
    const char* to;
    const char* message;
};

class ForeignGraphs : public ::testing::TestWithParam<Foreign> {};

TEST_P(ForeignGraphs, AreErrorsNeverObjects) {
    const auto& c = GetParam();
    const Bytes file = Patch(ReadBytes(VectorDir() / "played.gd"), c.from, c.to);
    try {
        SaveGraph::Read(file);
        FAIL() << c.what << " was accepted";
    } catch (const SaveFormatError& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignGraphs,
    ::testing::Values(
        Foreign{"unknown root class", "\x08GameData", "\x08GameDatX", "expected GameData"},
        Foreign{"unknown library", "Game, Version=0.0.0.0", "Game, Version=9.0.0.0",
                "expected GameData"},
        Foreign{"unknown member", "\x0c_rewardLevel", "\x0c_rewardLevez", "no member"},
        Foreign{"member listed twice", "\x16_sugessionOnLoseStreak",
                "\x16"
                "adUseBackupRewardInter",
                "twice"},
        Foreign{"foreign enumeration",
                "\x0c"
                "CurrencyType",
                "\x0c"
                "CurrencyTypf",
                "expected a CurrencyType"},
        Foreign{"foreign list", "List`1[[StageData", "List`1[[StageDatb", "expected a list"},
        Foreign{"wrong element array", "\x09StageData", "\x09StageDatb",
                "not an array of StageData"}),
    [](const auto& info) {
        std::string n = info.param.what;
        for (auto& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

// Record kinds the standard writer does not use for our classes, in an order it would not
// choose: the reader takes them all.
TEST(NrbfReader, TakesEveryRecordKindInAnyOrder) {
    Stream s;
    s.header(1);
    s.u8(12).i32(2).str("Lib, Version=1.0.0.0");
    // An untyped system class whose members are self-describing records; the first refers
    // forward to objects defined further down.
    s.u8(2)
        .i32(1)
        .str("Bag")
        .i32(6)
        .str("later")
        .str("number")
        .str("nothing")
        .str("ints")
        .str("texts")
        .str("grid");
    s.u8(9).i32(20);                                    // later: a forward reference
    s.u8(8).u8(9).i32(7).i32(0);                        // number: an Int64 7
    s.u8(10);                                           // nothing
    s.u8(15).i32(3).i32(3).u8(8).i32(1).i32(2).i32(3);  // ints: int[] {1, 2, 3}
    s.u8(17).i32(4).i32(4).u8(6).i32(5).str("x").u8(13).u8(2).u8(9).i32(5);  // texts
    // grid: a 2x2 rectangular object array with a null run
    s.u8(7).i32(6).u8(2).i32(2).i32(2).i32(2).u8(2).u8(14).i32(3).u8(8).u8(1).u8(1);
    // A typed class from the library, defined after the reference to it; then one more object
    // of the same class by id.
    s.u8(5).i32(20).str("Point").i32(2).str("x").str("y").u8(0).u8(0).u8(11).u8(11).i32(2);
    s.i32(0x3f800000).i32(0x40000000);
    s.u8(1).i32(21).i32(20).i32(0x40400000).i32(0x40800000);
    s.u8(11);
    s.b.push_back(0xee);  // a tail after the end is not read
    const auto doc = nrbf::Read(s.b);
    const auto* root = doc.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(doc.ClassOf(*root).name, "Bag");
    const auto v = doc.ValuesOf(*root);
    const auto* later = doc.Resolve(v[0]);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(doc.ClassOf(*later).name, "Point");
    EXPECT_EQ(*doc.LibraryName(doc.ClassOf(*later).libraryId), "Lib, Version=1.0.0.0");
    EXPECT_FLOAT_EQ(doc.ValuesOf(*later)[1].AsSingle(), 2);
    EXPECT_FLOAT_EQ(doc.ValuesOf(*doc.Find(21))[0].AsSingle(), 3);
    EXPECT_EQ(v[1].AsInt64(), 7);
    EXPECT_TRUE(v[2].IsNull());
    const auto ints = doc.ValuesOf(*doc.Resolve(v[3]));
    ASSERT_EQ(ints.size(), 3u);
    EXPECT_EQ(ints[2].AsInt32(), 3);
    const auto texts = doc.ValuesOf(*doc.Resolve(v[4]));
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(doc.Text(*doc.Resolve(texts[0])), "x");
    EXPECT_TRUE(texts[1].IsNull() && texts[2].IsNull());
    EXPECT_EQ(doc.Text(*doc.Resolve(texts[3])), "x");  // the same string, by reference
    const auto grid = doc.ValuesOf(*doc.Resolve(v[5]));
    ASSERT_EQ(grid.size(), 4u);
    EXPECT_TRUE(grid[2].IsNull());
    EXPECT_TRUE(grid[3].AsBool());
    EXPECT_EQ(doc.endOffset, s.b.size() - 1);
    // Not a saved graph, so binding refuses it.
    EXPECT_THROW(SaveGraph::Read(s.b), SaveFormatError);
}

// Enumerations of equal value may share where their value is kept: each still reads its own,
// and each still counts against the limit on values, as if none were shared.
TEST(NrbfReader, EnumerationsReadTheirOwnValuesAndCountEach) {
    const int n = 50;
    Stream s;
    s.header(1).u8(12).i32(2).str("Lib");
    s.u8(16).i32(1).i32(n);  // an object array of n enumerations
    s.u8(5).i32(-2).str("E").i32(1).str("value__").u8(0).u8(8).i32(2).i32(7);
    for (int i = 1; i < n; ++i) s.u8(1).i32(-2 - i).i32(-2).i32(i % 3 == 0 ? 7 : i % 3);
    s.u8(11);
    const auto doc = nrbf::Read(s.b);
    const auto elements = doc.ValuesOf(*doc.Root());
    ASSERT_EQ(elements.size(), static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const auto* e = doc.Resolve(elements[static_cast<size_t>(i)]);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->id, -2 - i);
        EXPECT_EQ(doc.ValuesOf(*e)[0].AsInt32(), i % 3 == 0 ? 7 : i % 3) << i;
    }
    // The array's elements and the enumerations' values: 2n in all.
    EXPECT_NO_THROW(nrbf::Read(s.b, nrbf::Limits{.maxTotalValues = 2 * n}));
    try {
        nrbf::Read(s.b, nrbf::Limits{.maxTotalValues = 2 * n - 1});
        ADD_FAILURE() << "the last value was not counted";
    } catch (const nrbf::FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("too many values"), std::string::npos) << e.what();
    }
}

// Ids the standard writer hands out are small and in order; any others, far apart, negative or
// defined before the ids between them, are found as well, and defined only once.
TEST(NrbfReader, FindsObjectsByAnyIdAndEachIdOnce) {
    // Among them ids of both signs with the same magnitude, before and after the table covers
    // them.
    const int32_t ids[] = {200, 1, 0x7fffffff, -5, INT32_MIN, 3, 70, -1, -200, -3};
    Stream s;
    s.header(1);
    const auto text = [](int32_t id) { return std::string("t").append(std::to_string(id)); };
    for (int32_t id : ids) s.u8(6).i32(id).str(text(id));
    for (int32_t id = 4; id < 60; ++id) s.u8(6).i32(id).str(text(id));
    s.u8(6).i32(250).str("t250");
    Stream twice = s;  // ids stored in the map before the table grew past them, then again
    s.u8(11);
    const auto doc = nrbf::Read(s.b);
    for (int32_t id : ids) {
        ASSERT_NE(doc.Find(id), nullptr) << id;
        EXPECT_EQ(doc.Text(*doc.Find(id)), "t" + std::to_string(id));
    }
    EXPECT_EQ(doc.Text(*doc.Find(59)), "t59");
    EXPECT_EQ(doc.Text(*doc.Find(250)), "t250");
    for (int32_t missing : {2, 60, 199, -4, 0x7ffffffe, -70, -59, -250, -0x7fffffff})
        EXPECT_EQ(doc.Find(missing), nullptr);
    for (int32_t id : {200, 0x7fffffff, INT32_MIN, 3, -5, 250, -200, -3, 5, -1, 1}) {
        Stream again = twice;
        again.u8(6).i32(id).str("again").u8(11);
        EXPECT_THROW(nrbf::Read(again.b), nrbf::FormatError) << id;
    }
}

TEST(SaveGraph, HostileStreamsFailFastWithAClearError) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    Stream nested;
    nested.header();
    for (int i = 0; i < 200; ++i)
        nested.u8(16).i32(i + 1).i32(1);  // object arrays, one inside the next
    Stream huge;
    huge.header().u8(16).i32(1).i32(0x7fffffff);
    Stream nullRun;
    nullRun.header().u8(16).i32(1).i32(2).u8(13).u8(5);
    Stream dangling;
    dangling.header().u8(16).i32(1).i32(1).u8(9).i32(77).u8(11);
    Stream twice;
    twice.header().u8(6).i32(1).str("a").u8(6).i32(1).str("b").u8(11);
    Stream badUtf8;
    badUtf8.header().u8(6).i32(1).u8(2).u8(0xC3).u8(0x28).u8(11);
    Stream longString;
    longString.header().u8(6).i32(1).u8(0xff).u8(0xff).u8(0xff).u8(0xff).u8(0x07);
    Stream stringRoot;
    stringRoot.header().u8(6).i32(1).str("x").u8(11);
    Stream noRoot;
    noRoot.header(5).u8(6).i32(1).str("x").u8(11);
    Stream version;
    version.u8(0).i32(1).i32(-1).i32(2).i32(0);
    Stream methodCall;
    methodCall.header().u8(21);
    const Case cases[] = {
        {"deep nesting", nested.b, "nested too deeply"},
        {"huge array", huge.b, "array too long"},
        {"null run past the end", nullRun.b, "null run past the end"},
        {"dangling reference", dangling.b, "undefined object 77"},
        {"id defined twice", twice.b, "defined twice"},
        {"invalid text", badUtf8.b, "not valid UTF-8"},
        {"huge string", longString.b, "exceeds the limit"},
        {"root of another type", stringRoot.b, "expected an object of class GameData"},
        {"missing root", noRoot.b, "root object 5 not defined"},
        {"unknown version", version.b, "unsupported format version"},
        {"foreign record kind", methodCall.b, "record type 21"},
        {"empty file", Bytes{}, "unexpected end"},
    };
    for (const auto& c : cases) {
        try {
            SaveGraph::Read(c.bytes);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const SaveFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

// A text shared by many places is copied into each: what a file may build is bounded by its
// size, so a small file cannot ask for gigabytes (before the bound, 400 items of 256 KB texts
// built 400 MB from a 270 KB file).
TEST(SaveGraph, ASmallFileCannotUnfoldIntoAHugeGraph) {
    const size_t text = 256u << 10;
    const auto few = SaveGraph::Read(test::SharedTextSave(3, text));
    ASSERT_EQ(few->wheelDatas->size(), 3u);
    EXPECT_EQ(few->wheelDatas->items[2]->description->size(), text);
    // Bytes after the end of the stream do not widen the budget.
    auto padded = test::SharedTextSave(20, text);
    padded.resize(3u << 20);
    for (const auto& file : {test::SharedTextSave(400, text), padded}) {
        try {
            SaveGraph::Read(file);
            ADD_FAILURE() << "the copies of the text were built";
        } catch (const SaveFormatError& e) {
            EXPECT_NE(std::string(e.what()).find("the budget for a file of its size"),
                      std::string::npos)
                << e.what();
        }
    }
}

// One item in every slot binds once, but prints once per slot: the printout has the same bound
// (before, 1000 slots printed 256 MB from a 70 KB file).
TEST(SaveGraph, APrintoutCannotUnfoldEither) {
    const auto file = test::SharedTextSave(1000, 64u << 10, true);
    const auto data = SaveGraph::Read(file);
    EXPECT_EQ(data->wheelDatas->items[0], data->wheelDatas->items[999]);
    std::ostringstream out;
    try {
        SaveGraph::DumpJson(file, out);
        ADD_FAILURE() << "printed " << out.str().size() << " bytes";
    } catch (const SaveFormatError& e) {
        EXPECT_NE(std::string(e.what()).find("the printout grows past"), std::string::npos)
            << e.what();
    }
    EXPECT_LE(out.str().size(), nrbf::Limits().BuildBudget(file.size()));
}

// Texts are printed as JSON strings that read back to the same text.
TEST(SaveGraph, PrintedTextsReadBackUnchanged) {
    GameData data;
    const std::string name = "quote\" back\\slash\n\t\b\f\r \x01\x1f caf\xc3\xa9 \xe2\x82\xac";
    data.userData->name = name;
    const auto json = nlohmann::json::parse(SaveGraph::DumpJson(SaveGraph::Write(data)));
    EXPECT_EQ(json["userData"]["name"], name);
}

TEST(SaveGraph, TotalSizeLimitHolds) {
    nrbf::Limits limits;
    limits.maxBytes = 1000;
    EXPECT_THROW(SaveGraph::Read(ReadBytes(VectorDir() / "default.gd"), limits), SaveFormatError);
}

}  // namespace
}  // namespace wy

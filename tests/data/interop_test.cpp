// Our files against the standard binary formatter itself: C# classes declared as the save file
// lays them out, compiled with Mono, load what we write and write what we load.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "data/SaveGraph.h"
#include "test_files.h"

namespace wy {
namespace {

using Bytes = std::vector<uint8_t>;

// The shell's own lookup decides: command -v exits with 0 only when it finds the program, and its
// output is thrown away so that nothing reaches the test log.
bool Have(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

class Interop : public ::testing::Test {
  protected:
    // Builds in dependency order, since Game.dll refers to Base.dll and Interop.exe to both; &&
    // stops at the first failure, and the parentheses send the output of all three compilers to
    // one build.log, which the assertion prints. Without Mono the test is skipped before anything
    // is compiled.
    void SetUp() override {
        if (!Have("mcs") || !Have("mono")) GTEST_SKIP() << "Mono is not installed";
        const auto src = test::SourceDir() / "tests/data/interop";
        const std::string d = dir.str();
        const std::string build =
            "cd " + d + " && (mcs -nowarn:414 -target:library -out:Base.dll " +
            (src / "Base.cs").string() +
            " && mcs -nowarn:414 -target:library -r:Base.dll -out:Game.dll " +
            (src / "Game.cs").string() + " && mcs -r:Base.dll -r:Game.dll -out:Interop.exe " +
            (src / "Interop.cs").string() + ") >build.log 2>&1";
        ASSERT_EQ(std::system(build.c_str()), 0) << test::ReadText(dir.path() / "build.log");
    }

    // Runs the standard formatter; returns its error text, empty on success.
    std::string Mono(const std::string& args) {
        // Runs inside the temporary directory, so args can name files without a path. Each run
        // truncates mono.err, so an error text from an earlier run is not reported again.
        const std::string cmd = "cd " + dir.str() + " && mono Interop.exe " + args + " 2>mono.err";
        if (std::system(cmd.c_str()) == 0) return {};
        const std::string err = test::ReadText(dir.path() / "mono.err");
        // A failure that printed nothing must still give a non-empty text, because callers take an
        // empty one as success.
        return err.empty() ? "failed" : err;
    }

    std::string Path(const char* name) { return (dir.path() / name).string(); }

    // GoogleTest makes a new fixture object for each test, so each one gets its own directory and
    // compiles the assemblies again.
    test::TempDir dir;
};

// A graph that touches every saved class, null entries, shared objects and non-ASCII text.
GameData RichGraph() {
    GameData d;
    d.gameConfig->adBannerOpenUnitId = "banner/\xc3\xa9t\xc3\xa9";
    // Set in the field itself, as the getter would turn a negative value into 0 and the file would
    // no longer carry it.
    d.gameConfig->_adShowFromLevel = -4;
    d.gameConfig->_reviceType = CurrencyType::Hard;
    d.userData->_abTesting = "A";
    // 2^40 does not fit in 32 bits, so a member cut to an int would show up as a difference.
    d.userData->_totalPlay = 1LL << 40;
    d.userData->_advertising_id = "ad-id";
    d.userData->levelData->_process = 12.5f;
    for (int s = 0; s < 3; ++s) {
        auto stage = std::make_shared<StageData>();
        stage->id = "stage_" + std::to_string(s);
        for (int l = 0; l < 5; ++l) {
            auto level = std::make_shared<StageLevelData>();
            // Numbered on across the stages: stage 0 holds level_0 to level_4, stage 2 starts at
            // level_10.
            level->id = "level_" + std::to_string(s * 5 + l);
            level->_currentRank = l;
            level->_timeTrial = 638000000000000000LL + l;
            stage->saveLevels->Add(level);
        }
        d.stageDatas->Add(stage);
    }
    // Drops the whole list, not just its entries, so a null list member is written for the third
    // stage.
    d.stageDatas->items[2]->saveLevels = nullptr;
    auto car = std::make_shared<VehicleData>();
    car->id = "pickup";
    car->unlock = CurrencyType::VIP;
    for (const char* stat : {"top_speed", "acceleration", "handling", "nitro"}) {
        auto item = std::make_shared<UpgradeItem>();
        item->id = stat;
        item->name = stat;
        car->upgrade().Add(item);
    }
    // The same object as the second list item, not an equal copy, so the file has to refer to one
    // object from two places.
    car->_current = car->upgrade()[1];
    auto wheel = std::make_shared<SpecialItem>();
    wheel->id = "wheel";
    car->specialList().Add(wheel);
    car->specialList().Add(nullptr);
    d.vehicleDatas->Add(car);
    for (int i = 0; i < 270; ++i) {
        auto item = std::make_shared<ItemData>();
        item->id = "wheel_" + std::to_string(i % 9);
        // Leaves null entries at 3, 43, 83 and so on up to 243, seven among the 270 slots, while
        // the other ids repeat every nine items.
        d.wheelDatas->Add(i % 40 == 3 ? nullptr : item);
    }
    // The car is already in vehicleDatas and the stage below is already in stageDatas, so both are
    // shared between lists and sit among items of another kind.
    d.paintDatas->Add(car);
    d.characterDatas->Add(d.stageDatas->items[0]);
    return d;
}

TEST_F(Interop, StandardFormatterLoadsOurFilesAndWritesThemBackUnchanged) {
    std::vector<std::pair<std::string, Bytes>> files{
        {"rich", SaveGraph::Write(RichGraph())},
        {"template", SaveGraph::Write(GameData())},
        {"repeating texts", SaveGraph::Write(test::RepeatingTextsSave(3000))}};
    // These saves go through our reader first, so what is checked is our own rewriting of them,
    // not the stored files.
    for (const char* v : {"played", "catalogues"}) {
        auto data = SaveGraph::Read(test::ReadBytes(test::VectorDir() / (std::string(v) + ".gd")));
        files.emplace_back(v, SaveGraph::Write(*data));
    }
    for (const auto& [name, bytes] : files) {
        test::WriteBytes(Path("ours.gd"), bytes);
        // Stops the whole test on a failed copy, as theirs.gd could still be the previous case's
        // output; a mere difference in bytes lets the other cases run.
        ASSERT_EQ(Mono("copy ours.gd theirs.gd"), "") << name;
        EXPECT_TRUE(test::ReadBytes(Path("theirs.gd")) == bytes) << name;
    }
}

TEST_F(Interop, WeLoadWhatTheStandardFormatterWrites) {
    ASSERT_EQ(Mono("make theirs.gd"), "");
    const Bytes theirs = test::ReadBytes(Path("theirs.gd"));
    auto d = SaveGraph::Read(theirs);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->gameConfig->adInterOpenUnitId, "unit/\xc3\xa9t\xc3\xa9");
    // Read from the field, because calling the getter here would replace the -4 before the graph
    // is written again below.
    EXPECT_EQ(d->gameConfig->_adShowFromLevel, -4);
    EXPECT_FLOAT_EQ(d->gameConfig->timePlayToShowAd(), 45.5f);
    EXPECT_EQ(d->gameConfig->FTUE_Level(), "level_7");
    EXPECT_TRUE(d->gameConfig->adUseBackup);
    const UserData& u = *d->userData;
    EXPECT_EQ(u.name, "YOU");
    EXPECT_EQ(u.countryCode, "vn");
    EXPECT_TRUE(u._isNew);
    EXPECT_EQ(u._totalSoftCurrency, -250);
    EXPECT_EQ(u._versionInstall, 42);
    EXPECT_EQ(u._session, 9);
    EXPECT_EQ(u._totalPlay, 1LL << 40);
    EXPECT_EQ(u._adRewarded, 3);
    EXPECT_EQ(u._abTesting, "C");
    EXPECT_EQ(u._user_id, "device-0001");
    // The text is absent, which is kept apart from a text that is present but empty.
    EXPECT_FALSE(u._advertising_id.has_value());
    EXPECT_FLOAT_EQ(u._levelPoint, 0.3f);
    EXPECT_EQ(u._winStreak, 3);
    EXPECT_EQ(u.levelData->level(), 4);
    EXPECT_FLOAT_EQ(u.levelData->process(), 250.5f);
    ASSERT_EQ(d->stageDatas->size(), 2u);
    const auto& level = *d->stageDatas->items[1]->saveLevels->items.at(4);
    EXPECT_EQ(level.id, "level_10");
    EXPECT_EQ(level._currentRank, 1);
    EXPECT_FLOAT_EQ(level.bestRecord, 5);
    EXPECT_EQ(level.isOwnerBy, CurrencyType::Ad);
    ASSERT_EQ(d->vehicleDatas->size(), 2u);
    auto& car = *d->vehicleDatas->items[0];
    EXPECT_EQ(car.star, 4);
    EXPECT_EQ(car.unlock, CurrencyType::VIP);
    // Compares pointers: the selected stat must be the very object in the list, so that upgrading
    // one upgrades the other.
    EXPECT_EQ(car._current, car.upgrade().items.at(2));
    EXPECT_EQ(car._current->currentLevel(), 1);
    EXPECT_EQ(car.specialList()[0]->prefabName, "wheel_07");
    EXPECT_FALSE(car.specialList()[1]->prefabName.has_value());
    EXPECT_EQ(d->vehicleDatas->items[1]->_upgradeList, nullptr);
    ASSERT_EQ(d->wheelDatas->size(), 300u);
    // Capacity is saved apart from the count: 300 entries added one by one to a list that doubles
    // from 4 outgrow 256 and end at 512.
    EXPECT_EQ(d->wheelDatas->capacity, 512);
    EXPECT_EQ(d->wheelDatas->items[7], nullptr);
    EXPECT_EQ(d->wheelDatas->items[299]->id, "wheel_19");
    EXPECT_EQ(d->wheelDatas->items[299]->count, 299);
    EXPECT_EQ(d->wheelDatas->items[299]->_timeTrial, 638000000000000299LL);
    EXPECT_EQ(d->paintDatas->items.at(0), d->vehicleDatas->items[0]);

    // Written again by us, it still loads there, with the same values.
    test::WriteBytes(Path("ours.gd"), SaveGraph::Write(*d));
    ASSERT_EQ(Mono("copy ours.gd back.gd"), "");
    // Compares printed values, not bytes as the test above does. Write saves the fields as they
    // stand, so a getter called before it that changed one would make the two printouts differ.
    EXPECT_TRUE(SaveGraph::DumpJson(test::ReadBytes(Path("back.gd"))) ==
                SaveGraph::DumpJson(theirs));
    EXPECT_EQ(d->gameConfig->adShowFromLevel(), 0);  // repaired on read, after the comparison
}

}  // namespace
}  // namespace wy

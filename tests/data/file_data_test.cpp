// The save file on disk: missing, foreign and shrinking files, and saves cut short by a kill.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "data/FileData.h"
#include "data/SaveGraph.h"
#include "platform/Log.h"
#include "test_files.h"

namespace wy {
namespace {

class SaveFile : public ::testing::Test {
  protected:
    void SetUp() override { FileData::persistentDataPath = dir.path(); }
    void TearDown() override { FileData::persistentDataPath.clear(); }
    std::filesystem::path Path() const { return dir.path() / "slot.gd"; }
    test::TempDir dir;
    LogCapture log;
};

TEST_F(SaveFile, ForeignOrEmptyFilesLoadAsNothing) {
    EXPECT_EQ(FileData::Load("slot"), nullptr);
    EXPECT_TRUE(log.Contains("[LoadData] Error slot NOT found"));
    test::WriteBytes(Path(), {});
    EXPECT_EQ(FileData::Load("slot"), nullptr);
    // A valid stream whose root is a class nothing binds.
    auto bytes = test::ReadBytes(test::VectorDir() / "default.gd");
    std::string s(bytes.begin(), bytes.end());
    s.replace(s.find("\x08GameData"), 9, "\x08GameDatu");
    test::WriteBytes(Path(), std::vector<uint8_t>(s.begin(), s.end()));
    EXPECT_EQ(FileData::Load("slot"), nullptr);
    EXPECT_TRUE(log.ContainsPart("[LoadData] slot: "));
}

TEST_F(SaveFile, ASmallerGraphReplacesALargerOneCompletely) {
    GameData big;
    for (int i = 0; i < 100; ++i) big.wheelDatas->Add(std::make_shared<ItemData>());
    int errors = 0;
    auto onError = [&](const std::exception&) { ++errors; };
    FileData::Save("slot", big, onError);
    FileData::Save("slot", GameData(), onError);
    EXPECT_EQ(errors, 0);
    auto loaded = FileData::Load("slot");
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->wheelDatas->empty());
    EXPECT_EQ(test::ReadBytes(Path()), test::ReadBytes(test::VectorDir() / "default.gd"));
}

// A save of what the file holds already, as this run wrote it, leaves the file alone (a rename
// and two syncs fewer); a file changed meanwhile is written again.
TEST_F(SaveFile, ASaveOfTheSameBytesLeavesTheFileItWroteAlone) {
    auto inode = [&] {
        struct stat st {};
        EXPECT_EQ(::stat(Path().c_str(), &st), 0);
        return st.st_ino;
    };
    auto saved = [&] {
        const auto texts = log.Texts();
        return std::count_if(texts.begin(), texts.end(), [](const std::string& t) {
            return t.rfind("[FileData] Save Done: slot", 0) == 0;
        });
    };
    GameData data;
    FileData::Save("slot", data, nullptr);
    const auto written = inode();
    FileData::Save("slot", data, nullptr);
    EXPECT_EQ(inode(), written) << "the same bytes are not written again";
    EXPECT_EQ(saved(), 2) << "each save is reported as done";

    data.wheelDatas->Add(std::make_shared<ItemData>());
    FileData::Save("slot", data, nullptr);
    EXPECT_NE(inode(), written) << "other bytes are";
    auto loaded = FileData::Load("slot");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->wheelDatas->size(), 1u);

    // Rewritten in place by someone else, with bytes of the same length or cut short: the save
    // puts its own back.
    const auto bytes = test::ReadBytes(Path());
    for (size_t size : {bytes.size(), size_t{10}}) {
        test::WriteBytes(Path(), std::vector<uint8_t>(size, 0));
        FileData::Save("slot", data, nullptr);
        EXPECT_EQ(test::ReadBytes(Path()), bytes) << size;
    }
}

TEST_F(SaveFile, FailedSavesReachTheCallback) {
    FileData::persistentDataPath = dir.path() / "missing" / "folder";
    std::string what;
    FileData::Save("slot", GameData(), [&](const std::exception& e) { what = e.what(); });
    EXPECT_NE(what.find("cannot create"), std::string::npos) << what;
    EXPECT_TRUE(log.ContainsPart("[FileData] Save slot failed: "));
    FileData::Delete("slot");  // nothing there: no error
}

// A link planted at the temporary name the save once used is never written through.
TEST_F(SaveFile, APlantedLinkIsNeverWrittenThrough) {
    test::TempDir elsewhere;
    const auto victim = elsewhere.path() / "victim";
    test::WriteBytes(victim, {'k', 'e', 'e', 'p'});
    std::filesystem::create_symlink(victim, Path().string() + ".tmp");
    FileData::Save("slot", GameData(), nullptr);
    EXPECT_EQ(test::ReadBytes(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(std::filesystem::is_symlink(Path()));
    EXPECT_NE(FileData::Load("slot"), nullptr);
}

// A pipe in place of the save is refused at once, like an unreadable file, and kept aside.
TEST_F(SaveFile, APipeInPlaceOfTheSaveIsRefusedWithoutWaiting) {
    ASSERT_EQ(mkfifo(Path().c_str(), 0644), 0);
    EXPECT_EQ(FileData::Load("slot"), nullptr);
    EXPECT_TRUE(log.ContainsPart("not a regular file"));
    FileData::Save("slot", GameData(), nullptr);
    EXPECT_TRUE(
        log.ContainsPart("[FileData] Unreadable save kept as " + Path().string() + ".unreadable-"));
    EXPECT_NE(FileData::Load("slot"), nullptr);
}

// A name with a folder in it would reach outside the data folder: nothing is written, read or
// deleted there.
TEST_F(SaveFile, ANameThatIsNotAPlainFileNameReachesNothing) {
    const auto outside = dir.path().parent_path() / (dir.path().filename().string() + "-out.gd");
    test::WriteBytes(outside, {'x'});
    const std::string name = "../" + dir.path().filename().string() + "-out";
    std::string what;
    FileData::Save(name, GameData(), [&](const std::exception& e) { what = e.what(); });
    EXPECT_NE(what.find("is not a plain file name"), std::string::npos) << what;
    EXPECT_EQ(FileData::Load(name), nullptr);
    FileData::Delete(name);
    EXPECT_EQ(test::ReadBytes(outside), (std::vector<uint8_t>{'x'}));
    std::filesystem::remove(outside);
}

// A child saves over and over; it is killed at random moments. Whatever the moment, the file
// on disk is one whole graph, the old one or the new.
TEST_F(SaveFile, AKillDuringASaveNeverLeavesABrokenFile) {
    auto graph = [](int n) {
        GameData d;
        d.userData->totalWin = n;
        for (int i = 0; i < n % 40; ++i) {
            auto item = std::make_shared<ItemData>();
            item->id = "item_" + std::to_string(i);
            d.wheelDatas->Add(item);
        }
        return d;
    };
    FileData::Save("slot", graph(0), nullptr);
    std::mt19937 rng(12345);
    int interrupted = 0;  // rounds that ended after the child had saved at least once
    for (int round = 0; round < 40; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Log::SetLevel(LogLevel::Off);
            for (int n = 1;; ++n) FileData::Save("slot", graph(n + round * 1000), nullptr);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        auto loaded = FileData::Load("slot");
        ASSERT_NE(loaded, nullptr) << "round " << round;
        EXPECT_EQ(static_cast<int>(loaded->wheelDatas->size()), loaded->userData->totalWin % 40);
        if (loaded->userData->totalWin / 1000 == round && loaded->userData->totalWin % 1000 > 0)
            ++interrupted;
    }
    EXPECT_GT(interrupted, 10);
}

}  // namespace
}  // namespace wy

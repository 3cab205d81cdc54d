// Files in reach of a player or another program: planted links, pipes, oversized files, names
// already taken, and a directory held by another owner.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <regex>

#include "platform/DirectoryLock.h"
#include "platform/FileIO.h"
#include "test_files.h"
#include "testkit/Harness.h"

namespace wy {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;
using test::TempDir;
using test::WriteFile;

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Links planted where a writer might put its temporary file, or at the target itself, never
// redirect the write (before, the fixed name "<file>.tmp" was opened through a link).
TEST(FileIO, AWriteNeverGoesThroughAPlantedLink) {
    TempDir dir, elsewhere;
    const fs::path victim = WriteFile(elsewhere.path(), "victim", "precious");
    const fs::path target = dir.path() / "slot.gd";
    fs::create_symlink(victim, target.string() + ".tmp");
    WriteFileAtomically(target, std::string_view("first"));
    EXPECT_EQ(ReadAll(target), "first");
    EXPECT_EQ(ReadAll(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(target));

    // A link at the target is replaced by the file, not written through.
    fs::remove(target);
    fs::create_symlink(victim, target);
    WriteFileAtomically(target, std::string_view("second"));
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(ReadAll(target), "second");
    EXPECT_EQ(ReadAll(victim), "precious");
    // Nothing is left beside it but the planted link.
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"slot.gd", "slot.gd.tmp"}));
}

// A full disk (here: a file-size limit) makes the write fail before the target is touched.
TEST(FileIO, AWriteThatCannotFinishLeavesTheOldFile) {
    TempDir dir;
    const fs::path target = WriteFile(dir.path(), "cache.json", "old and whole");
    {
        test::FileSizeLimit full(16);
        EXPECT_THROW(WriteFileAtomically(target, std::string(4096, 'n')), std::system_error);
    }
    EXPECT_EQ(ReadAll(target), "old and whole");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"cache.json"}));
}

TEST(FileIO, ReadsTakeRegularFilesUpToTheirCapAndNeverWait) {
    TempDir dir;
    const fs::path file = WriteFile(dir.path(), "file", "12345");
    const fs::path pipe = dir.path() / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    EXPECT_EQ(ReadFileText(file, 5), "12345");
    EXPECT_EQ(ReadFileBytes(file, 5).size(), 5u);
    EXPECT_THROW(ReadFileText(file, 4), FileTooLarge);
    for (const fs::path& p : {pipe, dir.path(), dir.path() / "missing"}) {
        try {
            ReadFileText(p, 100);
            ADD_FAILURE() << p << " was read";
        } catch (const std::system_error& e) {
            if (p == dir.path() / "missing")
                EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
            else
                EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos)
                    << e.what();
        }
    }
}

// A damaged file keeps its name with a time, never lands on another file, and takes its
// companions with it.
TEST(FileIO, MovingAsideNeverReplacesAFile) {
    TempDir dir, elsewhere;
    const fs::path file = WriteFile(dir.path(), "prefs.db", "damaged");
    WriteFile(dir.path(), "prefs.db-wal", "journal");
    std::string error;
    const auto first = MoveAside(file, {"-wal", "-shm"}, error);
    ASSERT_TRUE(first) << error;
    EXPECT_TRUE(std::regex_match(first->filename().string(),
                                 std::regex(R"(prefs\.db\.unreadable-\d{8}T\d{6}Z)")))
        << *first;
    EXPECT_EQ(ReadAll(*first), "damaged");
    EXPECT_EQ(ReadAll(first->string() + "-wal"), "journal");
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));

    // The same second again, with a link planted at the next name: both stay as they were.
    const fs::path victim = WriteFile(elsewhere.path(), "victim", "precious");
    WriteFile(dir.path(), "prefs.db", "damaged again");
    fs::create_symlink(victim, first->string() + "-2");
    const auto second = MoveAside(file, {"-wal", "-shm"}, error);
    ASSERT_TRUE(second) << error;
    EXPECT_NE(*second, *first);
    EXPECT_EQ(ReadAll(*second), "damaged again");
    EXPECT_EQ(ReadAll(*first), "damaged");
    EXPECT_TRUE(fs::is_symlink(first->string() + "-2"));
    EXPECT_EQ(ReadAll(victim), "precious");

    EXPECT_FALSE(MoveAside(dir.path() / "missing", {}, error));
    EXPECT_FALSE(error.empty());
}

TEST(FileIO, LeftoverTemporariesAreRemovedAndNothingElse) {
    TempDir dir, elsewhere;
    const fs::path victim = WriteFile(elsewhere.path(), "victim", "precious");
    for (const char* name : {"game.gd.tmp-a1B2c3", "remote_config.json.tmp-XyZ789"})
        WriteFile(dir.path(), name, "cut short");
    for (const char* name : {"game.gd", "game.gd.tmp", "game.gd.tmp-abc", ".tmp-abcdef"})
        WriteFile(dir.path(), name, "keep");
    fs::create_symlink(victim, dir.path() / "link.tmp-abcdef");
    RemoveLeftoverTemporaries(dir.path());
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{".tmp-abcdef", "game.gd", "game.gd.tmp",
                                                           "game.gd.tmp-abc", "link.tmp-abcdef"}));
    EXPECT_EQ(ReadAll(victim), "precious");
}

TEST(FileIO, PlainFileNames) {
    for (const char* ok : {"com.wreckyard.game", "a", "A-b_c.9", "..."})
        EXPECT_TRUE(IsPlainFileName(ok)) << ok;
    for (const char* bad :
         {"", ".", "..", "../escaped", "/tmp/abs", "a/b", "a\\b", "a b", "é", "a\nb"})
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
}

// The lock is one holder's at a time, says who holds it, and is free again when the holder goes.
TEST(DirectoryLock, OneHolderAtATime) {
    TempDir dir;
    {
        DirectoryLock first(dir.path());
        ASSERT_EQ(first.state(), DirectoryLock::State::Held) << first.error();
        DirectoryLock second(dir.path());
        EXPECT_EQ(second.state(), DirectoryLock::State::InUse);
        EXPECT_EQ(second.holder(), static_cast<long>(getpid()));
    }
    DirectoryLock again(dir.path());
    EXPECT_EQ(again.state(), DirectoryLock::State::Held);

    // A link planted at the lock's name is not followed.
    TempDir other, elsewhere;
    const fs::path victim = WriteFile(elsewhere.path(), "victim", "precious");
    fs::create_symlink(victim, other.path() / DirectoryLock::kFileName);
    DirectoryLock refused(other.path());
    EXPECT_EQ(refused.state(), DirectoryLock::State::Unavailable);
    EXPECT_FALSE(refused.error().empty());
    EXPECT_EQ(ReadAll(victim), "precious");
}

}  // namespace
}  // namespace wy

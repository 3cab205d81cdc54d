/*
 * Exercises the static preference store against real files in temporary directories. Most tests
 * set values, commit them with Save or Close, then reopen the directory so that reads must come
 * from the file; a second SQLite connection shows what is committed while the store is still open.
 * Other tests hand Open damaged or unusable paths, or drive Tick with made-up clock values. The
 * last one repeatedly kills a separate writer process and checks that its file holds exactly one
 * whole round. The store is shared by the whole process, so each test has to start and end with it
 * closed.
 */
#include "platform/PlayerPrefs.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "platform/Log.h"
#include "test_files.h"
#include "testkit/Harness.h"

// POSIX leaves this declaration to the program; it is passed to posix_spawn so that the child gets
// the parent's environment.
extern char** environ;

namespace wy {
namespace {

namespace fs = std::filesystem;
using test::ReadAll;
using test::TempDir;
using test::WriteFile;

class PlayerPrefsTest : public ::testing::Test {
  protected:
    // Values and the save interval live in static state, so both are reset here; otherwise a test
    // would depend on whichever ran before it.
    void SetUp() override {
        PlayerPrefs::Close();
        PlayerPrefs::SetSaveInterval(2.0);
    }
    // Runs before the fixture's members are destroyed, so the store lets go of its file while
    // `dir` still exists.
    void TearDown() override { PlayerPrefs::Close(); }

    // Files beside the store whose name says they were moved aside.
    std::vector<fs::path> MovedAside() const {
        // A moved store may bring its -wal and -shm companions along; they are skipped so that one
        // moved store counts as one entry.
        std::vector<fs::path> found;
        for (auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().starts_with("prefs.db.unreadable-") &&
                !e.path().string().ends_with("-wal") && !e.path().string().ends_with("-shm"))
                found.push_back(e.path());
        return found;
    }

    TempDir dir;
};

// Rows in the file as another connection sees them (what a crash right now would leave).
int RowsOnDisk(const fs::path& file) {
    sqlite3* db = nullptr;
    // Stays -1 if the file can't be opened or has no `prefs` table, which keeps a failure apart
    // from an empty table.
    int rows = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            rows = sqlite3_column_int(st, 0);
        // The statement has to be finalized before the close, which would otherwise refuse with
        // SQLITE_BUSY. Both calls accept null, so the failure paths need no branches of their own.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

// Picks values that a careless round trip would change: integer limits, a denormal, NaN, an
// infinity, an empty string and raw bytes. ExpectFilled must be kept in step with this list.
void FillStore() {
    PlayerPrefs::SetInt("int.min", INT_MIN);
    PlayerPrefs::SetInt("int.max", INT_MAX);
    PlayerPrefs::SetInt("zero", 0);
    PlayerPrefs::SetFloat("tenth", 0.1f);
    PlayerPrefs::SetFloat("tiny", std::numeric_limits<float>::denorm_min());
    PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    PlayerPrefs::SetFloat("neg.inf", -std::numeric_limits<float>::infinity());
    PlayerPrefs::SetString("empty", "");
    // The explicit length of 6 keeps the bytes after the embedded NUL; built from the bare
    // literal, the string would end after "a".
    PlayerPrefs::SetString("bytes", std::string("a\0b\xff\"'", 6));
    PlayerPrefs::SetString("unicode", "Grüße ✓");
    // A key that would break SQL spliced into a statement.
    PlayerPrefs::SetString("x'); DROP TABLE prefs; --", "still here");
}

// The defaults (7 and "d") differ from every stored value, so a missing key or a wrong type can't
// pass by accident.
void ExpectFilled() {
    EXPECT_EQ(PlayerPrefs::GetInt("int.min", 7), INT_MIN);
    EXPECT_EQ(PlayerPrefs::GetInt("int.max", 7), INT_MAX);
    EXPECT_EQ(PlayerPrefs::GetInt("zero", 7), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat("tenth", 7), 0.1f);
    EXPECT_EQ(PlayerPrefs::GetFloat("tiny", 7), std::numeric_limits<float>::denorm_min());
    // NaN compares unequal even to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan", 7)));
    EXPECT_EQ(PlayerPrefs::GetFloat("neg.inf", 7), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(PlayerPrefs::GetString("empty", "d"), "");
    EXPECT_EQ(PlayerPrefs::GetString("bytes", "d"), std::string("a\0b\xff\"'", 6));
    EXPECT_EQ(PlayerPrefs::GetString("unicode", "d"), "Grüße ✓");
    EXPECT_EQ(PlayerPrefs::GetString("x'); DROP TABLE prefs; --", "d"), "still here");
}

TEST_F(PlayerPrefsTest, ValuesKeepTheirTypeInMemoryAndThroughTheFile) {
    // No store is open yet: SetUp closed it, so these values can only come from memory.
    FillStore();
    ExpectFilled();  // memory only

    ASSERT_TRUE(PlayerPrefs::Open(dir.path()));
    FillStore();
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    EXPECT_FALSE(PlayerPrefs::HasKey("int.max"));  // closing empties the store

    ASSERT_TRUE(PlayerPrefs::Open(dir.path()));
    EXPECT_EQ(PlayerPrefs::StorePath(), dir.path() / "prefs.db");
    ExpectFilled();
}

TEST_F(PlayerPrefsTest, ReadingWithAnotherTypeGivesTheDefault) {
    ASSERT_TRUE(PlayerPrefs::Open(dir.path()));
    PlayerPrefs::SetInt("i", 5);
    PlayerPrefs::SetFloat("f", 2.5f);
    PlayerPrefs::SetString("s", "12");
    // There is no Save before this: the test relies on Close committing the pending changes, as
    // the HasKey("s") check after reopening shows.
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir.path()));

    EXPECT_EQ(PlayerPrefs::GetFloat("i", -1.f), -1.f);
    EXPECT_EQ(PlayerPrefs::GetString("i", "def"), "def");
    EXPECT_EQ(PlayerPrefs::GetInt("f", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("f", "def"), "def");
    EXPECT_EQ(PlayerPrefs::GetInt("s", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("s", -1.f), -1.f);
    EXPECT_EQ(PlayerPrefs::GetInt("missing", 9), 9);
    EXPECT_TRUE(PlayerPrefs::HasKey("s"));
    EXPECT_FALSE(PlayerPrefs::HasKey("missing"));

    // Writing another type replaces the value and its type.
    PlayerPrefs::SetFloat("i", 1.25f);
    EXPECT_EQ(PlayerPrefs::GetInt("i", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("i", -1.f), 1.25f);
}

TEST_F(PlayerPrefsTest, ChangesReachTheFileOnlyOnSave) {
    ASSERT_TRUE(PlayerPrefs::Open(dir.path()));
    const fs::path file = PlayerPrefs::StorePath();
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    EXPECT_EQ(PlayerPrefs::PendingChanges(), 2u);
    // Zero rather than -1 means that Open has already created the table and only the rows are
    // waiting.
    EXPECT_EQ(RowsOnDisk(file), 0);
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::PendingChanges(), 0u);
    EXPECT_EQ(RowsOnDisk(file), 2);

    // A deletion waits for Save like any write: the key is gone from memory at once, while its row
    // stays in the file until the commit.
    PlayerPrefs::DeleteKey("a");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(RowsOnDisk(file), 2);
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(RowsOnDisk(file), 1);

    // DeleteAll then new writes: one save leaves only the new writes.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetString("c", "x");
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(RowsOnDisk(file), 1);
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir.path()));
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_EQ(PlayerPrefs::GetString("c"), "x");
}

// Writing what the store holds already changes nothing to commit (a commit syncs the file);
// any other value, type or float bit pattern is a change.
TEST_F(PlayerPrefsTest, WritingTheStoredValueAgainLeavesNothingToSave) {
    ASSERT_TRUE(PlayerPrefs::Open(dir.path()));
    PlayerPrefs::SetInt("i", 1);
    PlayerPrefs::SetFloat("f", 0.0f);
    PlayerPrefs::SetString("s", "x");
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetInt("i", 1);
    PlayerPrefs::SetFloat("f", 0.0f);
    PlayerPrefs::SetString("s", "x");
    EXPECT_EQ(PlayerPrefs::PendingChanges(), 0u);

    // -0.0f == 0.0f is true, so this counts as a change only if the store compares bits rather
    // than values.
    PlayerPrefs::SetFloat("f", -0.0f);
    // The number is the same as the stored int 1, but the type differs, and that alone makes it a
    // change.
    PlayerPrefs::SetFloat("i", 1.0f);
    PlayerPrefs::SetString("s", "y");
    EXPECT_EQ(PlayerPrefs::PendingChanges(), 3u);
    PlayerPrefs::SetString("s", "x");  // back to the stored text, but a change is waiting
    EXPECT_EQ(PlayerPrefs::PendingChanges(), 3u);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir.path()));
    // Checks the sign bit because an equality test would accept 0.0 in place of -0.0.
    EXPECT_TRUE(std::signbit(PlayerPrefs::GetFloat("f", 1.0f)));
    EXPECT_EQ(PlayerPrefs::GetFloat("i", 0.0f), 1.0f);
    EXPECT_EQ(PlayerPrefs::GetString("s"), "x");
}

TEST_F(PlayerPrefsTest, TickSavesChangesOnceTheyAreOldEnough) {
    ASSERT_TRUE(PlayerPrefs::Open(dir.path()));
    PlayerPrefs::SetSaveInterval(2.0);
    PlayerPrefs::Tick(10.0);  // nothing pending
    PlayerPrefs::SetInt("a", 1);
    // The wait runs from the first Tick that sees a change, not from the write itself. At 12.4 the
    // batch is 1.9 s old and stays; at 12.5 it is 2.0 s old and is saved, together with "b", which
    // did not restart the wait.
    PlayerPrefs::Tick(10.5);  // first seen now
    PlayerPrefs::Tick(12.4);
    EXPECT_EQ(PlayerPrefs::PendingChanges(), 1u);
    PlayerPrefs::SetInt("b", 2);  // joins the batch already waiting
    PlayerPrefs::Tick(12.5);
    EXPECT_EQ(PlayerPrefs::PendingChanges(), 0u);
    EXPECT_EQ(RowsOnDisk(PlayerPrefs::StorePath()), 2);

    // A clock that starts again (a new run of the frame loop) restarts the wait.
    PlayerPrefs::SetInt("c", 3);
    PlayerPrefs::Tick(100.0);
    // The time went back from 100 to 0.5, so the wait counts from 0.5: at 2.0 only 1.5 s have
    // passed, and at 2.5 the full 2.0 s.
    PlayerPrefs::Tick(0.5);
    PlayerPrefs::Tick(2.0);
    EXPECT_EQ(PlayerPrefs::PendingChanges(), 1u);
    PlayerPrefs::Tick(2.5);
    EXPECT_EQ(PlayerPrefs::PendingChanges(), 0u);
}

TEST_F(PlayerPrefsTest, OpenCreatesTheDataDirectory) {
    const fs::path nested = dir.path() / "a" / "b";
    ASSERT_TRUE(PlayerPrefs::Open(nested));
    EXPECT_TRUE(fs::exists(nested / "prefs.db"));
}

TEST_F(PlayerPrefsTest, UnusableDataDirectoryFallsBackToMemory) {
    // A regular file in the place of a parent directory makes creating "sub" fail whatever the
    // user's permissions are.
    const fs::path blocker = WriteFile(dir.path(), "file", "not a folder");
    LogCapture log;
    EXPECT_FALSE(PlayerPrefs::Open(blocker / "sub"));
    EXPECT_FALSE(PlayerPrefs::IsOpen());
    EXPECT_TRUE(log.ContainsPart((blocker / "sub").string()));
    PlayerPrefs::SetInt("a", 4);
    // With no store open, Save still reports success and the values live on in memory.
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 4);
    EXPECT_EQ(ReadAll(blocker), "not a folder");
}

// A file holding `n` keys with long values, so that it spans many pages.
std::string RealStoreBytes(const fs::path& dataDir, int n) {
    EXPECT_TRUE(PlayerPrefs::Open(dataDir));
    // 300 keys of 200 characters come to at least 60,000 bytes, well above the 5 * 4096 = 20,480
    // that the damage test asks for.
    for (int i = 0; i < n; ++i)
        PlayerPrefs::SetString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
    PlayerPrefs::Close();
    return ReadAll(dataDir / "prefs.db");
}

// Returns the bytes of a valid SQLite database that lacks the `prefs` table, so it has to be
// refused for its schema and not for its format. The file is closed before it is read, so the
// bytes are complete.
std::string ForeignDatabaseBytes(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores "
                 "VALUES('x', 1);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::string bytes = ReadAll(file);
    fs::remove(file);
    return bytes;
}

TEST_F(PlayerPrefsTest, DamagedStoreIsMovedAsideAndReplacedByAFreshOne) {
    TempDir scratch;
    std::string damagedPages = RealStoreBytes(scratch.path(), 300);
    ASSERT_GT(damagedPages.size(), 5u * 4096);
    // Scribble over an inner page of the table.
    std::memset(damagedPages.data() + 3 * 4096, 0x5a, 4096);

    // The lengths given to std::string matter where a literal holds a NUL: the 16 bytes of the
    // SQLite header string include its terminating zero.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"not a database",
         std::string("this is just some text, not a store\n") + std::string(4096, '\x01')},
        {"wrong header", std::string("SQLite format 3\0", 16) + std::string(2000, '\xee')},
        {"other schema", ForeignDatabaseBytes(scratch.path() / "other.db")},
        {"damaged pages", damagedPages},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case, so that exactly one moved file can be expected below.
        TempDir data;
        const fs::path file = WriteFile(data.path(), "prefs.db", c.bytes);
        // A leftover journal must move with the file, untouched.
        WriteFile(data.path(), "prefs.db-wal", "leftover journal");

        LogCapture log;
        ASSERT_TRUE(PlayerPrefs::Open(data.path()));
        // Some line at Error level has to name the original path, so that the log tells which
        // store was given up.
        bool named = false;
        for (auto& line : log.Lines())
            named = named || (line.level == LogLevel::Error &&
                              line.text.find(file.string()) != std::string::npos);
        EXPECT_TRUE(named);

        std::vector<fs::path> moved;
        for (auto& e : fs::directory_iterator(data.path())) {
            const std::string name = e.path().filename().string();
            if (name.starts_with("prefs.db.unreadable-") && !name.ends_with("-wal") &&
                !name.ends_with("-shm"))
                moved.push_back(e.path());
        }
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(ReadAll(moved[0]), c.bytes);
        EXPECT_EQ(ReadAll(moved[0].string() + "-wal"), "leftover journal");
        // The fresh store may have a -wal file of its own, so its mere existence is no failure;
        // only the old content left under the old name is. The && also keeps ReadAll away from an
        // absent file.
        EXPECT_FALSE(fs::exists(data.path() / "prefs.db-wal") &&
                     ReadAll(data.path() / "prefs.db-wal") == "leftover journal");
        EXPECT_TRUE(log.ContainsPart(moved[0].string()));

        // The fresh store is empty and works.
        EXPECT_FALSE(PlayerPrefs::HasKey("key1"));
        PlayerPrefs::SetInt("fresh", 1);
        PlayerPrefs::Close();
        ASSERT_TRUE(PlayerPrefs::Open(data.path()));
        EXPECT_EQ(PlayerPrefs::GetInt("fresh"), 1);
        PlayerPrefs::Close();
    }
}

TEST_F(PlayerPrefsTest, EmptyFileIsAFreshStore) {
    // SQLite takes a zero-length file for an empty database, so it must be neither moved aside nor
    // logged.
    WriteFile(dir.path(), "prefs.db", "");
    LogCapture log;
    ASSERT_TRUE(PlayerPrefs::Open(dir.path()));
    EXPECT_TRUE(MovedAside().empty());
    EXPECT_TRUE(log.Lines().empty());
    PlayerPrefs::SetInt("a", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
}

TEST_F(PlayerPrefsTest, ConcurrentUseKeepsEveryValue) {
    ASSERT_TRUE(PlayerPrefs::Open(dir.path()));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // `t` is captured by value because the loop goes on changing it. Each thread writes only
        // its own keys, so it must read back exactly what it set, while saves and ticks from the
        // other threads run in between.
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                const std::string key = fmt::format("t{}.{}", t, i);
                PlayerPrefs::SetInt(key, i);
                EXPECT_EQ(PlayerPrefs::GetInt(key, -1), i);
                if (i % 50 == 0) PlayerPrefs::Save();
                // Each thread passes its own counter as the time, so the store can see the clock
                // jump back and forth between threads.
                if (i % 70 == 0) PlayerPrefs::Tick(i);
            }
        });
    }
    // All threads must be done before Close, or late writes would miss the file that is checked
    // next.
    for (auto& th : threads) th.join();
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir.path()));
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(PlayerPrefs::GetInt(fmt::format("t{}.{}", t, i), -1), i);
}

// The writer child: started with its stdout on a pipe.
struct Child {
    pid_t pid = -1;
    // Read end of the pipe; whoever called StartWriter has to close it.
    int out = -1;
};

// Starts the writer with its stdout on a new pipe and returns its pid and the read end. The caller
// has to kill and reap the process.
Child StartWriter(const fs::path& dataDir, int firstRound) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // argv needs mutable char pointers, so the arguments are held in local strings that outlive
    // the spawn call.
    std::string exe = WY_PREFS_WRITER, data = dataDir.string(), first = std::to_string(firstRound);
    char* argv[] = {exe.data(), data.data(), first.data(), nullptr};
    Child c;
    EXPECT_EQ(posix_spawn(&c.pid, exe.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the write end, or read() would never report end of file
    // after the child dies.
    close(fds[1]);
    c.out = fds[0];
    return c;
}

// Reads the rounds the child printed until `deadline` (or, with `until`, until that round was
// reported); returns the last one.
int ReadRounds(int fd, std::string& buffer, int last,
               std::chrono::steady_clock::time_point deadline, int until = INT_MAX) {
    while (true) {
        // Takes only whole lines: "12\n13\n1" gives 13 and leaves "1" in `buffer` for the next
        // read, or for the next call with the same buffer.
        for (size_t nl; (nl = buffer.find('\n')) != std::string::npos; buffer.erase(0, nl + 1))
            last = std::stoi(buffer.substr(0, nl));
        if (last >= until) return last;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Checked after the parsing, so lines already buffered count even when the deadline has
        // passed. A remainder under one millisecond is cut to zero and ends the wait.
        if (left.count() <= 0) return last;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return last;
        char chunk[4096];
        ssize_t n = read(fd, chunk, sizeof chunk);
        // Zero means that every write end is closed, so the child is gone; the last round seen
        // still stands.
        if (n <= 0) return last;
        buffer.append(chunk, static_cast<size_t>(n));
    }
}

TEST_F(PlayerPrefsTest, KilledWriterNeverLosesACommittedSaveNorLeavesHalfOfOne) {
    // The fixed seed repeats the same delays on each run, though where the kill lands still
    // depends on scheduling.
    std::mt19937 rng(20261222);
    int firstRound = 1;
    int totalRounds = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        Child child = StartWriter(dir.path(), firstRound);
        std::string buffer;
        using clock = std::chrono::steady_clock;
        // Starts from firstRound - 1, so a writer that reports nothing within 20 seconds fails the
        // check below.
        int reported = ReadRounds(child.out, buffer, firstRound - 1,
                                  clock::now() + std::chrono::seconds(20), firstRound);
        ASSERT_GE(reported, firstRound) << "the writer never saved";
        // Let it run a random while, then kill it wherever it is.
        auto runFor = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(rng));
        reported = ReadRounds(child.out, buffer, reported, clock::now() + runFor);
        kill(child.pid, SIGKILL);
        int status = 0;
        // SIGKILL takes effect asynchronously; waiting for the exit makes sure the writer no
        // longer holds the file before the store is opened here. A status other than a signal
        // means the writer returned one of its own error codes.
        waitpid(child.pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
        // Lines already in the pipe were printed after their save returned.
        reported =
            ReadRounds(child.out, buffer, reported, clock::now() + std::chrono::milliseconds(200));
        close(child.out);

        LogCapture log;
        ASSERT_TRUE(PlayerPrefs::Open(dir.path()));
        EXPECT_TRUE(MovedAside().empty());
        for (auto& line : log.Lines()) ADD_FAILURE() << "unexpected log line: " << line.text;

        const int counter = PlayerPrefs::GetInt("counter", -1);
        // The file may be one round ahead of the pipe, because the kill can fall between a
        // finished commit and the printing of its line. It may never be behind.
        EXPECT_GE(counter, reported);
        EXPECT_LE(counter, reported + 1);  // at most the save that was under way
        EXPECT_EQ(PlayerPrefs::GetFloat("half", -1.f), static_cast<float>(counter) * 0.5f);
        EXPECT_EQ(PlayerPrefs::GetString("text"),
                  "round-" + std::to_string(counter) + std::string(300, 'x'));
        for (int j = 0; j < 40; ++j)
            ASSERT_EQ(PlayerPrefs::GetInt("bulk" + std::to_string(j), -1), counter) << j;
        for (int j = 0; j < 20; ++j) {
            // Finds the last round up to `counter` that wrote k{j}. With counter 47 and j 5 the
            // remainder is 2, giving 45. With counter 3 and j 5, -2 % 20 is -2 in C++, so 20 is
            // added to get 18 and the result is -15: below round 1, so the key was never written.
            int expected = counter - ((counter - j) % 20 + 20) % 20;  // last round ≡ j (mod 20)
            if (expected < 1)
                EXPECT_FALSE(PlayerPrefs::HasKey(fmt::format("k{}", j)));
            else
                EXPECT_EQ(PlayerPrefs::GetInt(fmt::format("k{}", j), -1), expected) << j;
        }
        // Closed before the next writer opens the same file.
        PlayerPrefs::Close();
        totalRounds += counter - firstRound + 1;
        // Going on right after the committed round leaves no gap in the sequence, which the k{j}
        // check relies on, since its keys may date from earlier attempts.
        firstRound = counter + 1;
    }
    // Eight attempts yield at least one round each, so more than 8 shows that some writer got past
    // its first save before it was killed.
    EXPECT_GT(totalRounds, 8);
}

}  // namespace
}  // namespace wy

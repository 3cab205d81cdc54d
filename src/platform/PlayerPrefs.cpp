#include "platform/PlayerPrefs.h"

#include <sqlite3.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <variant>

#include "platform/FileIO.h"
#include "platform/Log.h"

namespace wy {
namespace {

namespace fs = std::filesystem;

using Value = std::variant<int32_t, float, std::string>;

// Stored in the `type` column; the order of Value's alternatives.
enum : int { kInt = 0, kFloat = 1, kString = 2 };

constexpr int kSchemaVersion = 1;
constexpr int kApplicationId = 0x57594b50;  // identifies our own store files

struct Store {
    std::mutex mutex;
    std::map<std::string, Value, std::less<>> values;
    // Changes not yet committed: a value to write, or nullopt for a deleted key. A DeleteAll
    // clears the table before they are written.
    std::map<std::string, std::optional<Value>, std::less<>> pending;
    bool pendingDeleteAll = false;
    // Whether anything is pending, written under the lock: a frame's Tick with nothing to save
    // takes no lock.
    std::atomic<bool> anyPending{false};
    std::optional<double> dirtySince;
    double interval = 2.0;

    sqlite3* db = nullptr;
    fs::path path;
    // Opened for reading only (a read-only or full disk): changes are dropped at Save.
    bool readOnly = false;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
};

// Never destroyed: the store may still be used while statics are torn down at exit.
Store& S() {
    static Store* store = new Store;
    return *store;
}

std::string ErrorText(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

enum class OpenResult { Ok, Damaged, Failed };

// How a store file is opened: for reading and writing, or, when that fails on a disk that
// cannot take the journal, for reading only; as a last resort without its journal and locks
// (immutable), which reads what the file held at its last checkpoint.
enum class Access { ReadWrite, ReadOnly, Immutable };

// A file URI for SQLite: every byte outside the unreserved set percent-encoded.
std::string FileUri(const fs::path& path, const char* query) {
    static const char* kHex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri + query;
}

struct Query {
    sqlite3_stmt* stmt = nullptr;
    int rc = SQLITE_OK;
    Query(sqlite3* db, const char* sql) { rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Query() { sqlite3_finalize(stmt); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() {
        if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) return rc;
        rc = sqlite3_step(stmt);
        return rc;
    }
};

void FinalizeStatements(Store& s) {
    sqlite3_finalize(s.upsert);
    sqlite3_finalize(s.erase);
    sqlite3_finalize(s.eraseAll);
    s.upsert = s.erase = s.eraseAll = nullptr;
}

void CloseDb(Store& s) {
    FinalizeStatements(s);
    // close_v2: statements still alive in a caller finish the close when they are finalized.
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
}

// Opens `path` into s.db and checks it is a sound store of ours (creating the table in a new or
// empty file). On failure s.db is closed and `reason` says why.
OpenResult TryOpen(Store& s, const fs::path& path, std::string& reason,
                   Access access = Access::ReadWrite) {
    int rc =
        access == Access::ReadWrite
            ? sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr)
            : sqlite3_open_v2(
                  FileUri(path, access == Access::Immutable ? "?mode=ro&immutable=1" : "?mode=ro")
                      .c_str(),
                  &s.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    auto fail = [&](OpenResult r, std::string why) {
        reason = std::move(why);
        CloseDb(s);
        return r;
    };
    if (rc != SQLITE_OK)
        return fail(IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed, ErrorText(s.db));
    sqlite3_extended_result_codes(s.db, 1);
    sqlite3_busy_timeout(s.db, 2000);
    // Until the file has passed the checks, closing must not write a journal into it nor
    // remove the journal: a damaged store is moved aside exactly as it was found.
    sqlite3_db_config(s.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    {
        Query check(s.db, "PRAGMA integrity_check");
        int step = check.Step();
        if (step != SQLITE_ROW) {
            int code = step == SQLITE_DONE ? SQLITE_CORRUPT : step;
            return fail(IsDamage(code) ? OpenResult::Damaged : OpenResult::Failed, ErrorText(s.db));
        }
        auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0));
        std::string verdict = first ? first : "";
        for (char& c : verdict)
            if (c == '\n') c = ' ';
        if (verdict != "ok") return fail(OpenResult::Damaged, "integrity check: " + verdict);
    }

    int version = -1, appId = -1, objects = -1;
    {
        Query q(s.db,
                "SELECT (SELECT user_version FROM pragma_user_version),"
                " (SELECT application_id FROM pragma_application_id),"
                " (SELECT count(*) FROM sqlite_master)");
        int step = q.Step();
        if (step != SQLITE_ROW)
            return fail(IsDamage(step) ? OpenResult::Damaged : OpenResult::Failed, ErrorText(s.db));
        version = sqlite3_column_int(q.stmt, 0);
        appId = sqlite3_column_int(q.stmt, 1);
        objects = sqlite3_column_int(q.stmt, 2);
    }
    const bool fresh = version == 0 && appId == 0 && objects == 0;
    if (access != Access::ReadWrite) {
        if (fresh) return fail(OpenResult::Failed, "an empty store that cannot be written");
        if (version != kSchemaVersion || appId != kApplicationId)
            return fail(OpenResult::Damaged, "not a preference store of this version");
        return OpenResult::Ok;
    }
    if (!fresh) {
        if (version != kSchemaVersion || appId != kApplicationId)
            return fail(OpenResult::Damaged, "not a preference store of this version");
        Query shape(s.db, "SELECT key, type, value FROM prefs LIMIT 0");
        if (shape.rc != SQLITE_OK) return fail(OpenResult::Damaged, "wrong schema");
    }

    sqlite3_db_config(s.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    {
        // WAL: a commit is one append plus one sync; readers never see half of it.
        Query mode(s.db, "PRAGMA journal_mode=WAL");
        int step = mode.Step();
        if (step != SQLITE_ROW) return fail(OpenResult::Failed, ErrorText(s.db));
        auto* m = reinterpret_cast<const char*>(sqlite3_column_text(mode.stmt, 0));
        if (!m || std::string_view(m) != "wal")
            Log::Warningf("[PlayerPrefs] {} keeps journal mode {}", path.string(), m ? m : "?");
    }
    if (!Exec(s.db, "PRAGMA synchronous=FULL")) return fail(OpenResult::Failed, ErrorText(s.db));

    if (fresh) {
        const std::string create =
            "BEGIN IMMEDIATE;"
            "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)"
            " WITHOUT ROWID;"
            "PRAGMA application_id=" +
            std::to_string(kApplicationId) +
            ";"
            "PRAGMA user_version=" +
            std::to_string(kSchemaVersion) + ";COMMIT;";
        if (!Exec(s.db, create.c_str())) {
            std::string why = ErrorText(s.db);
            Exec(s.db, "ROLLBACK");
            return fail(OpenResult::Failed, why);
        }
    }

    if (sqlite3_prepare_v2(s.db,
                           "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1,
                           &s.upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(s.db, "DELETE FROM prefs WHERE key = ?1", -1, &s.erase, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(s.db, "DELETE FROM prefs", -1, &s.eraseAll, nullptr) != SQLITE_OK)
        return fail(OpenResult::Failed, ErrorText(s.db));
    return OpenResult::Ok;
}

void LoadRows(Store& s) {
    Query q(s.db, "SELECT key, type, value FROM prefs");
    int step;
    while ((step = q.Step()) == SQLITE_ROW) {
        auto* k = reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 0));
        std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(q.stmt, 0)));
        const int type = sqlite3_column_int(q.stmt, 1);
        const int column = sqlite3_column_type(q.stmt, 2);
        std::optional<Value> v;
        if (type == kInt && column == SQLITE_INTEGER) {
            sqlite3_int64 i = sqlite3_column_int64(q.stmt, 2);
            if (i >= std::numeric_limits<int32_t>::min() &&
                i <= std::numeric_limits<int32_t>::max())
                v = static_cast<int32_t>(i);
        } else if (type == kFloat && (column == SQLITE_FLOAT || column == SQLITE_INTEGER)) {
            v = static_cast<float>(sqlite3_column_double(q.stmt, 2));
        } else if (type == kFloat && column == SQLITE_NULL) {
            v = std::numeric_limits<float>::quiet_NaN();  // SQLite keeps NaN as NULL
        } else if (type == kString && (column == SQLITE_TEXT || column == SQLITE_BLOB)) {
            auto* t = static_cast<const char*>(sqlite3_column_blob(q.stmt, 2));
            v = std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(q.stmt, 2)));
        }
        if (v)
            s.values.insert_or_assign(std::move(key), std::move(*v));
        else
            Log::Warningf("[PlayerPrefs] Skipping unreadable value of key \"{}\"", key);
    }
    if (step != SQLITE_DONE)
        Log::Errorf("[PlayerPrefs] Reading {} stopped early: {}", s.path.string(), ErrorText(s.db));
}

bool Bind(sqlite3_stmt* st, const std::string& key, const Value& v) {
    bool ok = sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC) ==
              SQLITE_OK;
    ok = ok && sqlite3_bind_int(st, 2, static_cast<int>(v.index())) == SQLITE_OK;
    int rc = SQLITE_OK;
    if (auto* i = std::get_if<int32_t>(&v)) {
        rc = sqlite3_bind_int(st, 3, *i);
    } else if (auto* f = std::get_if<float>(&v)) {
        rc = std::isnan(*f) ? sqlite3_bind_null(st, 3) : sqlite3_bind_double(st, 3, *f);
    } else {
        const auto& str = std::get<std::string>(v);
        rc = sqlite3_bind_text(st, 3, str.data(), static_cast<int>(str.size()), SQLITE_STATIC);
    }
    return ok && rc == SQLITE_OK;
}

bool StepReset(sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE;
}

bool HasPending(const Store& s) {
    return s.pendingDeleteAll || !s.pending.empty();
}

void ClearPending(Store& s) {
    s.pending.clear();
    s.pendingDeleteAll = false;
    s.anyPending.store(false, std::memory_order_release);
    s.dirtySince.reset();
}

// Whether a write of `v` would store what is stored already: the same type and, for a float,
// the same bits (0 and -0 differ; NaN is written again).
bool SameValue(const Value& stored, const Value& v) {
    if (stored.index() != v.index()) return false;
    if (auto* f = std::get_if<float>(&v)) {
        const float g = std::get<float>(stored);
        return !std::isnan(*f) && std::memcmp(f, &g, sizeof g) == 0;
    }
    return stored == v;
}

bool SaveLocked(Store& s) {
    if (!HasPending(s)) return true;
    if (!s.db) {
        ClearPending(s);
        return true;
    }
    if (s.readOnly) {
        // Said once when the store opened; the values stay in memory for this run.
        ClearPending(s);
        return false;
    }
    bool ok = Exec(s.db, "BEGIN IMMEDIATE");
    if (ok && s.pendingDeleteAll) ok = StepReset(s.eraseAll);
    for (auto it = s.pending.begin(); ok && it != s.pending.end(); ++it) {
        if (it->second) {
            ok = Bind(s.upsert, it->first, *it->second) && StepReset(s.upsert);
        } else {
            ok = sqlite3_bind_text(s.erase, 1, it->first.data(), static_cast<int>(it->first.size()),
                                   SQLITE_STATIC) == SQLITE_OK &&
                 StepReset(s.erase);
        }
    }
    ok = ok && Exec(s.db, "COMMIT");
    if (!ok) {
        std::string why = ErrorText(s.db);
        if (!sqlite3_get_autocommit(s.db)) Exec(s.db, "ROLLBACK");
        Log::Errorf("[PlayerPrefs] Saving to {} failed: {}; {} changes stay pending",
                    s.path.string(), why, s.pending.size() + (s.pendingDeleteAll ? 1 : 0));
        return false;
    }
    ClearPending(s);
    return true;
}

void CloseLocked(Store& s) {
    if (s.db) {
        SaveLocked(s);
        CloseDb(s);
    }
    s.values.clear();
    ClearPending(s);
    s.path.clear();
    s.readOnly = false;
}

template <typename T>
std::optional<T> Read(std::string_view key) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.values.find(key);
    if (it == s.values.end()) return std::nullopt;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return std::nullopt;
}

void Write(std::string_view key, Value v) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // The value the store holds, with no change of the key waiting: a commit would write the
    // file's own content again (and sync it), so there is nothing to do.
    if (auto it = s.values.find(key); it != s.values.end() && SameValue(it->second, v) &&
                                      !s.pendingDeleteAll && s.pending.find(key) == s.pending.end())
        return;
    std::string k(key);
    s.values.insert_or_assign(k, v);
    s.pending.insert_or_assign(std::move(k), std::move(v));
    s.anyPending.store(true, std::memory_order_release);
}

}  // namespace

bool PlayerPrefs::Open(const fs::path& dataDir) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    CloseLocked(s);

    std::error_code ec;
    fs::create_directories(dataDir, ec);
    const fs::path path = dataDir / kFileName;
    if (ec) {
        Log::Errorf("[PlayerPrefs] Cannot create {}: {}; preferences stay in memory only",
                    dataDir.string(), ec.message());
        return false;
    }
    std::string reason;
    OpenResult r = TryOpen(s, path, reason);
    std::error_code exists;
    if (r == OpenResult::Failed && fs::is_regular_file(path, exists)) {
        // A disk that cannot take the journal (read-only, full): keep the player's progress
        // readable rather than start a new player.
        std::string why;
        for (Access a : {Access::ReadOnly, Access::Immutable}) {
            r = TryOpen(s, path, why, a);
            if (r != OpenResult::Failed) break;
        }
        if (r == OpenResult::Ok) {
            s.readOnly = true;
            Log::Warningf(
                "[PlayerPrefs] {} can only be read ({}): the progress in it is kept, but changes "
                "made in this run will not be saved",
                path.string(), reason);
        }
    }
    if (r == OpenResult::Damaged) {
        std::string moveError;
        auto moved = MoveAside(path, {"-wal", "-shm", "-journal"}, moveError);
        if (!moved) {
            Log::Errorf(
                "[PlayerPrefs] The store {} is damaged ({}) and could not be moved aside ({}); "
                "preferences stay in memory only",
                path.string(), reason, moveError);
            return false;
        }
        Log::Errorf(
            "[PlayerPrefs] The store {} is damaged ({}); moved it to {} and started a "
            "fresh store",
            path.string(), reason, moved->string());
        r = TryOpen(s, path, reason);
    }
    if (r != OpenResult::Ok) {
        Log::Errorf("[PlayerPrefs] Cannot open {}: {}; preferences stay in memory only",
                    path.string(), reason);
        return false;
    }
    s.path = path;
    LoadRows(s);
    return true;
}

void PlayerPrefs::Close() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    CloseLocked(s);
}

bool PlayerPrefs::IsOpen() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.db != nullptr;
}

fs::path PlayerPrefs::StorePath() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.path;
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    return Read<int32_t>(key).value_or(defaultValue);
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
    Write(key, static_cast<int32_t>(value));
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    return Read<float>(key).value_or(defaultValue);
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Write(key, value);
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    auto v = Read<std::string>(key);
    return v ? std::move(*v) : std::string(defaultValue);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Write(key, std::string(value));
}

bool PlayerPrefs::HasKey(std::string_view key) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.values.find(key) != s.values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.values.find(key);
    if (it == s.values.end()) return;
    s.values.erase(it);
    s.pending.insert_or_assign(std::string(key), std::nullopt);
    s.anyPending.store(true, std::memory_order_release);
}

void PlayerPrefs::DeleteAll() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.values.clear();
    s.pending.clear();
    s.pendingDeleteAll = true;
    s.anyPending.store(true, std::memory_order_release);
}

bool PlayerPrefs::Save() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return SaveLocked(s);
}

void PlayerPrefs::Tick(double realtimeNow) {
    auto& s = S();
    // Nothing pending means no clock running either (clearing the changes stops it).
    if (!s.anyPending.load(std::memory_order_acquire)) return;
    std::lock_guard lock(s.mutex);
    if (!HasPending(s)) {
        s.dirtySince.reset();
        return;
    }
    // The first tick that sees a change starts its clock; a clock that went back restarts it.
    if (!s.dirtySince || realtimeNow < *s.dirtySince) s.dirtySince = realtimeNow;
    if (realtimeNow - *s.dirtySince < s.interval) return;
    // A failed commit keeps its changes: retry one interval later.
    if (!SaveLocked(s) && HasPending(s)) s.dirtySince = realtimeNow;
}

void PlayerPrefs::SetSaveInterval(double seconds) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.interval = seconds < 0 ? 0 : seconds;
}

double PlayerPrefs::SaveInterval() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.interval;
}

size_t PlayerPrefs::PendingChanges() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.pending.size() + (s.pendingDeleteAll ? 1 : 0);
}

}  // namespace wy

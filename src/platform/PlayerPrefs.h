#pragma once
// The key-value preference store: 32-bit integers, 32-bit floats and strings under string keys.
//
// Reads come from memory. Changes stay pending until Save(), which commits all of them in one
// SQLite transaction (WAL journal, full sync), so a crash or a kill loses at most the changes not
// yet saved and never leaves half a save. The frame loop calls Tick() to save pending changes a
// few seconds after they were made; the pause and quit hooks call Save().
//
// Without Open() the store lives in memory only (tests, tools). Thread-safe.

#include <filesystem>
#include <string>
#include <string_view>

namespace wy {

class PlayerPrefs {
  public:
    // The file the store uses inside the data directory.
    static constexpr const char* kFileName = "prefs.db";

    // Opens (or creates) DATA_DIR/prefs.db and loads it into memory, replacing what the
    // memory-only store held. A file that is not a usable store is moved aside beside it
    // (prefs.db.unreadable-<UTC time>, with its journal) and replaced by a fresh one. A store
    // on a disk that cannot take its journal (read-only, full) is opened for reading: its values
    // are there, and changes are dropped at Save (with one warning when it opens). Returns false
    // when no file could be used; the store then keeps working in memory only.
    static bool Open(const std::filesystem::path& dataDir);
    // Saves what is pending, closes the file and empties the store.
    static void Close();
    static bool IsOpen();
    // The open file, empty when memory-only.
    static std::filesystem::path StorePath();

    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetString(std::string_view key, std::string_view value);
    // A value stored with another type is not returned: the getter gives the default.
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Commits every pending change in one transaction. On failure the changes stay pending (and
    // in memory) for the next try, and the failure is logged. True when nothing is left pending;
    // false, dropping them, for a store opened for reading only.
    static bool Save();
    // Saves when pending changes are at least SaveInterval() seconds old, measured by the
    // realtime clock the caller passes every frame.
    static void Tick(double realtimeNow);
    static void SetSaveInterval(double seconds);
    static double SaveInterval();
    static size_t PendingChanges();
};

}  // namespace wy

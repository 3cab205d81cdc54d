#include "data/FileData.h"

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>

#include "data/SaveGraph.h"
#include "platform/FileIO.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"

namespace wy {

namespace {

// Paths whose current content is known to read (loaded or written here), and paths whose content
// failed to read: those are moved aside before the next save replaces them.
std::mutex gMutex;
std::set<std::filesystem::path> gKnownGood;
std::set<std::filesystem::path> gUnreadable;

std::vector<uint8_t> ReadSave(const std::filesystem::path& path);

// What this run last wrote to a path, and the file as it stood once written and synced.
struct Written {
    std::vector<uint8_t> bytes;
    struct stat file {};
};
std::map<std::filesystem::path, Written> gWritten;

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Whether `path` is still the file this run last wrote and synced there and holds `bytes`: a
// save of them would only write and sync the same content again (a pause saves what the last
// currency change saved).
bool HoldsAlready(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    {
        std::lock_guard lock(gMutex);
        auto it = gWritten.find(path);
        if (it == gWritten.end() || it->second.bytes != bytes) return false;
        struct stat now {};
        if (::stat(path.c_str(), &now) != 0 || !SameFile(now, it->second.file)) return false;
    }
    // The same file, unchanged by its times: its content read back settles it.
    try {
        return ReadSave(path) == bytes;
    } catch (const std::exception&) {
        return false;
    }
}

void Remember(const std::filesystem::path& path, std::vector<uint8_t> bytes) {
    struct stat now {};
    std::lock_guard lock(gMutex);
    if (::stat(path.c_str(), &now) != 0) {
        gWritten.erase(path);
        return;
    }
    gWritten[path] = {std::move(bytes), now};
}

std::string LocalDateTime() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%m/%d/%Y %I:%M:%S %p", &tm);
    std::string s(buf);
    // The default text form has no leading zeros on month, day and hour: 12/2/2026 9:05:07 PM.
    auto strip = [&s](size_t at) {
        if (at < s.size() && s[at] == '0') s.erase(at, 1);
    };
    strip(0);
    strip(s.find('/') + 1);
    strip(s.find(' ') + 1);
    return s;
}

// Keeps an unreadable file under a new name beside it; true when it is out of the way.
bool KeepAside(const std::filesystem::path& path) {
    std::string error;
    const auto aside = MoveAside(path, {}, error);
    if (!aside) {
        Log::Error("[FileData] Cannot move the unreadable save " + path.string() +
                   " aside: " + error);
        return false;
    }
    Log::Warning("[FileData] Unreadable save kept as " + aside->string());
    return true;
}

std::vector<uint8_t> ReadSave(const std::filesystem::path& path) {
    return ReadFileBytes(path, nrbf::Limits().maxBytes);
}

}  // namespace

std::filesystem::path FileData::Directory() {
    if (!persistentDataPath.empty()) return persistentDataPath;
    if (PlayerPrefs::IsOpen()) return PlayerPrefs::StorePath().parent_path();
    return std::filesystem::current_path();
}

std::filesystem::path FileData::PathOf(const std::string& fileName) {
    // Never a path of its own: a name with a folder in it would reach outside the data folder.
    if (!IsPlainFileName(fileName))
        throw std::invalid_argument("\"" + fileName + "\" is not a plain file name");
    return Directory() / (fileName + ".gd");
}

void FileData::Save(const std::string& fileName, const GameData& data, const ErrorHandler& error) {
    try {
        const auto path = PathOf(fileName);
        const bool existed = std::filesystem::exists(path);
        if (existed) {
            std::unique_lock lock(gMutex);
            bool unreadable = gUnreadable.count(path) > 0;
            if (!unreadable && !gKnownGood.count(path)) {
                // Not read in this run: make sure it is not something the player would lose.
                lock.unlock();
                try {
                    SaveGraph::Read(ReadSave(path));
                } catch (const std::exception&) {
                    unreadable = true;
                }
                lock.lock();
            }
            if (unreadable && !KeepAside(path))
                throw std::runtime_error("the unreadable save " + path.string() +
                                         " could not be kept; not replacing it");
            gUnreadable.erase(path);
        }
        std::vector<uint8_t> bytes = SaveGraph::Write(data);
        if (!existed || !HoldsAlready(path, bytes)) {
            WriteFileAtomically(path, bytes);
            {
                std::lock_guard lock(gMutex);
                gKnownGood.insert(path);
            }
            Remember(path, std::move(bytes));
        }
        if (existed) {
            Log::Info("[FileData] Save Done: " + fileName + " " + LocalDateTime() + "\n" +
                      path.string());
        } else {
            Log::Info("[FileData] Save Done: " + fileName + "\n" + path.string());
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("[FileData] Save ") + fileName + " failed: " + e.what());
        if (error) error(e);
    }
}

std::shared_ptr<GameData> FileData::Load(const std::string& fileName) {
    std::filesystem::path path;
    try {
        path = PathOf(fileName);
        if (!std::filesystem::exists(path)) {
            Log::Warning("[LoadData] Error " + fileName + " NOT found");
            return nullptr;
        }
        auto data = SaveGraph::Read(ReadSave(path));
        {
            std::lock_guard lock(gMutex);
            gKnownGood.insert(path);
            gUnreadable.erase(path);
        }
        Log::Info("[LoadData] Done: " + fileName);
        return data;
    } catch (const std::exception& e) {
        Log::Error(std::string("[LoadData] ") + fileName + ": " + e.what());
        if (!path.empty()) {
            std::lock_guard lock(gMutex);
            gUnreadable.insert(path);
            gKnownGood.erase(path);
        }
        return nullptr;
    }
}

void FileData::Delete(const std::string& fileName) {
    try {
        const auto path = PathOf(fileName);
        if (std::filesystem::exists(path)) std::filesystem::remove(path);
        std::lock_guard lock(gMutex);
        gKnownGood.erase(path);
        gUnreadable.erase(path);
        gWritten.erase(path);
    } catch (const std::exception& e) {
        Log::Error(std::string("[FileData] Delete ") + fileName + " failed: " + e.what());
    }
}

}  // namespace wy

/*
 * Reads whole files under a size cap, replaces files through a temporary and a rename, and moves
 * damaged files out of the way. Read and write failures are thrown with their errno, while
 * MoveAside reports through its error string. RemoveLeftoverTemporaries recognises the names
 * WriteFileAtomically makes by their mark and length, so the two must change together. It cannot
 * tell a live temporary from an abandoned one and must not run while a write in that directory is
 * under way.
 */
#include "platform/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace wy {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTempMark = ".tmp-";
constexpr size_t kTempRandom = 6;  // the XXXXXX of mkstemp

[[noreturn]] void Throw(int err, const std::string& what, const fs::path& path) {
    throw std::system_error(err, std::generic_category(), what + " " + path.string());
}

// Owns one descriptor and closes it on each way out, a throw included. Copying is barred because
// two owners would close the same number twice.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

template <class Buffer>
Buffer ReadAll(const fs::path& path, size_t maxBytes) {
    // Non-blocking, so that a pipe without a writer cannot stall the open.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) Throw(errno, "cannot open", path);
    struct stat st {};
    // Asked of the open descriptor, not the path, so the file checked is the file read even if the
    // name is replaced meanwhile.
    if (::fstat(fd.get(), &st) != 0) Throw(errno, "cannot stat", path);
    if (!S_ISREG(st.st_mode)) Throw(EINVAL, "not a regular file:", path);
    // Checked before the buffer is allocated, so an oversized file costs no memory. A file of
    // exactly maxBytes is accepted.
    if (static_cast<uint64_t>(st.st_size) > maxBytes)
        throw FileTooLarge(path.string() + " is larger than " + std::to_string(maxBytes) +
                           " bytes");
    Buffer bytes(static_cast<size_t>(st.st_size), 0);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Throw(errno, "cannot read", path);
        if (n == 0) break;  // shrank while reading
        done += static_cast<size_t>(n);
    }
    // Drops the zero filling behind the last byte read when the file turned out shorter than fstat
    // said.
    bytes.resize(done);
    return bytes;
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

bool Exists(const fs::path& path) {
    struct stat st {};
    // lstat does not follow links, so a dangling link still counts as taking the name.
    return ::lstat(path.c_str(), &st) == 0;
}

// Renames without replacing what is at `to`; false with errno set (EEXIST when it is taken).
bool RenameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only these two errors lead to the fallback; EEXIST and the rest go to the caller as they
    // are.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: look first (rename itself never follows a link).
    if (Exists(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

std::vector<uint8_t> ReadFileBytes(const fs::path& path, size_t maxBytes) {
    return ReadAll<std::vector<uint8_t>>(path, maxBytes);
}

std::string ReadFileText(const fs::path& path, size_t maxBytes) {
    return ReadAll<std::string>(path, maxBytes);
}

void WriteFileAtomically(const fs::path& path, std::span<const uint8_t> bytes) {
    // Created exclusively under a fresh name: no link planted there is followed, and no other
    // writer shares it.
    std::string temp = path.string() + std::string(kTempMark) + std::string(kTempRandom, 'X');
    // mkostemp writes the chosen characters over the X's, so temp holds the real name from here
    // on. It lies beside the target because rename cannot cross file systems.
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) Throw(errno, "cannot create", temp);
    auto fail = [&](const char* what) {
        // Saved first, because unlink may overwrite errno.
        const int err = errno;
        ::unlink(temp.c_str());
        Throw(err, what, temp);
    };
    // mkostemp creates the file readable by its owner alone.
    if (::fchmod(fd.get(), 0644) != 0) fail("cannot set the mode of");
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("cannot write");
        done += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content. release() keeps the destructor from closing again; if fsync fails, close
    // is skipped and the destructor does it.
    if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0) fail("cannot flush");
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        Throw(err, "cannot replace", path);
    }
    // Make the rename itself durable.
    auto dir = path.parent_path();
    // A bare file name has an empty parent path, which open would refuse.
    if (dir.empty()) dir = ".";
    Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The result is ignored: the target already holds the new content, and throwing would tell the
    // caller it was untouched.
    if (dirFd.get() >= 0) ::fsync(dirFd.get());
}

void WriteFileAtomically(const fs::path& path, std::string_view text) {
    WriteFileAtomically(path,
                        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<fs::path> MoveAside(const fs::path& path,
                                  std::initializer_list<const char*> companions,
                                  std::string& error) {
    const std::string base = path.string() + ".unreadable-" + UtcStamp();
    fs::path target;
    for (int n = 1;; ++n) {
        target = n == 1 ? base : base + "-" + std::to_string(n);
        bool free = true;
        // A name is used only when each companion's name is free too, so file and companions end
        // up with the same stem.
        for (const char* side : companions) free = free && !Exists(target.string() + side);
        if (!free) continue;
        if (RenameNoReplace(path, target)) break;
        // EEXIST means the name is taken, so the next number is tried; another error, or the
        // thousandth attempt, gives up.
        if (errno != EEXIST || n >= 1000) {
            error = std::error_code(errno, std::generic_category()).message();
            return std::nullopt;
        }
    }
    // A journal left beside a fresh file would be replayed into it: it goes with the file.
    for (const char* side : companions) {
        const fs::path from = path.string() + side;
        if (!Exists(from)) continue;
        // The main file has already moved by now, so the error names the companion that did not
        // follow.
        if (!RenameNoReplace(from, target.string() + side)) {
            error =
                from.string() + ": " + std::error_code(errno, std::generic_category()).message();
            return std::nullopt;
        }
    }
    return target;
}

void RemoveLeftoverTemporaries(const fs::path& dir) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const size_t mark = name.rfind(kTempMark);
        // For "save.tmp-" and six characters the mark is at 4 and the length must be 4 + 5 + 6 =
        // 15. A mark at 0 has no target name before it.
        if (mark == std::string::npos || mark == 0 ||
            name.size() != mark + kTempMark.size() + kTempRandom)
            continue;
        std::error_code sec;
        // A link with a matching name is not regular and stays. The separate error code keeps one
        // failed removal from ending the loop.
        if (it->symlink_status(sec).type() == fs::file_type::regular) fs::remove(it->path(), sec);
    }
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // No separator is allowed, so an accepted name cannot lead into another directory.
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace wy

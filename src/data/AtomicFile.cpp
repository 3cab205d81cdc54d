/*
 * Replaces a whole file in one step and reads a whole file within a size limit, using POSIX
 * descriptors. Writing goes in a fixed order: fill the temporary file, flush and close it, rename
 * it over the target, then sync the directory. Failures up to the rename remove the temporary file
 * and throw.
 */
#include "data/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

namespace wy {

namespace {

// Takes the error code from errno, so callers must keep errno intact or set it before calling.
[[noreturn]] void Throw(const std::string& what, const std::filesystem::path& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor to the caller, so the destructor won't close it a second time.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

}  // namespace

void WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    // The temporary file sits in the target's directory because rename cannot cross file systems.
    const std::filesystem::path temp = path.string() + ".tmp";
    {
        Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (fd.get() < 0) Throw("cannot create", temp);
        size_t done = 0;
        while (done < bytes.size()) {
            // A write may accept only part of the data, so the loop continues from what was
            // stored.
            const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // unlink can overwrite errno, so the original cause is saved around it.
                const int err = errno;
                ::unlink(temp.c_str());
                errno = err;
                Throw("cannot write", temp);
            }
            done += static_cast<size_t>(n);
        }
        // The close result is checked too, since it can report a late write error. If fsync fails,
        // close is not reached here and the destructor does it.
        if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0) {
            const int err = errno;
            ::unlink(temp.c_str());
            errno = err;
            Throw("cannot flush", temp);
        }
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        errno = err;
        Throw("cannot replace", path);
    }
    // Make the rename itself durable.
    auto dir = path.parent_path();
    if (dir.empty()) dir = ".";
    // The new content is already in place, so a failure to open or sync the directory is not
    // reported.
    Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() >= 0) ::fsync(dirFd.get());
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path, size_t maxBytes) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) Throw("cannot open", path);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) Throw("cannot stat", path);
    if (!S_ISREG(st.st_mode)) {
        // No system call failed here, so errno is set by hand for Throw.
        errno = EINVAL;
        Throw("not a regular file:", path);
    }
    // The size is checked before the buffer is allocated.
    if (static_cast<uint64_t>(st.st_size) > maxBytes)
        throw std::length_error(path.string() + " is larger than " + std::to_string(maxBytes) +
                                " bytes");
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Throw("cannot read", path);
        if (n == 0) break;  // shrank while reading
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace wy

#pragma once
// One process at a time in a directory: a lock file in it held with flock for as long as the
// owner lives. A second process that asks is refused and told who holds it; the kernel lets go
// when the holder exits, however it ends (a kill included).

#include <filesystem>
#include <string>

namespace wy {

class DirectoryLock {
  public:
    static constexpr const char* kFileName = "lock";

    enum class State {
        Held,         // this process holds the directory
        InUse,        // another process holds it
        Unavailable,  // no lock file could be made (a read-only folder, say): nothing is held
    };

    // Tries once, without waiting.
    explicit DirectoryLock(const std::filesystem::path& dir);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    State state() const { return state_; }
    // InUse: the holder's process id as it wrote it, or 0 when it is not known.
    long holder() const { return holder_; }
    // Unavailable: why.
    const std::string& error() const { return error_; }

  private:
    int fd_ = -1;
    State state_ = State::Unavailable;
    long holder_ = 0;
    std::string error_;
};

}  // namespace wy

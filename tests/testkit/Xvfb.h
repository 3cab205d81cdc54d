#pragma once
// A private X server for tests that open real windows: Xvfb on a display number it picks itself
// (-displayfd), so parallel tests never collide. Stopped when the object goes.

#include <sys/types.h>
#include <string>

namespace wy::test {

class Xvfb {
  public:
    // Starts the server with one screen of the given size; ok() tells whether it came up.
    explicit Xvfb(int width = 1280, int height = 1400);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool ok() const { return !display_.empty(); }
    // ":N", for DISPLAY.
    const std::string& display() const { return display_; }
    // Why it did not start.
    const std::string& error() const { return error_; }

  private:
    pid_t pid_ = -1;
    std::string display_, error_;
};

}  // namespace wy::test

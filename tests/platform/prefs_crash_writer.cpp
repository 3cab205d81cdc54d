// Writes to the preference store and saves in a loop until it is killed. After every save that
// returned it prints the round number, so whatever the parent read was committed.
//
//   prefs_crash_writer DATA_DIR FIRST_ROUND

#include <fmt/format.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/Log.h"
#include "platform/PlayerPrefs.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    wy::Log::SetLevel(wy::LogLevel::Error);
    if (!wy::PlayerPrefs::Open(argv[1])) return 3;
    const std::string padding(300, 'x');
    for (int round = std::atoi(argv[2]);; ++round) {
        // Every key written in a round carries the round, so a half save would show.
        wy::PlayerPrefs::SetInt("counter", round);
        wy::PlayerPrefs::SetFloat("half", static_cast<float>(round) * 0.5f);
        wy::PlayerPrefs::SetString("text", "round-" + std::to_string(round) + padding);
        wy::PlayerPrefs::SetInt(fmt::format("k{}", round % 20), round);
        for (int j = 0; j < 40; ++j) wy::PlayerPrefs::SetInt("bulk" + std::to_string(j), round);
        if (!wy::PlayerPrefs::Save()) return 4;
        std::string line = std::to_string(round) + "\n";
        if (write(STDOUT_FILENO, line.data(), line.size()) < 0) return 5;
    }
}

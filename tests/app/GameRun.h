#pragma once
// Runs the built game as a player would start it, and reads what it leaves.

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "testkit/Harness.h"

namespace wy::test {

struct Run {
    int exitCode;
    std::string err;
};

// `prefix` comes before the game on the shell line (variables, a working directory, a wrapper).
inline Run RunGame(const std::string& args, const TempDir& dir, const std::string& prefix = "") {
    const std::string errFile = dir.str() + "/stderr.txt";
    const std::string cmd = prefix + (prefix.empty() ? "" : " ") + std::string(WY_GAME_BINARY) +
                            " " + args + " 2>" + errFile;
    const int rc = std::system(cmd.c_str());
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ss.str()};
}

inline nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

}  // namespace wy::test

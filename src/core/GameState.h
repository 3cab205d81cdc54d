#pragma once

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wy {

// The one global game state. The numbers are part of the contract: listeners compare them.
enum class GameState : int {
    None = 0,
    Main = 1,
    Load = 2,
    Init = 3,
    Ready = 4,
    Play = 5,
    Pause = 6,
    ReviceContinue = 7,
    ReviceCheckPoint = 8,
    WaitGameOver = 9,
    GameOver = 10,
    WaitComplete = 11,
    Complete = 12,
    Restart = 13,
    Next = 14,
    Shop = 15,
    Tutorial = 16,
    Other = 999,
};

std::string_view Name(GameState s);

// The untyped payload of a transition; empty is null.
using StateData = std::any;

// A list of actions bound in a scene (the scene builder fills it).
struct ActionList {
    std::vector<std::function<void()>> actions;
    std::string label = "ActionList";

    void Add(std::function<void()> a) { actions.push_back(std::move(a)); }
    void Invoke() const {
        auto copy = actions;
        for (auto& a : copy)
            if (a) a();
    }
    const std::string& ToString() const { return label; }
};

}  // namespace wy

#pragma once
// The soft and hard currencies: balances kept in the player's profile (every change saved at
// once), labels that count to the new balance, and particle bursts that fly to the labels when
// currency is added. Nothing in the game grants this currency yet; its coins are the progress
// store's. The earned counters are cleared when a run starts or ends.

#include <cstdint>
#include <optional>
#include <string>

#include "core/GameState.h"
#include "data/CurrencyType.h"
#include "data/ParticleLockAt.h"
#include "platform/GameObject.h"
#include "platform/LiveInstance.h"
#include "platform/UI.h"

namespace wy {

class CurrencyManager : public Component {
  public:
    Ref<Text> softLabel;
    std::string softName = "Cash";
    Ref<ParticleLockAt> softParticle;
    Ref<GameObject> softFXPos;
    Ref<Text> hardLabel;
    std::string hardName = "Token";
    Ref<ParticleLockAt> hardParticle;
    Ref<GameObject> hardFXPos;

    static inline LiveInstance<CurrencyManager> instance;
    // The last amount added, until its particles land.
    static inline int32_t SoftChanged = 0;
    static inline int32_t HardChanged = 0;
    static inline int32_t SoftEarned = 0;
    static inline int32_t HardEarned = 0;

    static std::string SoftName() {
        auto* m = instance.get();
        return m ? m->softName : "Cash";
    }
    static std::string HardName() {
        auto* m = instance.get();
        return m ? m->hardName : "Token";
    }
    // The profile's balances (0 without one); a changed value is stored and saved at once.
    static int32_t TotalSoft();
    static void TotalSoft(int32_t value);
    static int32_t TotalHard();
    static void TotalHard(int32_t value);

    // Adds to the hard balance for Hard and to the soft one for every other kind; the balance
    // never goes below 0. Particles fly from `start` (this object when left out) to `end` (the
    // label's landing point when left out) before the label counts.
    static void Add(int32_t value, CurrencyType currency, std::optional<Vector3> start = {},
                    std::optional<Vector3> end = {});
    static void AddSoft(int32_t value, std::optional<Vector3> start = {},
                        std::optional<Vector3> end = {}) {
        Add(value, CurrencyType::Soft, start, end);
    }
    static void AddHard(int32_t value, std::optional<Vector3> start = {},
                        std::optional<Vector3> end = {}) {
        Add(value, CurrencyType::Hard, start, end);
    }
    // Soft and then hard, both without points.
    void Add(int32_t value);

    // Rounded toward zero.
    static int32_t ConvertSortToHard(int32_t price) { return price / 10; }
    static int32_t ConvertVIPToHard(int32_t price);

    void Awake() override;
    void Start() override;

  private:
    Connection dataLoaded_, stateChanged_, softLanded_, hardLanded_;
    struct Side {
        Ref<Text>& label;
        Ref<ParticleLockAt>& particle;
        Ref<GameObject>& fxPos;
        int32_t& changed;
        int32_t (*total)();
        void (*setTotal)(int32_t);
    };
    Side SideOf(CurrencyType currency);
    void AddHere(int32_t value, CurrencyType currency, std::optional<Vector3> start,
                 std::optional<Vector3> end);
    static void Landed(Side side);
    void OnSoftTarget(int value);
    void OnHardTarget(int value);
    void OnDataLoaded();
    void OnGameStateChanged(GameState current, GameState last, const StateData& data);
};

}  // namespace wy

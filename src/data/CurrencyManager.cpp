/*
 * Changes the soft and hard balances and brings their labels after them. SideOf bundles one
 * currency's label, particles, pending amount and accessors, so adding and landing share one body
 * for both. An add stores the new balance first; then either the label counts at once, or
 * particles fly and Landed counts it when they arrive. The balances live in DataManager's profile,
 * so they read 0 until one exists.
 */
#include "data/CurrencyManager.h"

#include "core/GameStateManager.h"
#include "data/DataManager.h"
#include "util/TextExtension.h"

namespace wy {

namespace {

// Writes a balance through the profile setter and saves, when it changes.
void Store(int32_t value, int32_t (UserDataBase::*get)() const,
           void (UserDataBase::*set)(int32_t)) {
    auto user = DataManager::UserData();
    // An unchanged value returns before the save, so setting the same balance again costs no file
    // write.
    if (!user || ((*user).*get)() == value) return;
    ((*user).*set)(value);
    DataManager::Save();
}

}  // namespace

int32_t CurrencyManager::TotalSoft() {
    auto user = DataManager::UserData();
    return user ? user->totalSoftCurrency() : 0;
}

void CurrencyManager::TotalSoft(int32_t value) {
    Store(value, &UserDataBase::totalSoftCurrency, &UserDataBase::totalSoftCurrency);
}

int32_t CurrencyManager::TotalHard() {
    auto user = DataManager::UserData();
    return user ? user->totalHardCurrency() : 0;
}

void CurrencyManager::TotalHard(int32_t value) {
    Store(value, &UserDataBase::totalHardCurrency, &UserDataBase::totalHardCurrency);
}

int32_t CurrencyManager::ConvertVIPToHard(int32_t price) {
    return WrapMul(price, 100);
}

void CurrencyManager::Awake() {
    instance.Replace(this);
    // Subscribed in Awake because DataManager's Start can load and raise OnLoaded at once.
    dataLoaded_ = DataManager::OnLoaded.Add(this, &CurrencyManager::OnDataLoaded);
    stateChanged_ =
        GameStateManager::OnGameStateChanged.Add(this, &CurrencyManager::OnGameStateChanged);
}

void CurrencyManager::Start() {
    if (softParticle)
        softLanded_ = softParticle->onTarget.Add(this, &CurrencyManager::OnSoftTarget);
    if (hardParticle)
        hardLanded_ = hardParticle->onTarget.Add(this, &CurrencyManager::OnHardTarget);
}

// The Side holds references, so writing its changed field writes SoftChanged or HardChanged
// itself. The two identical names at the end pick different overloads, getter then setter, by the
// type of the member they fill.
CurrencyManager::Side CurrencyManager::SideOf(CurrencyType currency) {
    if (currency == CurrencyType::Hard)
        return {hardLabel, hardParticle, hardFXPos, HardChanged, &TotalHard, &TotalHard};
    return {softLabel, softParticle, softFXPos, SoftChanged, &TotalSoft, &TotalSoft};
}

void CurrencyManager::Add(int32_t value, CurrencyType currency, std::optional<Vector3> start,
                          std::optional<Vector3> end) {
    if (auto* m = instance.get()) m->AddHere(value, currency, start, end);
}

void CurrencyManager::Add(int32_t value) {
    AddSoft(value);
    AddHard(value);
}

void CurrencyManager::AddHere(int32_t value, CurrencyType currency, std::optional<Vector3> start,
                              std::optional<Vector3> end) {
    const Vector3 from = start.value_or(transform().position());
    Side side = SideOf(currency);
    side.changed = value;
    // Read before the balance changes, since the label counts from here.
    const int32_t before = side.total();
    side.setTotal(WrapAdd(side.total(), value));
    // A spend larger than the balance ends at 0: 30 with -50 added gives -20, then 0.
    if (side.total() < 0) side.setTotal(0);

    ParticleLockAt* particle = side.particle.get();
    // A spend without an end point skips the particles, and its label counts down at once.
    if ((value > 0 || end) && particle && particle->isActiveAndEnabled() && side.fxPos) {
        particle->Emit(from, end.value_or(side.fxPos->transform().position()), value);
        return;  // the label follows when the particles land
    }
    if (side.label)
        TextExtension::DONumber(side.label.get(), static_cast<float>(before),
                                static_cast<float>(side.total()));
}

void CurrencyManager::Landed(Side side) {
    // The balance already includes the amount: 120 after adding 20 counts from 100 to 120.
    if (side.changed > 0 && side.label)
        TextExtension::DONumber(side.label.get(), static_cast<float>(side.total() - side.changed),
                                static_cast<float>(side.total()));
    // Cleared so that a further landing does not start the count again.
    side.changed = 0;
}

void CurrencyManager::OnSoftTarget(int) {
    Landed(SideOf(CurrencyType::Soft));
}

void CurrencyManager::OnHardTarget(int) {
    Landed(SideOf(CurrencyType::Hard));
}

void CurrencyManager::OnDataLoaded() {
    if (softLabel) TextExtension::DONumber(softLabel.get(), 0, static_cast<float>(TotalSoft()));
    if (hardLabel) TextExtension::DONumber(hardLabel.get(), 0, static_cast<float>(TotalHard()));
}

void CurrencyManager::OnGameStateChanged(GameState current, GameState, const StateData&) {
    if (current == GameState::Main || current == GameState::Init || current == GameState::Restart ||
        current == GameState::Next)
        SoftEarned = HardEarned = 0;
}

}  // namespace wy

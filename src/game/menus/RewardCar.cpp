/*
 * Offers three hidden gift vehicles, lets the player pick one, and gives a second for a watched
 * video. Enabling the panel clears the last showing, deals the gifts in random order and starts
 * the intro, and picks are ignored until the intro ends. A pick unlocks and selects its vehicle,
 * loads the pictures for the cards and starts a timed reveal, which later brings up the video
 * offers and the close button. Card positions and child indexes count from 0, while selectCar and
 * VideoClaim count from 1.
 */
#include "game/menus/RewardCar.h"

#include "audio/SoundManager.h"
#include "core/GameDefault.h"
#include "core/GarvoData.h"
#include "game/menus/MenuServices.h"
#include "platform/Random.h"
#include "ui/UIAnim.h"

namespace wy {

namespace {
void ShowChildren(GameObject* parent, bool shown) {
    if (!parent) return;
    for (auto* c : parent->transform().children()) c->gameObject().SetActive(shown);
}
// Passes a null parent through as null, so callers can chain it on a video or claim group that was
// not assigned.
GameObject* Child(GameObject* parent, int k) {
    if (!parent) return nullptr;
    auto* t = parent->transform().GetChild(static_cast<size_t>(k));
    return t ? &t->gameObject() : nullptr;
}
}  // namespace

Button* UIRewardCarControler::Card(int k) const {
    return (k == 0 ? btnCar1 : k == 1 ? btnCar2 : btnCar3).get();
}

Image* UIRewardCarControler::CarImage(int k) const {
    return (k == 0 ? car1 : k == 1 ? car2 : car3).get();
}

void UIRewardCarControler::Start() {
    // The video claims are bound once, like scene bindings.
    adsClicks_.clear();
    if (btnAds1)
        adsClicks_.push_back(btnAds1->onClick.Add(this, &UIRewardCarControler::ListenerbtnAds1));
    if (btnAds2)
        adsClicks_.push_back(btnAds2->onClick.Add(this, &UIRewardCarControler::ListenerbtnAds2));
    if (btnAds3)
        adsClicks_.push_back(btnAds3->onClick.Add(this, &UIRewardCarControler::ListenerbtnAds3));
}

void UIRewardCarControler::OnEnable() {
    isActivate_ = false;
    if (objVideo) {
        ShowChildren(objVideo.get(), true);
        objVideo->SetActive(false);
    }
    if (objClaim) {
        ShowChildren(objClaim.get(), false);
        objClaim->SetActive(false);
    }
    // -1 means no pick yet. Pick tests for a value above 0, which works because the gift numbers
    // are 5, 6 and 7.
    intSelect_ = -1;
    for (int k = 0; k < 3; ++k)
        if (auto* img = CarImage(k)) img->gameObject().SetActive(false);
    if (Hide) Hide->gameObject().SetActive(false);
    // A new showing starts without the last one's celebration.
    for (auto& p : particles)
        if (p) p->Stop();
    // Draws again until the three cards differ. If the first two come out as 6 and 5, the third
    // loop can only end on 7. The loops need at least three distinct entries in kGiftVehicles, or
    // they would never finish.
    selectCar1 = kGiftVehicles[Random::Range(0, 3)];
    do {
        selectCar2 = kGiftVehicles[Random::Range(0, 3)];
    } while (selectCar2 == selectCar1);
    do {
        selectCar3 = kGiftVehicles[Random::Range(0, 3)];
    } while (selectCar3 == selectCar1 || selectCar3 == selectCar2);
    StartRoutine(Intro());
    // Card clicks are bound on enable and dropped in OnDisable, so showing the panel again does
    // not make one click call Pick twice.
    if (btnCar1)
        carClicks_.push_back(btnCar1->onClick.Add(this, &UIRewardCarControler::ListenerCar1));
    if (btnCar2)
        carClicks_.push_back(btnCar2->onClick.Add(this, &UIRewardCarControler::ListenerCar2));
    if (btnCar3)
        carClicks_.push_back(btnCar3->onClick.Add(this, &UIRewardCarControler::ListenerCar3));
}

void UIRewardCarControler::OnDisable() {
    carClicks_.clear();
    hideClick_.Disconnect();
}

// The cards deal in while the panel plays its intro; picks are allowed once it ends. Game
// time, like the reveal: a full-screen ad over the offer holds both still.
Routine UIRewardCarControler::Intro() {
    co_await Seconds(introSeconds);
    EndAnim();
}

void UIRewardCarControler::EndAnim() {
    isActivate_ = true;
}

void UIRewardCarControler::Pick(int position, int vehicle) {
    SoundManager::PlayButonClick();
    // Accepts one pick per showing: none before EndAnim, and none after a vehicle has been stored.
    if (!isActivate_ || intSelect_ > 0) return;
    StopAllRoutines();  // the intro is over
    intSelect_ = vehicle;
    GameDefault::SetVehicleOpen(vehicle);
    GameDefault::SelectVehicle(vehicle);
    auto* g = GarvoData::Instances.get();
    // All three pictures are set now, not just the picked one, because a video claim may later
    // reveal another card. CarImage takes 0 to 2 and selectCar takes 1 to 3, hence k + 1.
    for (int k = 0; k < 3; ++k) {
        auto* img = CarImage(k);
        const int v = selectCar(k + 1);
        if (img && g && v < g->VehicleCount())
            img->sprite = g->vehiclesData->vehicle[v].SpriteVehicle;
    }
    StartRoutine(RevealSequence(position));
    for (auto& p : particles) {
        if (!p) continue;
        p->Stop();  // each pick bursts from the start
        p->gameObject().SetActive(true);
        p->Play();
    }
    SoundManager::PlayClip(confetti, false, {0, 0, 0}, 100, 1, 0);
}

void UIRewardCarControler::Reveal(int k) {
    if (auto* img = CarImage(k)) img->gameObject().SetActive(true);
    if (auto* card = Card(k)) {
        if (auto* face = Child(&card->gameObject(), 0))
            if (auto* fi = face->GetComponent<Image>()) fi->sprite = spritebtn;
    }
}

// Shows the picked card at once, the video offers after one second and the close button two
// seconds later, three in all.
Routine UIRewardCarControler::RevealSequence(int position) {
    Reveal(position);
    // Removes the offer on the card already won while its group is still hidden. OnEnable turns
    // all the children back on for the next showing.
    if (auto* v = Child(objVideo.get(), position)) v->SetActive(false);
    if (objClaim) objClaim->SetActive(true);
    if (auto* c = Child(objClaim.get(), position)) c->SetActive(true);
    co_await Seconds(1);
    if (objVideo) objVideo->SetActive(true);
    co_await Seconds(2);
    if (Hide) {
        // Binds only if there is no live connection, so the close handler runs once per click.
        if (!hideClick_) hideClick_ = Hide->onClick.Add(this, &UIRewardCarControler::ListenerHide);
        Hide->gameObject().SetActive(true);
    }
}

// Here k is 1 to 3, so the card and the claim mark use k - 1. For k = 2 it reveals position 1 and
// unlocks selectCar2.
void UIRewardCarControler::VideoClaim(int k) {
    SoundManager::PlayButonClick();
    Ref<UIRewardCarControler> self(this);
    MenuServices::Get().ShowVideoReward(
        [self, k](bool success) {
            // The result arrives through a callback, so the panel is checked again first. A failed
            // video changes nothing and leaves the offers up for another try.
            if (!success || !self) return;
            self->Reveal(k - 1);
            const int v = self->selectCar(k);
            GameDefault::SetVehicleOpen(v);
            GameDefault::SelectVehicle(v);
            if (auto* c = Child(self->objClaim.get(), k - 1)) c->SetActive(true);
            // Hiding the whole group after a success limits the offer to one extra vehicle.
            if (self->objVideo) self->objVideo->SetActive(false);
        },
        "VideoRewardVehicle", "default");
}

void UIRewardCarControler::ListenerHide() {
    SoundManager::PlayButonClick();
    if (auto* a = GetComponent<UIAnim>()) {
        a->Hide();
    } else {
        gameObject().SetActive(false);
    }
}

}  // namespace wy

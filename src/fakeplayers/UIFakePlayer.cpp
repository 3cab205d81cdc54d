/*
 * Animates a ranking list row by row and fills the name tag of an opponent. UIFakePlayerOrder
 * numbers the entries and starts the rows at intervals; a row waits transparent at an offset
 * position until FillData fades it in and slides it home. UIFakePlayer keeps the entry it shows
 * and writes a positive rank back into it while its multi-player layout is active.
 */
#include "fakeplayers/UIFakePlayer.h"

#include "platform/Rendering.h"
#include "platform/Tween.h"
#include "util/StringExtend.h"

namespace wy {

// --- Ranking rows --------------------------------------------------------------------------

void UIFakePlayerContent::Awake() {
    if (!canvasGroup) canvasGroup = GetComponent<CanvasGroup>();
    if (!rectTransform) rectTransform = GetComponent<RectTransform>();
    // The position at Awake is the slide's destination, and OnEnable depends on startPos being
    // worked out from it here.
    originalPos = transform().localPosition();
    startPos = originalPos + startPosOffset;
}

// Puts the row back in its waiting state, which also undoes the enlargement left from an earlier
// showing as the player's row.
void UIFakePlayerContent::OnEnable() {
    if (canvasGroup) canvasGroup->alpha = 0;
    transform().localPosition(startPos);
    transform().localScale(Vector3::one());
}

void UIFakePlayerContent::FillData(const FakePlayerBase& data) {
    if (avatar) avatar->sprite = data.avatar;
    if (displayName) displayName->text = StringExtend::ToUpper(data.name);
    if (rank) rank->text = std::to_string(data.order);
    Tweens::Kill(&gameObject());
    if (canvasGroup) {
        CanvasGroup* group = canvasGroup.get();
        // The fade below is registered with the group as its target, so killing the tweens of the
        // game object is not enough to stop an earlier fade.
        Tweens::Kill(group);
        Tweens::To([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 1,
                   0.25f)
            .SetEase(Ease::InCubic)
            .SetTarget(group);
    }
    Transform& t = transform();
    Tween move = Tweens::DOLocalMove(t, originalPos, 0.5f).SetEase(Ease::InCubic);
    if (data.isPlayer) {
        if (background) background->color = colorPlayer;
        if (displayName) displayName->color = Color::white();
        // The row can be destroyed while the tweens run, so the callbacks hold a Ref and test it.
        // The slide takes 0.5 s, the growth to 1.2 another 0.25 s and the settling to 1.1 a last
        // 0.125 s.
        Ref<GameObject> row(&gameObject());
        move.OnComplete([row] {
            if (!row) return;
            Tweens::DOScale(row->transform(), 1.2f, 0.25f)
                .SetEase(Ease::OutCubic)
                .OnComplete([row] {
                    if (row)
                        Tweens::DOScale(row->transform(), 1.1f, 0.125f).SetEase(Ease::OutCubic);
                });
        });
    } else {
        if (background) background->color = colorOther;
        if (displayName) displayName->color = Color{1, 1, 1, 186.0f / 255.0f};
    }
}

// The list is taken by value because the routine suspends between rows and the caller's list may
// be refilled meanwhile. The entries are still shared, so the caller sees the new `order` values.
Routine UIFakePlayerOrder::DOFillData(std::vector<std::shared_ptr<FakePlayerBase>> playerList) {
    for (size_t i = 0; i < rankList.size(); ++i) {
        auto& row = rankList[i];
        if (!row) continue;
        // A null entry hides its row but uses up its rank: with the second of three entries null,
        // the others are ranked 1 and 3.
        if (i < playerList.size() && playerList[i]) {
            playerList[i]->order = static_cast<int32_t>(i + 1);
            row->gameObject().SetActive(true);
            row->FillData(*playerList[i]);
            co_await Seconds(0.25);
        } else {
            row->gameObject().SetActive(false);
        }
    }
}

// --- Name tag ------------------------------------------------------------------------------

void UIFakePlayer::Awake() {
    gameObject().SetActive(false);
    if (rotationConstraint) {
        if (Camera* camera = Camera::main()) {
            if (canvas) canvas->worldCamera = camera;
            RotationConstraint::Source source{Ref<GameObject>(&camera->gameObject()), 1};
            // The camera takes the first source slot, and further sources stay as they are.
            auto& sources = rotationConstraint->sources;
            if (sources.empty())
                sources.push_back(source);
            else
                sources.front() = source;
            rotationConstraint->constraintActive = true;
        }
    }
    rank(-2);
}

void UIFakePlayer::rank(int value) {
    if (!showRankGroup || !rankGroup || !rankLabel) return;
    _rank = value;
    if (!contentMulti || !contentMulti->activeSelf()) {
        if (rankLabelOrder) rankLabelOrder->text = std::to_string(value);
        return;
    }
    if (value <= 0) {
        rankGroup->SetActive(false);
        return;
    }
    rankGroup->SetActive(true);
    // Written to the shared entry, so others holding it see the new rank.
    fakePlayerData->order = value;
    rankLabel->text = std::to_string(value);
}

void UIFakePlayer::FillData(const std::shared_ptr<FakePlayerBase>& data, bool fakeMulti) {
    // Refusing null keeps fakePlayerData valid for rank(), which dereferences it unchecked.
    if (!data) return;
    fakePlayerData = data;
    if (avatar) avatar->sprite = data->avatar;
    if (displayName) displayName->text = StringExtend::ToUpper(data->name);
    rank(-2);
    if (fakeMulti && contentMulti) contentMulti->SetActive(true);
    if (!fakeMulti && contentOrder) contentOrder->SetActive(true);
}

}  // namespace wy

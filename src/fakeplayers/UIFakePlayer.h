#pragma once
// The fake players on screen: a ranking list that fills in row by row, its rows, and the name
// tag that floats over an opponent turned towards the camera. Plain UI state; the renderer
// draws it.

#include <memory>
#include <vector>

#include "fakeplayers/FakePlayerData.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/RotationConstraint.h"
#include "platform/Routine.h"
#include "platform/UI.h"

namespace wy {

class UIFakePlayerContent : public Component {
  public:
    Ref<CanvasGroup> canvasGroup;
    Ref<Image> avatar;
    Ref<Text> displayName;
    Ref<GameObject> rankGroup;
    Ref<Text> rank;
    Ref<Image> background;
    Color colorPlayer{0, 1, 0, 1};
    Color colorOther{0.5f, 0.5f, 0.5f, 1};
    Ref<RectTransform> rectTransform;
    Vector3 startPosOffset;
    Vector3 originalPos;
    Vector3 startPos;

    void Awake() override;
    void OnEnable() override;
    // Shows the entry and slides the row in; the player's own row stays slightly enlarged.
    void FillData(const FakePlayerBase& data);
};

class UIFakePlayerOrder : public Component {
  public:
    std::vector<Ref<UIFakePlayerContent>> rankList;

    // Ranks the players in order and fills one row every 0.25 s; rows beyond the players are
    // hidden at once.
    Routine DOFillData(std::vector<std::shared_ptr<FakePlayerBase>> playerList);
};

class UIFakePlayer : public Component {
  public:
    Ref<Canvas> canvas;
    Ref<GameObject> contentOrder;  // the single-rank layout
    Ref<Text> rankLabelOrder;
    Ref<GameObject> contentMulti;  // the multi-player layout
    Ref<Image> avatar;
    Ref<Text> displayName;
    bool showRankGroup = true;
    Ref<GameObject> rankGroup;
    Ref<Text> rankLabel;
    Ref<RotationConstraint> rotationConstraint;
    int _rank = -1;
    std::shared_ptr<FakePlayerBase> fakePlayerData = std::make_shared<FakePlayerBase>();

    // Hidden until a caller shows it; turned to face the main camera.
    void Awake() override;
    void rank(int value);
    void FillData(const std::shared_ptr<FakePlayerBase>& data, bool fakeMulti);
};

}  // namespace wy

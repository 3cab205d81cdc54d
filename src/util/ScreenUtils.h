#pragma once
// Adapting the interface to the device: ScreenUtils watches a UI area, tells portrait from
// landscape, reduces the screen's aspect ratio and picks a scale factor from a fixed table of
// aspect-ratio bands (4:3, 16:9, 18:9, 21:9), announced through the band events the scene binds;
// it also measures the screen's diagonal in inches to tell tablets from phones.

#include "platform/ClassState.h"
#include "platform/Event.h"
#include "platform/GameObject.h"
#include "platform/Screen.h"
#include "platform/UI.h"

namespace wy {

struct UIScreenRect {
    // (-1, -1) at first, so that the first frame always counts as a change.
    Vector2 size{-1, -1};
    Vector2 position{-1, -1};
    Vector2 ratio{-1, -1};
};

std::string_view Name(ScreenOrientation o);

class ScreenUtils : public Component {
  public:
    // The area's rectangle: x, y from its pivot (as the rectangle's own local rectangle), size.
    struct Rect {
        float x = 0, y = 0, width = 0, height = 0;
    };

    Ref<RectTransform> uiRectTransform;
    static inline ScreenOrientation currentOrientation = ScreenOrientation::Portrait;
    static inline UIScreenRect uiScreenRect;
    Event<Vector2> onSizeChanged;
    Event<float> is43, is169, is189, is219;
    Rect uiRect;
    float screenRatio = 1.78f;

    void UpdateUIScreenRect();
    // Greatest common divisor, by Euclid.
    static int Factor(int a, int b);
    // The scale factor of screenRatio's band; raises the band's event when bound.
    float scaleRatio();
    float DeviceDiagonalSizeInInches();

    void Awake() override;
    void LateUpdate() override;
    // A fresh run: the class-wide fields at their first-frame values.
    static const ClassState classState;
};

}  // namespace wy

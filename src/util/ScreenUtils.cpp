/*
 * Each LateUpdate turns the watched area's box into a pivot-relative rectangle and compares it
 * with the class-wide uiScreenRect. A difference with positive sides leads to a recompute, which
 * stores the rectangle, orientation and ratio, raises onSizeChanged and then the event of the
 * matching scale band. Because uiScreenRect is static, all instances share one remembered
 * rectangle.
 */
#include "util/ScreenUtils.h"

#include <cmath>

#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/UILayout.h"

namespace wy {

std::string_view Name(ScreenOrientation o) {
    return o == ScreenOrientation::Landscape ? "Landscape" : "Portrait";
}

namespace {
// Compares the squared distance, so points less than about 0.00001 apart count as equal.
bool Same(Vector2 a, Vector2 b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy < 1e-10f;
}
}  // namespace

// A reference set beforehand wins, then the object's own RectTransform, then one found among its
// children.
void ScreenUtils::Awake() {
    if (!uiRectTransform) uiRectTransform = GetComponent<RectTransform>();
    if (!uiRectTransform)
        uiRectTransform = gameObject().GetComponentInChildren<RectTransform>(true);
}

const ClassState ScreenUtils::classState([] {
    currentOrientation = ScreenOrientation::Portrait;
    uiScreenRect = UIScreenRect{};
});

// Factor(1920, 1080) steps through (1080, 840), (840, 240), (240, 120) and (120, 0) and returns
// 120; two zeros give 0.
int ScreenUtils::Factor(int a, int b) {
    while (b != 0) {
        const int t = a % b;
        a = b;
        b = t;
    }
    return a;
}

void ScreenUtils::LateUpdate() {
    auto* rt = uiRectTransform.get();
    if (!rt) return;
    const auto box = UILayout::BoxOf(*rt);
    const Vector2 size{box.w, box.h};
    // The pivot is a fraction of the box: a centred pivot on a 1080 x 1920 box gives (-540, -960).
    const Vector2 position{-rt->pivot.x * box.w, -rt->pivot.y * box.h};
    if (Same(size, uiScreenRect.size) && Same(position, uiScreenRect.position)) return;
    uiRect = {position.x, position.y, size.x, size.y};
    // An area without size is not remembered in uiScreenRect, so it is tried again next frame, and
    // the ratio below never divides by zero from here.
    if (uiRect.width > 0 && uiRect.height > 0) {
        DeviceDiagonalSizeInInches();
        UpdateUIScreenRect();
    }
}

void ScreenUtils::UpdateUIScreenRect() {
    uiScreenRect.size = {uiRect.width, uiRect.height};
    uiScreenRect.position = {uiRect.x, uiRect.y};
    const int sw = Screen::width(), sh = Screen::height();
    // The floor of 1 keeps the divisions valid when both screen sides are 0.
    const int g = std::max(1, Factor(sw, sh));
    const float W = static_cast<float>(sw / g), H = static_cast<float>(sh / g);
    if (uiRect.width > uiRect.height) {
        currentOrientation = ScreenOrientation::Landscape;
        screenRatio = uiRect.width / uiRect.height;
        uiScreenRect.ratio = {W, H};
    } else {
        // A square area counts as portrait. The sides are swapped below, so a 1080 x 1920 screen
        // also stores (16, 9).
        currentOrientation = ScreenOrientation::Portrait;
        screenRatio = uiRect.height / uiRect.width;
        uiScreenRect.ratio = {H, W};
    }
    onSizeChanged.Invoke(uiScreenRect.size);
    // Needed for more than the log: this call raises the band event, after onSizeChanged.
    const float ratio = scaleRatio();
    Log::Info("Screen " + std::string(Name(currentOrientation)) + " scaleRatio " +
              Format::Float(ratio));
}

float ScreenUtils::scaleRatio() {
    const float r = screenRatio;
    // Widening shows the rounding of the float: 1.34f is slightly above the double 1.34 and so
    // falls into the 1.02 band.
    const double d = r;
    struct Band {
        float factor;
        Event<float>* event;
    };
    // 1.0 and 2.0 are single-precision bounds, the others double.
    const Band band = r <= 1.0f   ? Band{1.22f, &is43}
                      : d <= 1.34 ? Band{1.12f, &is43}
                      : d <= 1.67 ? Band{1.02f, &is169}
                      : d <= 1.78 ? Band{1.0f, &is169}
                      : r <= 2.0f ? Band{0.96f, &is189}
                      : d <= 2.06 ? Band{0.95f, &is189}
                                  : Band{0.9f, &is219};
    if (band.event->HasHandlers()) band.event->Invoke(band.factor);
    return band.factor;
}

float ScreenUtils::DeviceDiagonalSizeInInches() {
    const float dpi = Screen::dpi();
    // Pixels over dots per inch give inches: 1080 x 1920 at 400 dpi is 2.7 x 4.8, a diagonal of
    // about 5.5.
    const float w = static_cast<float>(Screen::width()) / dpi;
    const float h = static_cast<float>(Screen::height()) / dpi;
    const float inches = std::sqrt(w * w + h * h);
    Log::Info("Getting device inches: " + Format::Float(inches));
    if (inches > 6.5f) Log::Info("Tablets: " + Format::Float(inches));
    return inches;
}

}  // namespace wy

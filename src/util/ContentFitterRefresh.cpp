/*
 * Recomputes nested layouts when the component is enabled and when the watched text or its font
 * size differs from the last values seen. Both paths end in the recursive Refresh.
 */
#include "util/ContentFitterRefresh.h"

#include <exception>

#include "platform/Log.h"

namespace wy {

void ContentFitterRefresh::Awake() {
    rectTransform = GetComponent<RectTransform>();
}

void ContentFitterRefresh::OnEnable() {
    RefreshContentFitters();
}

void ContentFitterRefresh::LateUpdate() {
    auto* text = contentText.get();
    if (!text || (text->text == seen_ && text->fontSize == seenSize_)) return;
    // Stored before the refresh, so a refresh that throws is logged once and not repeated every
    // frame for the same text.
    seen_ = text->text;
    seenSize_ = text->fontSize;
    try {
        RefreshContentFitters();
    } catch (const std::exception& e) {
        Log::Error(std::string("[ContentFitterRefresh] ") + e.what());
    }
}

void ContentFitterRefresh::RefreshContentFitters() {
    if (rectTransform) Refresh(rectTransform.get());
}

void ContentFitterRefresh::Refresh(RectTransform* rect) {
    // A child without a rectangle arrives as null and, like an inactive one, ends the descent into
    // its branch.
    if (!rect || !rect->gameObject().activeInHierarchy()) return;
    // The deepest elements first, so every fitter sees its children's final sizes.
    for (auto* child : rect->transform().children())
        Refresh(child->gameObject().GetComponent<RectTransform>());
    if (auto* group = rect->GetComponent<LayoutGroup>()) {
        group->SetLayoutHorizontal();
        group->SetLayoutVertical();
    }
    if (auto* fitter = rect->GetComponent<ContentSizeFitter>()) fitter->SetLayoutNow();
}

}  // namespace wy

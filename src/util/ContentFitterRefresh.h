#pragma once
// Size-to-content panels around changing texts: whenever the watched text changes, the nested
// layout under this component's rectangle is computed again bottom-up (children first, then
// each layout group, then each size fitter), in the same frame. The rich-text variant watches a
// rich-text label and is otherwise the same.

#include <string>

#include "platform/GameObject.h"
#include "platform/UI.h"

namespace wy {

class ContentFitterRefresh : public Component {
  public:
    Ref<Text> contentText;  // may be absent
    Ref<RectTransform> rectTransform;

    void RefreshContentFitters();

    void Awake() override;
    void OnEnable() override;
    // The text's content is watched after each frame's updates.
    void LateUpdate() override;

  private:
    static void Refresh(RectTransform* rect);
    std::string seen_;
    int seenSize_ = 0;
};

class ContentFitterRichTextRefresh : public ContentFitterRefresh {};

}  // namespace wy

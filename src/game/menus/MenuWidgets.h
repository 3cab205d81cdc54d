#pragma once
// Small helpers the scene builders lay the interface out with: rectangles, labels, pictures,
// buttons and toggles in the canvas's reference resolution (1920 x 1080, origin at the centre).

#include <string>

#include "platform/GameObject.h"
#include "platform/UI.h"

namespace wy::widgets {

GameObject* Rect(const std::string& name, Transform* parent, Vector2 pos, Vector2 size);
Text* Label(const std::string& name, Transform* parent, const std::string& text, Vector2 pos,
            Vector2 size, int fontSize = 36);
Image* Picture(const std::string& name, Transform* parent, const std::string& sprite, Vector2 pos,
               Vector2 size);
// A button with a background picture and a centred label child named "Label".
Button* MakeButton(const std::string& name, Transform* parent, const std::string& label,
                   Vector2 pos, Vector2 size = {260, 96});
Toggle* MakeToggle(const std::string& name, Transform* parent, const std::string& label,
                   Vector2 pos);
// The label text of a button made by MakeButton.
Text* LabelOf(Button* b);

}  // namespace wy::widgets

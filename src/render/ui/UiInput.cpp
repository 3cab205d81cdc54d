/*
 * Translates SDL events into the game's own input. Handle takes one event at a time: keys and game
 * pads go to Input, while mouse, wheel and fingers go to EventSystem in drawable pixels, and both
 * can trigger EventSystem::Back. Window events pause or resume the engine and refresh the Screen
 * metrics. The object owns the opened game pads, keyed by SDL's instance id, and clears the shared
 * input state when destroyed.
 */
#include "render/ui/UiInput.h"

#include "platform/Engine.h"
#include "platform/EventSystem.h"
#include "platform/Log.h"
#include "platform/Screen.h"

namespace wy::render::ui {

namespace {

// Count stands for a button the game has no name for; Handle drops it. PadAxisOf does the same for
// axes.
PadButton PadButtonOf(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::South;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::East;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::West;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::North;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return PadButton::Guide;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DPadRight;
        default:
            return PadButton::Count;
    }
}

PadAxis PadAxisOf(Uint8 a) {
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return PadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY:
            return PadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return PadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return PadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return PadAxis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return PadAxis::RightTrigger;
        default:
            return PadAxis::Count;
    }
}

}  // namespace

// Scancodes name a key's place on the keyboard, not the letter its layout prints there. The range
// cases rely on KeyCode listing its letters, digits 1 to 9 and F keys without gaps and in SDL's
// order; C, for example, is A + 2 on both sides.
KeyCode KeyFromScancode(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (s - SDL_SCANCODE_F1));
    switch (s) {
        // Apart from the range above because SDL places 0 after 9, not before 1.
        case SDL_SCANCODE_0:
            return KeyCode::Alpha0;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_RETURN:
            return KeyCode::Return;
        case SDL_SCANCODE_ESCAPE:
            return KeyCode::Escape;
        case SDL_SCANCODE_AC_BACK:
            return KeyCode::Escape;  // a phone's back key
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL:
            return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return KeyCode::RightControl;
        default:
            return KeyCode::None;
    }
}

UiInput::UiInput(SDL_Window* window) : window_(window) {
    // Failing here costs only the game pads, so it is a warning and the other input still works.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning(std::string("[Input] no game pads: ") + SDL_GetError());
    // Gives Screen its sizes before the first window event arrives.
    UpdateScreen();
}

UiInput::~UiInput() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    pads_.clear();
    // Input and EventSystem outlive this object, so held keys and pressed pointers are cleared
    // here; their release events would have nobody left to report them.
    Input::classState.Reset();
    EventSystem::CancelAll();
}

// SDL gives mouse positions in window units, which on a high-density display are larger than
// pixels: with a window 800 wide and a drawable of 1600, x 100 becomes 200. A window size of 0
// leaves the value as it is, avoiding the division.
Vector2 UiInput::Pixel(float x, float y) const {
    int lw = 0, lh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &lw, &lh);
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    const float rx = lw > 0 ? static_cast<float>(pw) / lw : 1;
    const float ry = lh > 0 ? static_cast<float>(ph) / lh : 1;
    return {x * rx, y * ry};
}

void UiInput::UpdateScreen() {
    if (!window_) return;
    ScreenMetrics m;
    SDL_GL_GetDrawableSize(window_, &m.width, &m.height);
    // The window is the phone or tablet screen the game is made for.
    m.dpi = Screen::StandInDpi(m.width, m.height);
    // A window has no notch or rounded corners to avoid, so the safe area is all of it.
    m.safeX = m.safeY = 0;
    m.safeW = static_cast<float>(m.width);
    m.safeH = static_cast<float>(m.height);
    Screen::Set(m);
}

void UiInput::Pause(bool paused) {
    // Losing focus, being minimized and being hidden can arrive one after the other for a single
    // event on the user's side; only a real change is passed on.
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) {
        // Nothing stays held while the window is away.
        Input::ReleaseAll();
        EventSystem::CancelAll();
    }
    // Sent last, so the game hears of a pause when the held input is already released.
    Engine::SendApplicationPause(paused);
}

void UiInput::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const KeyCode k = KeyFromScancode(e.key.keysym.scancode);
            // Keys without a KeyCode reach neither Input nor onKeyPressed.
            if (k == KeyCode::None) break;
            const bool down = e.type == SDL_KEYDOWN;
            Input::SetKey(k, down);
            // A held key sends repeated down events. Those may set the key again, but going back
            // and onKeyPressed happen once per press.
            if (down && !e.key.repeat) {
                if (k == KeyCode::Escape) EventSystem::Back();
                if (onKeyPressed) onKeyPressed(k);
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also makes mouse events out of touches. Fingers have their own case below, so
            // without this check one tap would press twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            const Vector2 p = Pixel(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN)
                EventSystem::PointerDown(EventSystem::kMouse, p);
            else
                EventSystem::PointerUp(EventSystem::kMouse, p);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // Kept in window units and converted when used, because the wheel case takes the
            // pointer's position from here. It is stored even with no button held, when no move is
            // sent.
            mouseX_ = static_cast<float>(e.motion.x);
            mouseY_ = static_cast<float>(e.motion.y);
            if (e.motion.state & SDL_BUTTON_LMASK)
                EventSystem::PointerMove(EventSystem::kMouse, Pixel(mouseX_, mouseY_));
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // With flipped (natural) scrolling SDL reports both directions reversed; this turns
            // them back to the usual sense.
            const float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            EventSystem::Wheel(Pixel(mouseX_, mouseY_), {dir * static_cast<float>(e.wheel.x),
                                                         dir * static_cast<float>(e.wheel.y)});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            int pw = 0, ph = 0;
            SDL_GL_GetDrawableSize(window_, &pw, &ph);
            // Finger positions come as fractions of the window from 0 to 1, so they are scaled
            // straight to the drawable: 0.5 on a width of 1080 is 540. Pixel would be wrong for
            // them.
            const Vector2 p{e.tfinger.x * pw, e.tfinger.y * ph};
            // Fingers after the mouse: 1 onwards.
            const int id = 1 + static_cast<int>(e.tfinger.fingerId & 0xFFFF);
            if (e.type == SDL_FINGERDOWN)
                EventSystem::PointerDown(id, p);
            else if (e.type == SDL_FINGERUP)
                EventSystem::PointerUp(id, p);
            else
                EventSystem::PointerMove(id, p);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                // In this event, which is a device index that can change as pads come and go; the
                // removal, button and axis events carry the instance id, so that is the key.
                const SDL_JoystickID id =
                    SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                // SDL counts the opens of a controller, so a pad reported twice is closed once to
                // give the second open back, and the first stays valid.
                if (pads_.count(id)) {
                    SDL_GameControllerClose(pad);
                    break;
                }
                pads_[id] = pad;
                Input::PadConnected(id);
                Log::Info(std::string("[Input] game pad connected: ") +
                          SDL_GameControllerName(pad));
            }
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(e.cdevice.which);
            // A device that was never opened here, or is already gone.
            if (it == pads_.end()) break;
            SDL_GameControllerClose(it->second);
            pads_.erase(it);
            // Takes the id from the event, since the iterator is no longer valid after the erase.
            Input::PadDisconnected(e.cdevice.which);
            Log::Info("[Input] game pad disconnected");
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const PadButton b = PadButtonOf(e.cbutton.button);
            if (b == PadButton::Count) break;
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            Input::SetPadButton(e.cbutton.which, b, down);
            // Acts on the press alone, or one push would go back twice.
            if (down && (b == PadButton::Back || b == PadButton::East)) EventSystem::Back();
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const PadAxis a = PadAxisOf(e.caxis.axis);
            // Scales SDL's 16-bit range so that full deflection, 32767, gives 1 and rest gives 0.
            if (a != PadAxis::Count) Input::SetPadAxis(e.caxis.which, a, e.caxis.value / 32767.0f);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    Pause(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    Pause(false);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                // Another display may have another pixel density, which changes the drawable size
                // even when the window's own size stays.
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    UpdateScreen();
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

}  // namespace wy::render::ui

#pragma once
// The hidden tester switches: the debug mode (ten taps on the version label) and the admin flag,
// both kept in the preference store. While the debug mode is on, analytics stays silent and the
// remote configuration ignores its cache.

#include "platform/ClassState.h"
#include "platform/Event.h"
#include "platform/GameObject.h"
#include "platform/LiveInstance.h"

namespace wy {

class DebugMode : public Component {
  public:
    static constexpr const char* kPrefKey = "DebugModeIsOn";

    // Reads the stored switch (1 = on) and remembers it in `isOn`.
    static bool IsOn();
    // Stores, saves and announces a change; an unchanged value does nothing.
    static void IsOn(bool value);
    // Taps of this launch on the live instance; 0 without one.
    static int Count();
    // The tenth tap turns the mode on; one more turns it off and restarts the count.
    static void Count(int value);

    static DebugMode* Instance() { return instance_.get(); }

    static inline bool isOn = false;
    static Event<bool> OnChanged;

    int count = 0;

    void Awake() override;
    void Start() override;

    static const ClassState classState;

  private:
    static inline LiveInstance<DebugMode> instance_;
};

// Relays the debug switch to scene events, e.g. to show a test panel.
class DebugModeListenner : public Component {
  public:
    Event<> debugIsOn;
    Event<> debugIsOff;

    void Awake() override;

  private:
    void OnDebugChanged(bool value);
    Connection changed_;
};

// A stored switch for tools; nothing in the game acts on it.
class AdminMode : public Component {
  public:
    static constexpr const char* kPrefKey = "admin_mode";

    static bool IsOn();
    static void IsOn(bool value);
    static AdminMode* Instance() { return instance_.get(); }

    static inline bool isOn = false;
    static Event<bool> OnAdminModeChanged;

    void Awake() override;

    static const ClassState classState;

  private:
    static inline LiveInstance<AdminMode> instance_;
};

}  // namespace wy

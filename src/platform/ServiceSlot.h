#pragma once
// Where a scene installs an interface object that code calls through, instead of static hooks:
// the installed object answers while the object it was installed on lives, the interface's own
// defaults (its virtual functions as written) otherwise. Installing again replaces the last one.
//
//   class SessionServices {                                  // the interface
//     public:
//       virtual ~SessionServices() = default;
//       virtual void ShowBanner();                           // the real call
//       static SessionServices& Get() { return Slot().Get(); }
//   };
//   class WatchedSession : public SessionServices { void ShowBanner() override { ++banners; } };
//
//   Slot().Install(sceneObject, std::make_unique<WatchedSession>());  // ends with sceneObject
//   SessionServices::Get().ShowBanner();
//
// Calls come from the main thread only.

#include <memory>

#include "platform/GameObject.h"

namespace wy {

template <typename I>
class ServiceSlot {
  public:
    I& Install(GameObject& owner, std::unique_ptr<I> services) {
        auto* holder = owner.AddComponent<Holder>();
        holder->services = std::move(services);
        holder_ = Ref<Holder>(holder);
        return *holder->services;
    }

    I& Get() {
        if (auto* h = holder_.get(); h && h->services) return *h->services;
        return defaults_;
    }

  private:
    class Holder : public Component {
      public:
        std::unique_ptr<I> services;
    };
    Ref<Holder> holder_;
    I defaults_;
};

}  // namespace wy

#pragma once
// The frame loop. Per frame, in this order: clock and time, frame hooks (the simulated
// services deliver what is due), Start for new components, fixed steps (FixedUpdate, then the
// fixed systems such as physics with their trigger and collision callbacks), Update, routines
// waiting for the next frame or for seconds and delayed calls, tweens, LateUpdate, routines
// waiting for the end of the frame, deferred destroys, then a pending scene change.

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "platform/Event.h"
#include "platform/Routine.h"
#include "platform/Time.h"

namespace wy {

class Object;
class Component;
class GameObject;

// All live components of kind T on active objects (or all, with includeInactive), in creation
// order; defined with the object model, which it reaches through the engine's type registry.
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

class Engine {
  public:
    // Starts a fresh world with the given clock (a simulated clock when null). The calling
    // thread becomes the main thread.
    static void Init(std::unique_ptr<Clock> clock = nullptr);
    // Destroys every object (scene and surviving ones alike), routines, tweens and hooks.
    static void Shutdown();
    static bool IsRunning();

    // Runs one frame.
    static void Step();
    static void RunFrames(int n);

    static bool IsMainThread();
    static std::thread::id MainThreadId();

    // Hooks run at the start of each frame, after time has advanced. Each stays until its
    // connection goes or the world shuts down.
    static Connection AddFrameHook(std::function<void()> hook);
    // Systems run once per fixed step, after FixedUpdate (physics lives here).
    static Connection AddFixedSystem(std::function<void(float)> system);
    // Systems run once per frame after LateUpdate's routines, before deferred destroys
    // (rendering hooks here).
    static Connection AddLateSystem(std::function<void()> system);

    // Application focus: the host sends pause when the app goes to the background.
    static void SendApplicationPause(bool paused);
    // Calls OnApplicationQuit everywhere and asks the loop to stop.
    static void Quit();
    static bool QuitRequested();
    static Event<bool>& OnApplicationPauseEvent();
    static Event<>& OnApplicationQuitEvent();

    static void ForEachComponent(const std::function<void(Component*)>& fn);
    static void ForEachObject(const std::function<void(GameObject*)>& fn);
    static size_t ObjectCount();
    static size_t RoutineCount();

    // Groups object creation: components created inside wake (Awake, OnEnable) only when the
    // outermost group closes, in creation order, so builders can wire references first.
    class BuildScope {
      public:
        BuildScope();
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;
    };

  private:
    // The object model, routines and scenes call in here; nothing outside the runtime does.
    friend class Transform;
    friend class Component;
    friend class GameObject;
    friend class SceneManager;
    friend void Destroy(GameObject* obj);
    friend void Destroy(Component* component);
    friend void DontDestroyOnLoad(GameObject* obj);
    friend void RoutineSuspend(std::coroutine_handle<> h, WaitKind kind, double value,
                               std::function<bool()> pred);
    template <typename T>
    friend std::vector<T*> FindObjectsOfType(bool includeInactive);

    static void RegisterObject(std::shared_ptr<GameObject> obj);
    static void ComponentAttached(Component* c, const std::type_info& type);
    // Awake and OnEnable of a new component, when its object is active.
    static void Wake(Component* c);
    // Appends the live components whose type passes `is` (asked once per concrete type), in
    // creation order. FindObjectsOfType goes through here.
    static void ComponentsOfType(const std::type_info& query, bool (*is)(Component*),
                                 std::vector<Component*>& out);
    static void ObjectActivationChanged(GameObject* obj, bool nowActive);
    static void ComponentEnabledChanged(Component* c, bool nowEnabled);
    static void MarkDestroy(Object* obj);
    static void MarkDontDestroyOnLoad(GameObject* obj);
    static int ActiveSceneHandle();
    static void SetActiveSceneHandle(int handle);
    static void DestroySceneObjects(int sceneHandle);
    // Runs the deferred destroys now (scene changes, shutdown).
    static void FlushDestroys();
    static void RunDestroys();  // the same, with a world
    static RoutineId StartRoutine(Component* owner, Routine routine);
    static void StopRoutine(Component* owner, RoutineId id);
    static void StopAllRoutines(Component* owner);
    static void AddInvoke(Component* owner, const std::string& name, double delay, double repeat);
    static void CancelInvoke(Component* owner, const std::string* name);
    static bool IsInvoking(const Component* owner, const std::string* name);
    static void SuspendCurrent(std::coroutine_handle<> h, WaitKind kind, double value,
                               std::function<bool()> pred);
    // Scene changes requested during a frame run after it (see SceneManager).
    static void SetEndOfFrameAction(std::function<void()> action);
};

}  // namespace wy

#include "app/App.h"

#include "platform/Engine.h"

namespace wy {
int RunApp(int, char**) {
    Engine::Init();
    Engine::RunFrames(10);
    Engine::Shutdown();
    return 0;
}
}  // namespace wy

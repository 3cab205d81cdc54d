#pragma once
// The object whose collider touched a trigger volume.
#include "platform/GameObject.h"

namespace wy {
GameObject& TriggerSource(Collider& other);
}

/*
 * Keeps the ordered list of route points and the index of the one reached last. Awake fills the
 * list; after that the checkpoint triggers call SetPos on entry and CheckPointOut on exit.
 */
#include "game/session/LevelControler.h"

#include <functional>

#include "platform/Log.h"

namespace wy {

namespace {
// The level's own point of that tag, else any active one in the scene.
GameObject* FindTagged(GameObject& root, std::string_view tag) {
    // Depth first, starting with the root itself; a std::function because the lambda calls itself.
    std::function<GameObject*(Transform&)> walk = [&](Transform& t) -> GameObject* {
        if (t.gameObject().CompareTag(tag)) return &t.gameObject();
        for (auto* c : t.children())
            if (auto* g = walk(*c)) return g;
        return nullptr;
    };
    if (auto* g = walk(root.transform())) return g;
    return GameObject::FindWithTag(tag);
}
}  // namespace

void LevelControler::Awake() {
    Instance.Replace(this);
    startPoint = FindTagged(gameObject(), "StartPoint");
    finishPoint = FindTagged(gameObject(), "FinishPoint");
    if (startPoint) thisPos = startPoint->transform().position();
    listCheck.clear();
    // Start and finish are added even when null, so index 0 stays the start and the last index the
    // finish: three checkpoints give five points.
    listCheck.push_back(startPoint);
    if (checkPoint)
        for (auto* c : checkPoint->transform().children()) listCheck.emplace_back(&c->gameObject());
    listCheck.push_back(finishPoint);
}

bool LevelControler::PointAt(int i, Vector3& out) const {
    if (i < 0 || i >= PointCount() || !listCheck[i]) return false;
    out = listCheck[i]->transform().position();
    return true;
}

void LevelControler::SetPos(Vector3 pos) {
    thisPos = pos;
    // Finds the index by position; with no match numberPos stays as it was, and with several the
    // last wins.
    for (int i = 0; i < PointCount(); ++i) {
        Vector3 p;
        if (PointAt(i, p) && Vector3::Approximately(p, pos)) numberPos = i;
    }
}

void LevelControler::CheckPointOut(Vector3) {
    Vector3 next, here;
    if (!PointAt(numberPos + 1, next) || !PointAt(numberPos, here)) {
        Log::Warningf("[Level] checkpoint left at point {} with no point after it", numberPos);
        return;
    }
    if (!player) return;
    // Farther from the next point than the checkpoint itself means the vehicle left backwards.
    // With 10 m between the points, leaving at 12 m lowers the index and at 8 m keeps it.
    if (Vector3::Distance(player->transform().position(), next) > Vector3::Distance(here, next))
        numberPos -= 1;
}

}  // namespace wy

/*
 * Turns a list of road points into steering, pedal, boost and flip decisions, one frame at a time.
 * SetPath has to come first; Drive then moves index_ to the path point nearest the vehicle, and
 * the look-ahead helpers measure along the path from that point. Timers carried from frame to
 * frame decide when the vehicle counts as stuck or tipped over.
 */
#include "app/BotDriver.h"

#include <algorithm>
#include <cmath>

namespace wy {

namespace {
Vector3 Flat(Vector3 v) {
    return {v.x, 0, v.z};
}
// Positive from +z towards +x: (0,0,1) to (1,0,0) gives 90. The clamp matters because rounding can
// push the dot product past 1, where acos returns NaN.
float SignedAngle(Vector3 from, Vector3 to) {
    from = Flat(from).normalized();
    to = Flat(to).normalized();
    float dot = std::clamp(Vector3::Dot(from, to), -1.0f, 1.0f);
    float a = std::acos(dot) * kRad2Deg;
    return Vector3::Cross(from, to).y >= 0 ? a : -a;
}
}  // namespace

void BotDriver::SetPath(std::vector<Point> path) {
    path_ = std::move(path);
    along_.assign(path_.size(), 0);
    for (size_t i = 1; i < path_.size(); ++i)
        along_[i] = along_[i - 1] + Vector3::Distance(path_[i - 1].position, path_[i].position);
    index_ = 0;
    // Keeps the first Drive on a new path from measuring a jump against a position on the old one.
    havePos_ = false;
}

int BotDriver::Nearest(Vector3 p, int from, int to) const {
    int best = from;
    float bestD = 1e30f;
    for (int i = std::max(0, from); i < std::min<int>(to, path_.size()); ++i) {
        float d = (path_[i].position - p).sqrMagnitude();
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

Vector3 BotDriver::PointAhead(float distance) const {
    float target = along_[index_] + distance;
    for (size_t i = index_; i < path_.size(); ++i)
        if (along_[i] >= target) return path_[i].position;
    return path_.back().position;
}

float BotDriver::HeadingChange(float distance) const {
    // the largest turn between here and `distance` ahead, in degrees
    float start = along_[index_];
    size_t i = index_;
    Vector3 base;
    bool haveBase = false;
    float most = 0;
    for (; i + 1 < path_.size() && along_[i] <= start + distance; ++i) {
        Vector3 seg = path_[i + 1].position - path_[i].position;
        if (Flat(seg).sqrMagnitude() < 0.01f) continue;
        if (!haveBase) {
            base = seg;
            haveBase = true;
            continue;
        }
        // Compared with the first segment, not the previous one, so a gentle bend adds up:
        // headings of 0, 5, 10 and 15 degrees give 15.
        most = std::max(most, std::fabs(SignedAngle(base, seg)));
    }
    return most;
}

float BotDriver::AdvisedSpeed(float distance) const {
    float start = along_[index_];
    float best = 0;
    for (size_t i = index_; i < path_.size() && along_[i] <= start + distance; ++i)
        if (path_[i].speed > 0 && (best == 0 || path_[i].speed < best)) best = path_[i].speed;
    return best;
}

BotDriver::Decision BotDriver::Drive(const View& v) {
    Decision d;
    if (path_.size() < 2) return d;
    // where on the road: near the last place, or anywhere after a put-back
    bool jumped = havePos_ && Vector3::Distance(v.position, lastPos_) > 8;
    if (jumped) {
        index_ = Nearest(v.position, 0, static_cast<int>(path_.size()));
        flipsHere_ = 0;
    } else {
        // The narrow window keeps the index from leaping to another stretch of road that passes
        // close by.
        index_ = Nearest(v.position, std::max(0, index_ - 3), index_ + 30);
    }
    lastPos_ = v.position;
    havePos_ = true;

    float mps = v.speedKmh / 3.6f;
    float look = std::clamp(5.0f + mps * 0.6f, 6.0f, 22.0f);
    Vector3 target = PointAhead(look);
    float angle = SignedAngle(v.forward, target - v.position);

    // speed for what is coming: advised sections, and the sharpest turn ahead
    float turn = HeadingChange(30);
    float want = v.topSpeedKmh;
    // A 50 degree turn gives 90 - 45 = 45 km/h; from about 69 degrees on, the floor of 28 holds.
    if (turn > 10) want = std::min(want, std::max(28.0f, 90.0f - turn * 0.9f));
    float advised = AdvisedSpeed(std::max(25.0f, mps * 2.5f));
    if (advised > 0) want = std::min(want, advised);
    float here = AdvisedSpeed(3);
    if (std::fabs(angle) > 35) want = std::min(want, 25.0f);

    if (reverseFor_ > 0) {
        // backing out of something, steering the other way
        reverseFor_ -= v.dt;
        d.input.brake = 1;
        d.input.steer = angle > 0 ? -1.0f : 1.0f;
        return d;
    }
    d.input.steer = std::clamp(angle / 25.0f, -1.0f, 1.0f);
    // Between want - 2 and want + 6 a light throttle holds the speed. With want at 50, driving 60
    // brakes at 0.5.
    if (v.speedKmh < want - 2) {
        d.input.throttle = 1;
    } else if (v.speedKmh > want + 6) {
        d.input.brake = std::clamp((v.speedKmh - want) / 20.0f, 0.3f, 1.0f);
    } else {
        d.input.throttle = 0.35f;
    }
    // boost only where the road runs straight a good way and nothing asks for care
    d.input.boost = d.input.throttle >= 1 && advised == 0 && here == 0 && turn < 6 &&
                    HeadingChange(60) < 8 && AdvisedSpeed(70) == 0 && v.boostReserve >= 5 &&
                    v.speedKmh > 25;

    // stuck or on its back: the button that rights it, or back out after repeated tries
    sinceFlip_ += v.dt;
    upsideFor_ = v.up.y < 0.35f ? upsideFor_ + v.dt : 0;
    // Slowness counts as stuck only under throttle; one frame without it restarts the count.
    stuckFor_ = (v.speedKmh < 3 && d.input.throttle > 0) ? stuckFor_ + v.dt : 0;
    if ((upsideFor_ > 1.0f || stuckFor_ > 2.5f) && sinceFlip_ > 1.5f) {
        // An upright vehicle still stuck after two flip presses backs out for 1.2 s instead of
        // pressing a third time.
        if (stuckFor_ > 2.5f && upsideFor_ == 0 && flipsHere_ >= 2) {
            reverseFor_ = 1.2f;
            flipsHere_ = 0;
        } else {
            d.pressFlip = true;
            ++flips_;
            ++flipsHere_;
        }
        sinceFlip_ = 0;
        stuckFor_ = 0;
        upsideFor_ = 0;
    }
    return d;
}

}  // namespace wy

/*
 * Eases a camera's heading and position towards a spot behind the target, then aims it from where
 * it ended up.
 */
#include "platform/physics/FollowCamera.h"

#include <cmath>

namespace wy {

namespace {
float HeadingOf(const Quaternion& q) {
    Vector3 f = q * Vector3::forward();
    // A target facing straight up or down has no heading, so 0 is used.
    if (f.x * f.x + f.z * f.z < 1e-8f) return 0;
    return std::atan2(f.x, f.z) * kRad2Deg;
}
float WrapDegrees(float d) {
    // 190 becomes -170: fmod(370, 360) = 10, less 180.
    d = std::fmod(d + 180.0f, 360.0f);
    if (d < 0) d += 360.0f;
    return d - 180.0f;
}
}  // namespace

void FollowCameraStep(FollowCameraState& st, const Pose& target, const FollowCameraSettings& s,
                      float dt) {
    float want = HeadingOf(target.rotation);
    float posBlend = 1.0f, headBlend = 1.0f;
    if (st.placed) {
        dt = std::max(dt, 0.0f);
        // The exponential makes the easing independent of the step length: two steps of dt/2 leave
        // the same remainder as one of dt.
        posBlend = 1.0f - std::exp(-s.positionDamping * dt);
        headBlend = 1.0f - std::exp(-s.headingDamping * dt);
    }
    // Wrapping the difference takes the short way round: from 170 to -170 is +20, not -340.
    st.heading = WrapDegrees(st.heading + WrapDegrees(want - st.heading) * headBlend);
    Quaternion yaw = Quaternion::AngleAxis(st.heading, Vector3::up());
    Vector3 desired =
        target.position - (yaw * Vector3::forward()) * s.distance + Vector3::up() * s.height;
    st.pose.position = st.placed ? Vector3::Lerp(st.pose.position, desired, posBlend) : desired;
    Vector3 look = target.position + Vector3::up() * s.lookHeight;
    st.pose.rotation = Quaternion::LookRotation(look - st.pose.position);
    st.placed = true;
}

}  // namespace wy

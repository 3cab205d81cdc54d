// Particles: what the effect components hold becomes particles that are emitted, move, fade and
// go; how many follows the quality preset.
#include <gtest/gtest.h>

#include <cmath>

#include "RenderFixture.h"
#include "render/Particles.h"

namespace wy::render::test {
namespace {

// Drives particle effects in two ways: by stepping a ParticleField by hand with a chosen density,
// and by presenting whole frames and looking at the picture. The field is never handed an effect;
// its Update finds the ones in the scene, so a test just creates one, calls Play and updates.
// Effects made here live one second, which is why waits of a little more than that are enough to
// empty the field.
ParticleEffect* Effect(bool looping, int maxParticles) {
    auto* fx = GameObject::Create("Sparks")->AddComponent<ParticleEffect>();
    fx->looping = looping;
    fx->maxParticles = maxParticles;
    fx->lifetime = 1;
    return fx;
}

class ParticleFieldTest : public wy::test::Harness {
  protected:
    // Advances the field by `seconds` in frames of 1/60 s.
    void Advance(float seconds, float density = 1) {
        // Adding a half rounds to the nearest frame, so 0.3 s is 18 updates even if the product
        // falls just short. Engine frames do not run here.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i)
            field.Update(1.0f / 60, density);
    }
    ParticleField field;
};

TEST_F(ParticleFieldTest, ABurstThrowsItsParticlesAtEveryPlayAndTheyGoWithTheirLife) {
    ParticleEffect* fx = Effect(false, 40);
    field.Update(1.0f / 60, 1);
    EXPECT_EQ(field.alive(), 0u) << "nothing before Play";
    fx->Play();
    field.Update(1.0f / 60, 1);
    EXPECT_EQ(field.alive(), 40u);
    std::vector<ParticleSprite> sprites;
    field.Collect(sprites);
    ASSERT_EQ(sprites.size(), 40u);
    Vector3 start = sprites[0].position;
    Advance(0.3f);
    EXPECT_EQ(field.alive(), 40u) << "a burst does not refill";
    // Emptied first, so that sprites[0] comes from the new collection and can be compared with its
    // earlier position.
    sprites.clear();
    field.Collect(sprites);
    EXPECT_GT(Vector3::Distance(sprites[0].position, start), 0.3f) << "thrown out";
    EXPECT_LT(sprites[0].color.a, 1.0f) << "fading towards the end colour";
    Advance(1.0f);
    EXPECT_EQ(field.alive(), 0u);
    fx->Play();
    fx->Play();  // two plays between updates count as one burst
    field.Update(1.0f / 60, 1);
    EXPECT_EQ(field.alive(), 40u);
}

TEST_F(ParticleFieldTest, ALoopingEffectKeepsItsParticlesAliveUntilItStops) {
    ParticleEffect* fx = Effect(true, 60);
    fx->Play();
    Advance(0.5f);
    // An even refill of 60 particles a second would have about 30 alive by now; the bounds leave
    // room for uneven emission.
    size_t half = field.alive();
    EXPECT_GT(half, 20u);
    Advance(2.0f);
    EXPECT_GT(field.alive(), 45u);
    EXPECT_LE(field.alive(), 60u);
    fx->Stop();
    Advance(1.1f);
    EXPECT_EQ(field.alive(), 0u) << "a stopped effect emits no more";
    fx->Play();
    // Switched off before any update has seen the Play, so not even a first particle may appear.
    fx->gameObject().SetActive(false);
    Advance(0.5f);
    EXPECT_EQ(field.alive(), 0u) << "an inactive one neither";
}

TEST_F(ParticleFieldTest, DensityScalesWhatIsEmittedAndADestroyedEffectsParticlesLiveOut) {
    ParticleEffect* fx = Effect(false, 100);
    fx->Play();
    // 100 x 0.35 = 35. The later updates at density 1 must not top the burst up.
    field.Update(1.0f / 60, 0.35f);
    EXPECT_EQ(field.alive(), 35u);
    Destroy(&fx->gameObject());
    RunFrames(1);
    field.Update(1.0f / 60, 1);
    EXPECT_EQ(field.alive(), 35u) << "sparks in the air stay when their source goes";
    Advance(1.1f);
    EXPECT_EQ(field.alive(), 0u);
}

TEST_F(RenderTest, ParticlesAreDrawnAndTheirNumberFollowsTheQualityPreset) {
    MakeCamera({0, 1, -6}, {0, 1, 0});
    ParticleEffect* fx = Effect(false, 200);
    fx->speed = 2;
    fx->size = 0.4f;
    fx->gravity = 0;
    fx->startColor = fx->endColor = {1, 1, 0.2f, 1};
    auto present = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            RunFrames(1);
            display_->Present();  // particles move with the frames drawn
        }
    };
    Texture2D without = Frame();
    fx->Play();
    present(10);
    Texture2D with = Frame();
    // Saved now because every Frame overwrites stats_.
    int full = stats_.particles;
    EXPECT_EQ(full, 200);
    EXPECT_GT(Differing(without, with, kW / 3, kH / 3, 2 * kW / 3, 2 * kH / 3), 100)
        << "the burst shows around its origin";

    // the same burst almost at the lens fades rather than filling the picture
    fx->transform().position({0, 1, -5.3f});
    // 90 frames are 1.5 s, longer than a particle lives, so the comparison picture holds none of
    // the first burst.
    present(90);
    Texture2D clear = Frame();
    fx->Play();
    present(2);
    Texture2D near = Frame();
    int strong = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            Color p = clear.GetPixel(x, y), q = near.GetPixel(x, y);
            strong += std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b) > 0.3f;
        }
    // At most about 460 of the 9216 pixels may change strongly; the 0.3 above is ten times what
    // Differs asks for.
    EXPECT_LT(strong, kW * kH / 20);
    fx->transform().position({0, 1, 0});

    QualitySettings::SetQualityLevel(0);  // fewer particles in the cheapest preset
    // Lets the burst at the lens die out, so that the count below is of the new one alone.
    present(90);
    fx->Play();
    Frame();
    EXPECT_EQ(stats_.particles,
              static_cast<int>(200 * QualitySettings::Presets()[0].particleDensity));
    EXPECT_LT(stats_.particles, full);
}

}  // namespace
}  // namespace wy::render::test

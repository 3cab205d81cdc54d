/*
 * Runs two worlds built by the same calls side by side, one using Bullet's own algorithm for
 * compound pairs and one using the registered CompoundPairCreateFunc, and demands exactly equal
 * results. After a step the test compares transforms and activation states by body index, then the
 * manifolds and their points in order. Two closing counts show that the scene really produced
 * contacts and that the registered algorithm took part. The order in which Build adds bodies
 * matters, because the test picks some of them by index.
 */
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <memory>
#include <typeinfo>
#include <vector>

#include "platform/physics/CompoundPairs.h"

namespace wy {
namespace {

// A bare Bullet world whose bodies are compounds, as the physics world makes them, with or
// without the algorithm for pairs of one-shape compounds.
struct RawWorld {
    // Members are destroyed in reverse order, so bodies go before the shapes they use, and the
    // world before its solver, broadphase and dispatcher. The dispatcher keeps a pointer to pairs,
    // declared ahead of it for that reason.
    btDefaultCollisionConfiguration config;
    bt::CompoundPairCreateFunc pairs;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    explicit RawWorld(bool withPairs) {
        // Replaces the entry the configuration supplied. This must happen before the first step,
        // because a pair keeps the algorithm it was given.
        if (withPairs)
            dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE,
                                                   COMPOUND_SHAPE_PROXYTYPE, &pairs);
        world.setGravity(btVector3(0, -9.81f, 0));
    }
    ~RawWorld() {
        // The bodies are destroyed before the world, whose own destructor would otherwise still
        // reach them through its object list.
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    struct Part {
        btVector3 half;
        btTransform local = btTransform::getIdentity();
    };
    // Builds a body from boxes; a mass of zero makes it static. Bullet stores bare pointers to the
    // child shapes and to the compound, so shapes owns both.
    btRigidBody* Add(const std::vector<Part>& parts, float mass, const btTransform& at) {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
        for (const auto& p : parts) {
            shapes.push_back(std::make_unique<btBoxShape>(p.half));
            compound->addChildShape(p.local, shapes.back().get());
        }
        btVector3 inertia(0, 0, 0);
        if (mass > 0) compound->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
        info.m_startWorldTransform = at;
        info.m_friction = 0.6f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        shapes.push_back(std::move(compound));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }

    // Ground, a leaning tower of one-box bodies, a box held off its centre, a three-box and a
    // four-box body falling on the tower, a kinematic paddle sweeping through and a sensor box.
    void Build() {
        Add({{btVector3(20, 0.5f, 20)}}, 0,
            btTransform(btQuaternion::getIdentity(), {0, -0.5f, 0}));
        // The boxes are 1 high and start 0.01 apart, shifted and turned more with height: box 5
        // sits at x 0.6, y 5.55, z 0.25, turned 0.5 radians.
        for (int i = 0; i < 6; ++i)
            Add({{btVector3(0.5f, 0.5f, 0.5f)}}, 2,
                btTransform(btQuaternion(btVector3(0, 1, 0), 0.1f * i),
                            {0.12f * i, 0.5f + 1.01f * i, 0.05f * i}));
        Add({{btVector3(0.4f, 0.3f, 0.6f),
              btTransform(btQuaternion::getIdentity(), {0.3f, 0, 0.2f})}},
            1, btTransform(btQuaternion(btVector3(1, 0, 1).normalized(), 0.4f), {-2, 2, 0}));
        Add({{btVector3(0.5f, 0.2f, 0.2f)},
             {btVector3(0.2f, 0.5f, 0.2f), btTransform(btQuaternion::getIdentity(), {0.6f, 0, 0})},
             {btVector3(0.2f, 0.2f, 0.5f), btTransform(btQuaternion::getIdentity(), {0, 0, 0.6f})}},
            4, btTransform(btQuaternion(btVector3(0, 0, 1), 0.3f), {0.3f, 9, 0.2f}));
        Add({{btVector3(0.6f, 0.2f, 0.3f)},
             {btVector3(0.2f, 0.4f, 0.3f),
              btTransform(btQuaternion::getIdentity(), {-0.7f, 0.1f, 0})},
             {btVector3(0.3f, 0.3f, 0.3f),
              btTransform(btQuaternion(btVector3(0, 1, 0), 0.5f), {0.7f, 0, 0.1f})},
             {btVector3(0.2f, 0.2f, 0.6f),
              btTransform(btQuaternion::getIdentity(), {0, -0.2f, 0.7f})}},
            3, btTransform(btQuaternion(btVector3(1, 0, 0), 0.2f), {0.1f, 12, 0.4f}));
        paddle =
            Add({{btVector3(0.2f, 1, 1)}}, 0, btTransform(btQuaternion::getIdentity(), {-4, 1, 0}));
        // Adding a mass-zero body files it as static, which keeps it from pairing with the ground,
        // and puts it to sleep. The flag and the activation state are set afterwards so that it
        // counts as moving and stays awake.
        paddle->setCollisionFlags(paddle->getCollisionFlags() |
                                  btCollisionObject::CF_KINEMATIC_OBJECT);
        paddle->setActivationState(DISABLE_DEACTIVATION);
        sensor =
            Add({{btVector3(1, 1, 1)}}, 0, btTransform(btQuaternion::getIdentity(), {0, 1, 3}));
        sensor->setCollisionFlags(sensor->getCollisionFlags() |
                                  btCollisionObject::CF_KINEMATIC_OBJECT |
                                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
        sensor->setActivationState(DISABLE_DEACTIVATION);
    }
    // The poses depend on n alone, so both worlds get the same floats. The paddle reaches x 0 at
    // step 100 and 11.96 at step 399; the sensor reaches z 0 at step 150.
    void Step(int n) {
        const float x = -4 + 0.04f * static_cast<float>(n);
        btTransform t = paddle->getWorldTransform();
        t.setOrigin({x, 1, 0});
        paddle->setWorldTransform(t);
        btTransform s = sensor->getWorldTransform();
        s.setOrigin({0, 1, 3 - 0.02f * static_cast<float>(n)});
        sensor->setWorldTransform(s);
        // With zero substeps allowed, Bullet advances once by exactly the time passed in and
        // carries no remainder over.
        world.stepSimulation(1.0f / 60.0f, 0, 1.0f / 60.0f);
    }
    btRigidBody* paddle = nullptr;
    btRigidBody* sensor = nullptr;
};

// Compares without tolerance; a NaN on either side counts as a difference.
bool Same(const btTransform& a, const btTransform& b) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!(a.getBasis()[r][c] == b.getBasis()[r][c])) return false;
    for (int i = 0; i < 3; ++i)
        if (!(a.getOrigin()[i] == b.getOrigin()[i])) return false;
    return true;
}

TEST(CompoundPairs, BodiesMeetExactlyAsThroughBulletsOwnAlgorithm) {
    RawWorld bullet(false), ours(true);
    bullet.Build();
    ours.Build();
    int contactSteps = 0, oursInUse = 0;
    for (int n = 0; n < 400; ++n) {
        bullet.Step(n);
        ours.Step(n);
        ASSERT_EQ(bullet.bodies.size(), ours.bodies.size());
        for (size_t i = 0; i < ours.bodies.size(); ++i) {
            ASSERT_TRUE(
                Same(bullet.bodies[i]->getWorldTransform(), ours.bodies[i]->getWorldTransform()))
                << "body " << i << " at step " << n;
            ASSERT_EQ(bullet.bodies[i]->getActivationState(), ours.bodies[i]->getActivationState());
        }
        // The same manifolds in the same order, with the same points.
        ASSERT_EQ(bullet.dispatcher.getNumManifolds(), ours.dispatcher.getNumManifolds()) << n;
        int points = 0;
        for (int m = 0; m < ours.dispatcher.getNumManifolds(); ++m) {
            const auto* a = bullet.dispatcher.getManifoldByIndexInternal(m);
            const auto* b = ours.dispatcher.getManifoldByIndexInternal(m);
            ASSERT_EQ(a->getNumContacts(), b->getNumContacts())
                << "manifold " << m << " step " << n;
            for (int k = 0; k < b->getNumContacts(); ++k) {
                const auto& pa = a->getContactPoint(k);
                const auto& pb = b->getContactPoint(k);
                EXPECT_EQ(pa.getDistance(), pb.getDistance());
                EXPECT_EQ(pa.getAppliedImpulse(), pb.getAppliedImpulse());
                EXPECT_EQ(pa.m_index0, pb.m_index0);
                EXPECT_EQ(pa.m_index1, pb.m_index1);
            }
            points += b->getNumContacts();
        }
        contactSteps += points > 0 ? 1 : 0;
        auto* cache = ours.world.getPairCache();
        for (int p = 0; p < cache->getNumOverlappingPairs(); ++p) {
            // The bodies' shapes are all compounds, so an algorithm of any type but Bullet's own
            // must come from the registered function. A pair can be without an algorithm, hence
            // the null test.
            const btCollisionAlgorithm* algorithm =
                cache->getOverlappingPairArrayPtr()[p].m_algorithm;
            if (algorithm && typeid(*algorithm) != typeid(btCompoundCompoundCollisionAlgorithm))
                ++oursInUse;
        }
        // Halfway, a one-box and a three-box body change their shapes under their pairs.
        if (n == 200) {
            // Body 0 is the ground, 1 to 6 the tower, 7 the off-centre box and 8 the three-box
            // body. The change follows this step's comparison, so step 201 is the first that can
            // expose an algorithm still using the old child transform. Activation makes sleeping
            // bodies take part.
            for (RawWorld* w : {&bullet, &ours}) {
                for (size_t b : {size_t{1}, size_t{8}}) {
                    auto* c = static_cast<btCompoundShape*>(w->bodies[b]->getCollisionShape());
                    c->updateChildTransform(0,
                                            btTransform(btQuaternion::getIdentity(), {0, 0.1f, 0}));
                    w->bodies[b]->activate(true);
                }
            }
        }
    }
    // Worlds without contacts would agree trivially, so more than 300 of the 400 steps must have
    // had some.
    EXPECT_GT(contactSteps, 300);
    EXPECT_GT(oursInUse, 0);
}

}  // namespace
}  // namespace wy

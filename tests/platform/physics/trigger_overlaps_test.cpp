// The yes/no overlap test of trigger pairs against Bullet's own contact algorithms, which decided
// trigger contacts before it: the same answer for every pairing of spheres, boxes and capsules.
#include "platform/physics/bullet/trigger_overlaps.h"

#include <memory>
#include <random>
#include <string>

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <gtest/gtest.h>

namespace engine::physics::bullet {
namespace {

// The nearest distance Bullet's contact algorithm reports for the pair, or a large one for none.
struct Nearest final : btCollisionWorld::ContactResultCallback {
    btScalar distance = BT_LARGE_FLOAT;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        distance = std::min(distance, point.getDistance());
        return 0;
    }
};

class BulletJudge {
public:
    BulletJudge()
        : dispatcher_(&configuration_), world_(&dispatcher_, &broadphase_, &configuration_) {
        // As the backend has it.
        swapped_.m_swapped = true;
        dispatcher_.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
                                                &sphereBox_);
        dispatcher_.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE,
                                                &swapped_);
    }

    // Bullet's distance between the shapes; below zero they overlap.
    btScalar Distance(btConvexShape& a, const btTransform& pa, btConvexShape& b,
                      const btTransform& pb) {
        btCollisionObject objectA;
        btCollisionObject objectB;
        objectA.setCollisionShape(&a);
        objectB.setCollisionShape(&b);
        objectA.setWorldTransform(pa);
        objectB.setWorldTransform(pb);
        Nearest nearest;
        world_.contactPairTest(&objectA, &objectB, nearest);
        return nearest.distance;
    }

private:
    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btCollisionWorld world_;
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox_;
    btSphereBoxCollisionAlgorithm::CreateFunc swapped_;
};

std::unique_ptr<btConvexShape> MakeShape(int kind, std::mt19937& random) {
    std::uniform_real_distribution<float> size(0.05f, 0.8f);
    switch (kind) {
        case 0:
            return std::make_unique<btSphereShape>(size(random));
        case 1: {
            const btVector3 half(size(random), size(random), 0.5f * size(random));
            auto box = std::make_unique<btBoxShape>(half);
            // Thin boxes take a thin margin, as the backend makes them.
            box->setMargin(std::min(0.04f, 0.25f * half[half.minAxis()]));
            return box;
        }
        default:
            return std::make_unique<btCapsuleShape>(0.5f * size(random), 2 * size(random));
    }
}

TEST(TriggerOverlaps, DecideEveryShapePairingAsBulletsContactAlgorithmsDo) {
    const char* names[] = {"sphere", "box", "capsule"};
    BulletJudge judge;
    std::mt19937 random(16);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int kindA = 0; kindA < 3; ++kindA) {
        for (int kindB = 0; kindB < 3; ++kindB) {
            int overlapping = 0;
            int apart = 0;
            for (int trial = 0; trial < 400; ++trial) {
                auto a = MakeShape(kindA, random);
                auto b = MakeShape(kindB, random);
                const auto pose = [&] {
                    btQuaternion q(unit(random), unit(random), unit(random), 1 + unit(random));
                    return btTransform(q.normalized(),
                                       btVector3(unit(random), unit(random), unit(random)));
                };
                const btTransform pa = pose();
                const btTransform pb = pose();
                const btScalar distance = judge.Distance(*a, pa, *b, pb);
                if (std::abs(distance) < 2e-3f) {
                    continue;  // a graze: either answer is as good
                }
                const bool bullet = distance <= 0;
                (bullet ? overlapping : apart) += 1;
                ASSERT_EQ(ShapesOverlap(*a, pa, *b, pb), bullet)
                    << names[kindA] << " against " << names[kindB] << ", trial " << trial
                    << ", Bullet's distance " << distance;
            }
            // Both answers were put to the test.
            EXPECT_GT(overlapping, 40) << names[kindA] << " against " << names[kindB];
            EXPECT_GT(apart, 40) << names[kindA] << " against " << names[kindB];
        }
    }
}

}  // namespace
}  // namespace engine::physics::bullet

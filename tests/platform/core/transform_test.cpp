/*
 * These tests check rotations, the parent chain of transforms, and the effect of reparenting on
 * sibling order and on whether objects are active. Most values are compared within a tolerance
 * through ExpectNear, but the local matrix is compared bit for bit. The fixture gives each test a
 * new world with two objects, and each test links them as it needs.
 */
#include <cstring>
#include <sstream>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/world.h"

namespace engine {
namespace {

// The tolerance is absolute and applies to each component by itself, so angles of 0 and 360 count
// as different.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Math, EulerRoundTripsAndTurnsForwardToTheRight) {
    // Yaw 90 turns +z (forward) to +x (right); pitch 90 turns it down to -y.
    ExpectNear(Euler(0, 90, 0) * Vec3(0, 0, 1), Vec3(1, 0, 0));
    ExpectNear(Euler(90, 0, 0) * Vec3(0, 0, 1), Vec3(0, -1, 0));
    // The angles lie in 0 to 360 and the pitch stays within 90 degrees of level, so each rotation
    // has one expected triple. An answer of -90 for 270 would fail, though it is the same
    // rotation.
    const Vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 45, 5}, {30, 0, 300}};
    for (const Vec3& angles : cases) {
        ExpectNear(EulerAngles(Euler(angles)), angles, 1e-3f);
    }
    ExpectNear(LookRotation(Vec3(1, 0, 0)) * Vec3(0, 0, 1), Vec3(1, 0, 0));
}

// Members are initialised in declaration order, so world has to stand before the two references
// that are made from it.
class TransformTest : public ::testing::Test {
protected:
    World world;
    SceneObject& parent = world.CreateObject("Parent");
    SceneObject& child = world.CreateObject("Child");
};

TEST_F(TransformTest, WorldValuesFollowTheParentChain) {
    parent.transform().SetLocalPosition({1, 2, 3});
    parent.transform().SetLocalRotation(Euler(0, 90, 0));
    parent.transform().SetLocalScale({2, 2, 2});
    child.transform().SetParent(&parent.transform(), false);
    child.transform().SetLocalPosition({0, 0, 1});
    // The child's (0, 0, 1) is scaled to (0, 0, 2), turned by yaw 90 to (2, 0, 0) and moved by (1,
    // 2, 3), which gives (3, 2, 3). InverseTransformPoint below walks the same steps backwards.
    ExpectNear(child.transform().position(), {3, 2, 3});
    ExpectNear(child.transform().forward(), {1, 0, 0});
    ExpectNear(child.transform().lossyScale(), {2, 2, 2});
    ExpectNear(parent.transform().InverseTransformPoint({3, 2, 3}), {0, 0, 1});

    // Only inequality is checked: moving the parent has to change the child's version too,
    // although nothing was set on the child itself.
    const auto before = child.transform().version();
    parent.transform().Translate({0, 1, 0}, Transform::Space::World);
    EXPECT_NE(child.transform().version(), before);
    ExpectNear(child.transform().position(), {3, 3, 3});

    // SetPosition takes a world position, so the local one must be worked out by undoing a parent
    // that is now moved to (1, 3, 3), turned and scaled.
    child.transform().SetPosition({0, 0, 0});
    ExpectNear(child.transform().position(), {0, 0, 0});
}

// The local matrix is written down directly with the bits of translate * rotate * scale, whose
// terms of zero decide the sign of every zero entry; the recorded matches' hashes hang on those
// bits. Every mix of zeros of either sign, negative values, right-angle turns (exact zeros in the
// rotation) and extreme values has to come out as the products give it.
TEST_F(TransformTest, TheLocalMatrixHasTheBitsOfTranslateRotateScale) {
    const float positions[] = {-1.5f, -0.0f, 0.0f, 2.0f};
    const float scales[] = {-2.0f, -0.0f, 0.0f, 0.5f};
    const Quat rotations[] = {
        Quat(1, 0, 0, 0),  Quat(-1, -0.0f, -0.0f, -0.0f),
        Euler(0, 90, 0),   Euler(0, -90, 0),
        Euler(180, 0, 0),  Euler(0, 0, 90),
        Euler(10, 20, 30), Quat(0.5f, -0.5f, 0.5f, -0.5f),
    };
    struct Pose {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    // These two poses cover extreme magnitudes: 1e-40f is below the smallest normal float, and
    // 1e38f is close to the largest. The loops add 8 rotations times 64 positions times 64 scales,
    // which makes 32770 poses in all.
    std::vector<Pose> poses = {
        {{1e-40f, 2, -3}, Euler(10, 20, 30), {1e-30f, 1e30f, 1}},
        {{1, 2, 3}, Euler(10, 20, 30), {1e-30f, -1e-30f, 1e38f}},
    };
    for (const Quat& rotation : rotations)
        for (float px : positions)
            for (float py : positions)
                for (float pz : positions)
                    for (float sx : scales)
                        for (float sy : scales)
                            for (float sz : scales)
                                poses.push_back({{px, py, pz}, rotation, {sx, sy, sz}});

    // The child has no parent here, so localToWorld() is its local matrix alone. One transform
    // serves all poses, so a setter that left an old matrix in place would show up as a mismatch.
    Transform& t = child.transform();
    int mismatches = 0;
    for (const Pose& pose : poses) {
        t.SetLocalPosition(pose.position);
        t.SetLocalRotation(pose.rotation);
        t.SetLocalScale(pose.scale);
        // The products are built from the values the transform hands back, not from the pose, so
        // only the matrix computation is being compared.
        const Mat4 products = glm::translate(Mat4(1.0f), t.localPosition()) *
                              glm::mat4_cast(t.localRotation()) *
                              glm::scale(Mat4(1.0f), t.localScale());
        // memcmp is needed because -0.0f == 0.0f would hide a wrong sign. A match short-circuits
        // and leaves the count alone. The first mismatch sees a count of 0 and goes on to be
        // printed; later ones are only counted.
        if (std::memcmp(&t.localToWorld(), &products, sizeof products) == 0 || mismatches++ > 0) {
            continue;
        }
        std::ostringstream shown;
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row) {
                shown << t.localToWorld()[column][row] << "/" << products[column][row] << " ";
            }
        }
        ADD_FAILURE() << "first mismatch (matrix/products, by column): " << shown.str();
    }
    EXPECT_EQ(mismatches, 0) << "of " << poses.size() << " poses";
}

TEST_F(TransformTest, SetParentKeepsWorldOrLocal) {
    parent.transform().SetPosition({10, 0, 0});
    child.transform().SetPosition({1, 0, 0});
    child.transform().SetParent(&parent.transform(), true);
    ExpectNear(child.transform().position(), {1, 0, 0});
    // Keeping the world position 1 under a parent at 10 needs a local position of 1 - 10 = -9.
    // Detaching with false then keeps that -9, which becomes the world position.
    ExpectNear(child.transform().localPosition(), {-9, 0, 0});
    child.transform().SetParent(nullptr, false);
    ExpectNear(child.transform().position(), {-9, 0, 0});
}

TEST_F(TransformTest, SiblingOrderAndLoopRefusal) {
    auto& a = world.CreateObject("A", &parent.transform());
    auto& b = world.CreateObject("B", &parent.transform());
    auto& c = world.CreateObject("C", &parent.transform());
    EXPECT_EQ(c.transform().siblingIndex(), 2u);
    // The order goes from A, B, C to C, A, B here, and then to C, B, A once A is made the last
    // sibling. The indices checked are those of siblings that were shifted without being moved
    // themselves.
    c.transform().SetSiblingIndex(0);
    EXPECT_EQ(parent.transform().GetChild(0), &c.transform());
    EXPECT_EQ(a.transform().siblingIndex(), 1u);
    a.transform().SetAsLastSibling();
    EXPECT_EQ(parent.transform().GetChild(2), &a.transform());
    EXPECT_EQ(b.transform().siblingIndex(), 1u);

    // B is a child of parent, so the next call would close a loop. It has to log an error and
    // leave parent a root; the capture must exist before the call that logs.
    LogCapture log;
    parent.transform().SetParent(&b.transform());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "SetParent"));
    EXPECT_EQ(parent.transform().parent(), nullptr);
}

TEST_F(TransformTest, ReparentingUnderInactiveParentDeactivates) {
    struct Flag : Behaviour {
        int enables = 0, disables = 0;
        void OnEnable() override { ++enables; }
        void OnDisable() override { ++disables; }
    };
    // Adding the component to an active object already counts as the first enable, which is why
    // the total at the end is 2.
    auto& flag = child.AddComponent<Flag>();
    parent.SetActive(false);
    // The parent is inactive before the child joins it, so the single OnDisable must come from the
    // reparenting itself.
    child.transform().SetParent(&parent.transform());
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_EQ(flag.disables, 1);
    child.transform().SetParent(nullptr);
    EXPECT_TRUE(child.activeInHierarchy());
    EXPECT_EQ(flag.enables, 2);
}

}  // namespace
}  // namespace engine

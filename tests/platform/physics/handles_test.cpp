// Backend handles: a slot freed and used again gets a new handle, and a handle that is not live is
// refused instead of reaching whatever holds its slot now. Both backends keep their books the same
// way, so each case runs on each.
#include <functional>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/physics/bullet/bullet_backend.h"
#include "platform/physics/null/null_backend.h"
#include "platform/physics/slot_table.h"

namespace engine::physics {
namespace {

// A handle carries more than its slot index, which is how two handles to one slot can differ and
// the older be told apart.
TEST(SlotTable, ReusedSlotGetsANewHandleAndTheOldOneIsRefused) {
    SlotTable<int> table("body");
    const std::uint32_t first = table.Add(7);
    table.Remove(first);
    const std::uint32_t second = table.Add(8);

    EXPECT_EQ(HandleIndex(first), HandleIndex(second)) << "the slot is reused";
    EXPECT_NE(first, second);
    EXPECT_FALSE(table.Contains(first));
    EXPECT_EQ(table[second], 8);
    EXPECT_THROW(table[first], std::invalid_argument);
    EXPECT_THROW(table.Remove(first), std::invalid_argument);
    EXPECT_THROW(table[kNoHandle], std::invalid_argument);
    // Only one slot was ever made, so the next index lies past the end of the table.
    EXPECT_THROW(table[second + 1], std::invalid_argument) << "a slot never handed out";
    // EXPECT_THROW can't look at the message, so the exception is caught by hand. The lines above
    // already assert that it is thrown; this one checks that the text names the kind given to the
    // constructor.
    try {
        table[first];
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("no live body"), std::string::npos) << e.what();
    }
}

TEST(SlotTable, VisitsLiveSlotsInSlotOrder) {
    SlotTable<int> table("collider");
    const std::uint32_t a = table.Add(1);
    const std::uint32_t b = table.Add(2);
    table.Add(3);
    table.Remove(b);
    const std::uint32_t d = table.Add(4);  // takes b's slot
    std::vector<int> seen;
    table.ForEach([&](std::uint32_t handle, int value) {
        EXPECT_TRUE(table.Contains(handle));
        seen.push_back(value);
    });
    // Slot order differs from insertion order here: 4 was added last but sits in the middle slot
    // that 2 left, so it comes before 3.
    EXPECT_EQ(seen, (std::vector<int>{1, 4, 3}));
    EXPECT_LT(HandleIndex(a), HandleIndex(d));
}

// The parameter is a factory, not a backend, so each test starts with a fresh one whose slots are
// unused.
class BackendHandles : public ::testing::TestWithParam<std::function<std::unique_ptr<Backend>()>> {
};

// Destroying the first pair before creating the second frees their slots for reuse, the case where
// a stale handle could otherwise reach a live object.
TEST_P(BackendHandles, StaleBodyAndColliderHandlesAreRefused) {
    const std::unique_ptr<Backend> backend = GetParam()();
    const BodyHandle oldBody = backend->CreateBody({});
    ColliderDesc desc;
    desc.body = oldBody;
    const ColliderHandle oldCollider = backend->CreateCollider(desc);
    backend->DestroyCollider(oldCollider);
    backend->DestroyBody(oldBody);

    const BodyHandle body = backend->CreateBody({});
    // The descriptor still names the destroyed body, so it needs the new handle before it is used
    // again.
    desc.body = body;
    const ColliderHandle collider = backend->CreateCollider(desc);
    EXPECT_NE(body, oldBody);
    EXPECT_NE(collider, oldCollider);

    // Reads, writes and a second destroy are each tried, since every entry point has to check the
    // handle itself.
    EXPECT_THROW(backend->SetBodyPose(oldBody, {}), std::invalid_argument);
    EXPECT_THROW(backend->GetBody(oldBody), std::invalid_argument);
    EXPECT_THROW(backend->SetBodyMass(oldBody, 2.0f), std::invalid_argument);
    EXPECT_THROW(backend->DestroyBody(oldBody), std::invalid_argument);
    EXPECT_THROW(backend->SetColliderPose(oldCollider, {}), std::invalid_argument);
    EXPECT_THROW(backend->DestroyCollider(oldCollider), std::invalid_argument);

    // The live ones are untouched by the refusals.
    backend->SetBodyPose(body, {{1.0f, 2.0f, 3.0f}, {}});
    // The pose reads back at once, with no simulation step in between.
    EXPECT_EQ(backend->GetBody(body).pose.position, Vec3(1.0f, 2.0f, 3.0f));
    backend->DestroyCollider(collider);
    backend->DestroyBody(body);
}

// Test names come from the position in the list, so the order of the factories must match the name
// function: index 0 is Bullet.
INSTANTIATE_TEST_SUITE_P(Backends, BackendHandles,
                         ::testing::Values(&MakeBulletBackend, &MakeNullBackend),
                         [](const auto& param) { return param.index == 0 ? "Bullet" : "Null"; });

}  // namespace
}  // namespace engine::physics

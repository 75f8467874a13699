/*
 * Checks what registering a type makes possible: calling its methods by name, looking up its
 * fields, and copying a live object tree with its components. The fixture registers Target for its
 * operations and Holder for its fields. The tests then go through TypeRegistry::Call, SendMessage
 * and Instantiate, and look at the behaviours to see what arrived.
 */
#include "platform/core/reflection.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace engine {
namespace {

// The values start below zero, so they can't serve as positions in a list of names; the
// registration pairs each name with its value.
enum class Side { None = 0, User = -1, Opponent = 1 };

// The operations take nothing, an int, a float and a string, so that each kind of argument passes
// through the call by name.
struct Target : Behaviour {
    int hits = 0;
    void Hit() { ++hits; }
    void Add(int n) { hits += n; }
    void Scale(float f) { hits = static_cast<int>(static_cast<float>(hits) * f); }
    void Rename(const std::string& name) { object().SetName(name); }
};

// The copy test sets each field to something other than its default here, so a field that
// Instantiate skipped would show. A new field needs both a registration in SetUp and such a value.
struct Holder : Behaviour {
    int count = 0;
    float speed = 0;
    std::string label;
    Side side = Side::None;
    Ref<SceneObject> other;
    Ref<Target> target;
    std::vector<Ref<Target>> targets;
    std::vector<int> numbers;
};

class ReflectionTest : public ::testing::Test {
protected:
    // Runs before each test, so the same types are registered repeatedly within one process, and
    // Register has to put up with that.
    void SetUp() override {
        TypeRegistry::RegisterEnum<Side>(
            "Side", {{"None", Side::None}, {"User", Side::User}, {"Opponent", Side::Opponent}});
        TypeRegistry::Register<Target>("Target")
            .Operation("Hit", &Target::Hit)
            .Operation("Add", &Target::Add)
            .Operation("Scale", &Target::Scale)
            .Operation("Rename", &Target::Rename);
        TypeRegistry::Register<Holder>("Holder")
            .Field("count", &Holder::count)
            .Field("speed", &Holder::speed)
            .Field("label", &Holder::label)
            .Field("side", &Holder::side)
            .Field("other", &Holder::other)
            .Field("target", &Holder::target)
            .Field("targets", &Holder::targets)
            .Field("numbers", &Holder::numbers);
    }
    World world;
};

TEST_F(ReflectionTest, OperationsByNameConvertTheirArgument) {
    auto& object = world.CreateObject("T");
    auto& target = object.AddComponent<Target>();
    EXPECT_TRUE(TypeRegistry::Call(target, "Hit"));
    // Running total: Hit gives 1, Add makes it 5, and Scale yields 12.5, which its cast cuts to
    // 12.
    EXPECT_TRUE(TypeRegistry::Call(target, "Add", 4));
    EXPECT_TRUE(TypeRegistry::Call(target, "Scale", 2.5f));  // 5 * 2.5
    EXPECT_EQ(target.hits, 12);
    // The argument is converted before the call: 1.9 becomes 1, so 12 turns into 13.
    EXPECT_TRUE(TypeRegistry::Call(target, "Add", 1.9f));  // float to int truncates
    EXPECT_EQ(target.hits, 13);
    // The string literal has to be converted to the std::string that Rename takes.
    EXPECT_TRUE(object.SendMessage("Rename", "Renamed"));
    EXPECT_EQ(object.name(), "Renamed");
    // An unknown name is reported by the return value, not by an exception.
    EXPECT_FALSE(TypeRegistry::Call(target, "Missing"));
    EXPECT_FALSE(object.SendMessage("Missing"));

    const TypeInfo* info = TypeRegistry::Find("Holder");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->FindField("side")->type.kind, FieldKind::Enum);
    // The description is built from the element type, with Target under its registered name.
    EXPECT_EQ(info->FindField("targets")->type.Describe(), "list of reference to a Target");
    EXPECT_EQ(TypeRegistry::Of(target), TypeRegistry::Find("Target"));
    EXPECT_NE(info->Create(), nullptr);
}

TEST_F(ReflectionTest, InstantiateOfLiveObjectPointsInnerReferencesIntoTheCopy) {
    auto& root = world.CreateObject("Root");
    auto& inner = world.CreateObject("Inner", &root.transform());
    auto& outside = world.CreateObject("Outside");
    auto& innerTarget = inner.AddComponent<Target>();
    auto& outsideTarget = outside.AddComponent<Target>();
    auto& holder = root.AddComponent<Holder>();
    holder.count = 7;
    holder.speed = 1.5f;
    holder.label = "x";
    holder.side = Side::User;
    holder.other = Ref<SceneObject>(inner);
    holder.target = Ref<Target>(innerTarget);
    // One reference into the tree being copied and one out of it, to show that list elements are
    // judged one by one.
    holder.targets = {Ref<Target>(innerTarget), Ref<Target>(outsideTarget)};
    holder.numbers = {1, 2, 3};
    inner.transform().SetLocalPosition({0, 1, 0});
    // The enabled flag is not among Holder's registered fields, but the copy must carry it over as
    // well.
    holder.SetEnabled(false);

    SceneObject& copy = Instantiate(root);
    // The suffix goes on the root of the copy alone; the child keeps its plain name.
    EXPECT_EQ(copy.name(), "Root(Clone)");
    ASSERT_EQ(copy.transform().childCount(), 1u);
    SceneObject& copyInner = copy.transform().GetChild(0)->object();
    EXPECT_EQ(copyInner.name(), "Inner");
    EXPECT_EQ(copyInner.transform().localPosition(), Vec3(0, 1, 0));
    auto* copied = copy.GetComponent<Holder>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, &holder);
    EXPECT_FALSE(copied->enabled());
    EXPECT_EQ(copied->count, 7);
    EXPECT_EQ(copied->speed, 1.5f);
    EXPECT_EQ(copied->label, "x");
    EXPECT_EQ(copied->side, Side::User);
    // References to objects or components inside the tree must lead to their counterparts in the
    // copy. If they were copied as they stand, the clone would act on the original's children.
    EXPECT_EQ(copied->other.get(), &copyInner);
    EXPECT_EQ(copied->target.get(), copyInner.GetComponent<Target>());
    ASSERT_EQ(copied->targets.size(), 2u);
    EXPECT_EQ(copied->targets[0].get(), copyInner.GetComponent<Target>());
    EXPECT_EQ(copied->targets[1].get(), &outsideTarget);  // outside the copied tree: kept
    EXPECT_EQ(copied->numbers, (std::vector<int>{1, 2, 3}));
}

TEST_F(ReflectionTest, UnregisteredComponentsAreNotCopied) {
    // Local to the test and not registered, so Instantiate has no description to copy it by. It
    // leaves the component out, warns, and still makes the rest of the copy.
    struct Unregistered : Behaviour {};
    auto& root = world.CreateObject("Root");
    root.AddComponent<Unregistered>();
    LogCapture log;
    SceneObject& copy = Instantiate(root);
    EXPECT_EQ(copy.GetComponent<Unregistered>(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "unregistered"));
}

}  // namespace
}  // namespace engine

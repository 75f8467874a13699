// The per-hook lists on their own: what a pass visits while behaviours come and go during it.
#include "platform/core/hook_lists.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/core/component.h"

namespace engine {
namespace {

struct Probe : Behaviour {};

std::vector<Behaviour*> Visit(HookLists& lists, Hook hook) {
    std::vector<Behaviour*> seen;
    lists.Pass(hook, [&](Behaviour& b) { seen.push_back(&b); });
    return seen;
}

TEST(HookLists, APassSkipsWhatLeftAndKeepsWhatCameForTheNextPass) {
    HookLists lists;
    Probe a, b, c, late;
    for (Probe* p : {&a, &b, &c})
        lists.Add(*p);

    std::vector<Behaviour*> seen;
    lists.Pass(Hook::Update, [&](Behaviour& current) {
        seen.push_back(&current);
        if (&current == &a) {
            lists.Remove(b);  // ahead of the pass: skipped
            lists.Add(late);  // waits for the next pass
            lists.Remove(a);  // itself: no harm to the walk
        }
    });
    EXPECT_EQ(seen, (std::vector<Behaviour*>{&a, &c}));
    EXPECT_EQ(Visit(lists, Hook::Update), (std::vector<Behaviour*>{&c, &late}));
    // The holes are closed after the pass.
    EXPECT_EQ(lists.listed(Hook::Update), (std::vector<Behaviour*>{&c, &late}));
}

TEST(HookLists, ListingAgainMovesToTheEndAndADroppedHookNeverComesBack) {
    HookLists lists;
    Probe a, b;
    lists.Add(a);
    lists.Add(b);
    lists.Add(a);  // already listed: stays where it is
    EXPECT_EQ(Visit(lists, Hook::LateUpdate), (std::vector<Behaviour*>{&a, &b}));

    lists.Remove(a);
    lists.Add(a);
    EXPECT_EQ(Visit(lists, Hook::LateUpdate), (std::vector<Behaviour*>{&b, &a}));

    lists.Drop(a, Hook::FixedUpdate);
    lists.Remove(a);
    lists.Add(a);
    EXPECT_EQ(Visit(lists, Hook::FixedUpdate), (std::vector<Behaviour*>{&b}));
    EXPECT_EQ(Visit(lists, Hook::Update), (std::vector<Behaviour*>{&b, &a}))
        << "dropping one hook leaves the others";
}

}  // namespace
}  // namespace engine

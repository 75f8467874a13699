/*
 * Drives the scene manager's request queue frame by frame and checks which views it holds, shows,
 * pools and destroys. Requests made through the static calls wait in a queue; a frame starts the
 * next one when none is current, and a request that animates stays current until the view reports
 * that it is in or out. Scenes and popups live in separate lists under separate nodes, and a
 * closed view is either destroyed or, if it is kept alive after close, parked inactive in the
 * pool. The tests write scene files, boot with the views to be adopted, post requests and compare
 * the recorded view calls in order.
 */
#include "game/frame/scene_manager.h"

#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/log.h"

#include "tests/support/frame/frame_fixture.h"

namespace Corvane::testing_frame {
namespace {

using Access = SceneManagerTestAccess;
using ::testing::ElementsAre;
using Type = SceneManager::ActionType;

// The mapping is not symmetric: GameManager has an ID that can be found by name, yet asking for
// its name gives "InvalidScene". END and -1 probe both sides of the table's range. Names are
// matched by case, and an unknown one gives END, which is also the ID that adopted scenes outside
// the table get.
TEST(SceneNames, MapIdsToNamesAndBack) {
    EXPECT_EQ(SceneNames::GetSceneName(SceneID::GameManager), "InvalidScene");
    EXPECT_EQ(SceneNames::GetSceneName(SceneID::Gameplay), "Gameplay");
    EXPECT_EQ(SceneNames::GetSceneName(SceneID::END), "InvalidScene");
    EXPECT_EQ(SceneNames::GetSceneName(static_cast<SceneID>(-1)), "InvalidScene");
    EXPECT_EQ(ExtentionHelpers::GetName(SceneID::Gameplay), "Gameplay");
    EXPECT_EQ(Access::GetSceneID("Gameplay"), SceneID::Gameplay);
    EXPECT_EQ(Access::GetSceneID("GameManager"), SceneID::GameManager);
    EXPECT_EQ(Access::GetSceneID("gameplay"), SceneID::END);
    EXPECT_EQ(Access::GetSceneID("InvalidScene"), SceneID::END);
}

// The manager reads a record as the class its type names: a record whose type names another class
// is refused when it is made, instead of being misread when it is carried out.
TEST(SceneManagerRecords, ATypeThatNamesAnotherClassIsRefused) {
    using Action = SceneManager::Action;
    using SceneAction = SceneManager::SceneAction;
    // OpenScene, ReloadScene and OpenPopup stand in both lists because neither plain class may
    // carry them; opens and reloads have record classes of their own with a payload.
    for (const Type type : {Type::OpenScene, Type::ReloadScene, Type::OpenPopup, Type::CloseScene,
                            Type::PreloadScene}) {
        EXPECT_THROW(Action{type}, std::invalid_argument) << ToString(type);
    }
    for (const Type type : {Type::OpenScene, Type::ReloadScene, Type::OpenPopup, Type::CloseScenes,
                            Type::ClosePopup}) {
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_THROW((SceneAction{type, SceneID::Gameplay}), std::invalid_argument)
            << ToString(type);
    }
    EXPECT_EQ(Action{Type::ClosePopups}.Type, Type::ClosePopups);
    EXPECT_EQ((SceneAction{Type::PreloadScene, SceneID::Gameplay}.Type), Type::PreloadScene);
    EXPECT_EQ((SceneManager::SceneReloadAction{SceneID::Gameplay, {}}.Type), Type::ReloadScene);
}

using SceneManagerTest = FrameTest;

TEST_F(SceneManagerTest, OpenLoadsTheViewMovesItUnderTheScenesNodeAndUnloadsItsScene) {
    WriteScene("Gameplay", ViewScene("TestScene", "G"));
    Boot();
    SceneManager::OpenScene(SceneID::Gameplay, std::string("hello"));
    // Nothing is carried out inside the call itself, so callers may post requests from anywhere in
    // a frame and see no change until a later step.
    EXPECT_TRUE(Access::Queued().size() == 1 && !Access::Current()) << "requests only queue";

    RunUntilIdle();
    auto* view = Held<TestScene>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->object().name(), "Gameplay");
    EXPECT_EQ(view->ID(), SceneID::Gameplay);
    EXPECT_EQ(view->transform().parent(), &Access::ScenesNode());
    EXPECT_THAT(Access::Visible(), ElementsAre(view));
    EXPECT_THAT(CallNames(), ElementsAre("G.Init:hello", "G.In"));
    // The view was moved out of the platform scene, so unloading that scene a little later leaves
    // the view alive.
    Frames(2);
    EXPECT_EQ(world.GetSceneByName("Gameplay"), nullptr) << "the emptied platform scene is gone";
    EXPECT_EQ(Held<TestScene>(), view);
}

TEST_F(SceneManagerTest, RequestsStartOneAtATimeAndWaitForTheEntryReport) {
    // With holdIn the view withholds its entry report until the test calls ReportIn, which keeps
    // the open current for as long as the test needs.
    WriteScene("Gameplay", ViewScene("TestScene", "G", false, /*holdIn=*/true));
    Boot();
    SceneManager::OpenScene(SceneID::Gameplay, std::string("first"));
    SceneManager::CloseScene();
    Frames(1);
    EXPECT_EQ(CurrentType(), Type::OpenScene);
    EXPECT_EQ(Access::Queued().size(), 1u);
    Frames(5);  // loaded, animating in: the close waits, also when posted during the load
    // Joins the waiting close, making two queued requests; neither may start while the entry
    // animation is unreported.
    SceneManager::ReloadScene(SceneID::Gameplay);
    auto* view = Held<TestScene>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(CurrentType(), Type::OpenScene);
    EXPECT_EQ(Access::Queued().size(), 2u);

    // The report clears the current request at once, within the call, but the next request has to
    // wait for the manager's next frame. Noting the frame number here lets the last check tell
    // these two moments apart.
    view->ReportIn();
    EXPECT_EQ(Access::Current(), nullptr);
    const std::int64_t reported = engine::Time::frameCount();
    Frames(1);
    EXPECT_EQ(Calls().back().call, "G.Out");
    EXPECT_EQ(Calls().back().frame, reported + 1) << "the close starts on the next frame";
}

TEST_F(SceneManagerTest, OpenOfAVisibleSceneFinishesAtOnceAndDropsThePayload) {
    WriteScene("Gameplay", ViewScene("TestScene", "G"));
    Boot();
    SceneManager::OpenScene(SceneID::Gameplay);
    RunUntilIdle();
    Calls().clear();
    SceneManager::OpenScene(SceneID::Gameplay, std::string("again"));
    SceneManager::CloseScene();
    // One frame handles one request: the repeated open starts and ends here without an Init, so
    // its payload reaches nobody, and the close has to wait for the second frame.
    Frames(1);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Access::Current(), nullptr) << "finished in the frame it started";
    Frames(1);
    EXPECT_THAT(CallNames(), ElementsAre("G.Out"));
}

// Opening with SceneOpenType::Single clears the visible list. Whether a replaced scene is pooled
// or destroyed depends on its own alive-after-close setting, and neither way plays an exit
// animation.
TEST_F(SceneManagerTest, SingleOpenPoolsTheSceneKeptAliveAndDestroysTheOther) {
    WriteScene("Kept", ViewScene("TestScene", "K", /*aliveAfterClose=*/true));
    WriteScene("Dropped", ViewScene("TestScene", "D"));
    WriteScene("Gameplay", ViewScene("TestScene", "G"));
    Boot({"Kept", "Dropped"});
    auto* kept = Held<TestScene>("Kept");
    auto* dropped = Held<TestScene>("Dropped");
    ASSERT_TRUE(kept && dropped);
    EXPECT_EQ(kept->ID(), SceneID::END) << "adopted views outside the table";
    EXPECT_THAT(Access::Visible(), ElementsAre(kept, dropped));
    EXPECT_TRUE(Calls().empty()) << "adopted views get no Init and no animation";
    // A Ref turns empty when its object is destroyed, so it can be asked afterwards where the raw
    // pointer `dropped` must not be used.
    engine::Ref<TestScene> droppedRef(dropped);

    SceneManager::OpenScene(SceneID::Gameplay, {}, SceneOpenType::Single);
    RunUntilIdle();
    // The destroyed scene's object goes with a later frame than the request that dropped it.
    Frames(1);
    EXPECT_THAT(Access::Visible(), ElementsAre(Held<TestScene>()));
    EXPECT_EQ(Held<TestScene>("Kept"), kept);
    EXPECT_FALSE(kept->object().activeSelf());
    EXPECT_EQ(kept->transform().parent(), &Access::Pool());
    EXPECT_EQ(Held("Dropped"), nullptr);
    EXPECT_FALSE(droppedRef);
    EXPECT_THAT(CallNames(), ElementsAre("G.Init:none", "G.In")) << "no exit animations";
}

TEST_F(SceneManagerTest, PooledScenesComeBackWithoutALoad) {
    WriteScene("Gameplay", ViewScene("TestScene", "G", /*aliveAfterClose=*/true));
    Boot();
    // A preload followed by an open loads once; a close pools; the next open reactivates.
    SceneManager::PreloadScene(SceneID::Gameplay);
    // The preload ends with the view inactive in the pool and not on the visible list. It makes no
    // Init call, as the full call list at the end confirms.
    RunUntilIdle();
    auto* view = Held<TestScene>();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->object().activeSelf());
    EXPECT_EQ(view->transform().parent(), &Access::Pool());
    EXPECT_TRUE(Access::Visible().empty());

    std::remove((root_ / "scenes/Gameplay.json").c_str());  // a second load would fail
    SceneManager::OpenScene(SceneID::Gameplay, std::string("one"));
    SceneManager::CloseScene(SceneID::Gameplay);
    // Three requests are now queued, and the same view serves both opens: each open of the pooled
    // view runs Init with its own payload and then the entry animation.
    SceneManager::OpenScene(SceneID::Gameplay, std::string("two"));
    RunUntilIdle();
    EXPECT_EQ(Held<TestScene>(), view);
    EXPECT_TRUE(view->object().activeSelf());
    EXPECT_THAT(Access::Visible(), ElementsAre(view));
    EXPECT_THAT(CallNames(), ElementsAre("G.Init:one", "G.In", "G.Out", "G.Init:two", "G.In"));
}

// Reloading a visible scene that is not kept alive after close loads its file again and puts the
// new view where the old one stood, initialised with the reload's payload.
TEST_F(SceneManagerTest, ReloadReplacesTheViewInItsPlaceWithThePayload) {
    WriteScene("Other", ViewScene("TestScene", "O"));
    WriteScene("Gameplay", ViewScene("TestScene", "G"));
    Boot();
    SceneManager::OpenScene(SceneID::Gameplay);
    RunUntilIdle();
    // Held as a Ref because the reload destroys this view; the new one might even be created at
    // the same address, so comparing raw pointers would prove nothing.
    engine::Ref<TestScene> old(Held<TestScene>());
    SceneManager::ReloadScene(SceneID::Gameplay, std::string("fresh"));
    RunUntilIdle();
    Frames(1);
    auto* fresh = Held<TestScene>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(old);
    EXPECT_THAT(Access::Visible(), ElementsAre(fresh));
    EXPECT_EQ(Calls().back().call, "G.In");
    // The last two calls belong to the new view: Init with the payload comes before the entry
    // animation.
    EXPECT_EQ(Calls()[Calls().size() - 2].call, "G.Init:fresh");
}

// One case of a reload that needs no load. `pooled` closes the scene first, so the reload meets a
// view in the pool instead of a visible one; `calls` lists what the view may record from then on.
struct QuietReload {
    const char* name;
    bool aliveAfterClose;
    bool pooled;
    std::vector<std::string> calls;  // after the first open
};

class SceneManagerQuietReload : public FrameTest,
                                public ::testing::WithParamInterface<QuietReload> {};

// A visible view kept alive after close is reused: it gets Init with the new payload but no second
// entry animation. A pooled view is not touched at all, so its payload is dropped.
TEST_P(SceneManagerQuietReload, FinishesAtOnceWithoutALoad) {
    WriteScene("Gameplay", ViewScene("TestScene", "G", GetParam().aliveAfterClose));
    Boot();
    SceneManager::OpenScene(SceneID::Gameplay);
    if (GetParam().pooled)
        SceneManager::CloseScene();
    RunUntilIdle();
    SceneBase* before = Held();
    Calls().clear();
    // With the file gone, an attempt to load could not bring up a view, so finding the same view
    // at the end rules out a hidden reload.
    std::remove((root_ / "scenes/Gameplay.json").c_str());
    SceneManager::ReloadScene(SceneID::Gameplay, std::string("p"));
    SceneManager::ReloadScene(SceneID::END);  // nothing held under "InvalidScene"
    // Two frames for two reloads, each of which has to be over by the end of its own frame.
    Frames(1);
    EXPECT_EQ(Access::Current(), nullptr);
    Frames(1);
    EXPECT_EQ(Access::Current(), nullptr);
    EXPECT_EQ(Held(), before);
    EXPECT_EQ(CallNames(), GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneManagerQuietReload,
    ::testing::Values(QuietReload{"AliveAfterCloseIsInitialisedAgain", true, false, {"G.Init:p"}},
                      QuietReload{"PooledIsLeftAlone", true, true, {}}),
    CaseName());

TEST_F(SceneManagerTest, ReloadOfANotHeldSceneChangesNothing) {
    Boot();
    SceneManager::ReloadScene(SceneID::Gameplay);
    SceneManager::CloseScene();
    SceneManager::CloseScene(SceneID::Gameplay);
    SceneManager::CloseScenes();
    // RunUntilIdle answers the number of frames it ran. Four requests in four frames means that
    // none of them lingered, even with nothing to act on.
    EXPECT_EQ(RunUntilIdle(), 4) << "each finishes in the frame it starts";
    EXPECT_EQ(Access::HeldCount(), 0u);
}

// ReloadScenes does its work when its turn comes, not when it is called. It then empties the
// visible list and appends one open per scene, so the ClosePopup posted after it but before that
// frame ends up ahead of the opens.
TEST_F(SceneManagerTest, ReloadScenesQueuesOpensOfTheVisibleScenesBehindEarlierRequests) {
    WriteScene("A", ViewScene("TestScene", "A"));
    WriteScene("B", ViewScene("TestScene", "B", /*aliveAfterClose=*/true));
    Boot({"A", "B"});
    engine::Ref<TestScene> a(Held<TestScene>("A"));
    SceneManager::ReloadScenes();
    SceneManager::ClosePopup();
    Frames(1);
    EXPECT_FALSE(Access::Current());
    const auto queued = Access::Queued();
    // One ClosePopup plus one open each for A and B.
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0]->Type, Type::ClosePopup);
    // Index 0 is the ClosePopup, so the opens start at 1.
    for (int i : {1, 2}) {
        const auto* open = dynamic_cast<const SceneManager::SceneOpenAction*>(queued[i].get());
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->SceneId, SceneID::END) << "the adopted scenes' ID";
        EXPECT_EQ(open->OpenType, SceneOpenType::Additive);
        EXPECT_FALSE(open->Data.has_value());
    }
    EXPECT_TRUE(Access::Visible().empty());
    // The views leave the list in the first frame; this second one lets the destruction of A take
    // effect.
    Frames(1);
    EXPECT_FALSE(a) << "consumed: destroyed";
    EXPECT_FALSE(Held("B")->object().activeSelf()) << "consumed: pooled";
    EXPECT_TRUE(Calls().empty()) << "no exit animations";
}

TEST_F(SceneManagerTest, CloseScenesDisposesEveryVisibleSceneAtOnceWithoutAnimation) {
    WriteScene("A", ViewScene("TestScene", "A", /*aliveAfterClose=*/true));
    WriteScene("B", ViewScene("TestScene", "B"));
    Boot({"A", "B"});
    engine::Ref<TestScene> b(Held<TestScene>("B"));
    SceneManager::CloseScenes();
    Frames(1);
    EXPECT_FALSE(CurrentType().has_value()) << "finished in the frame it started";
    EXPECT_TRUE(Access::Visible().empty());
    // A is kept alive after close and moves to the pool, while B is no longer held in the same
    // frame, though its object only goes with the next one.
    EXPECT_EQ(Held("A")->transform().parent(), &Access::Pool());
    EXPECT_EQ(Held("B"), nullptr);
    Frames(1);
    EXPECT_FALSE(b);
    EXPECT_TRUE(Calls().empty());
}

// An exception from a view's Init must not escape into the frame loop. It is logged, the platform
// scene is still unloaded, and the request stays current because no entry report ever comes.
TEST_F(SceneManagerTest, AViewThatThrowsInInitIsReportedAndTheFrameGoesOn) {
    WriteScene("Gameplay",
               R"({"objects": [{"name": "Root", "components": [{"type": "TestScene", "fields": {
                   "label": "G", "failInit": true}}]}]})");
    Boot();
    engine::LogCapture log;
    SceneManager::OpenScene(SceneID::Gameplay);
    Frames(3);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "G cannot start"));
    EXPECT_EQ(world.GetSceneByName("Gameplay"), nullptr) << "the end of frame went on";
    EXPECT_EQ(CurrentType(), Type::OpenScene) << "a view that never reports holds the queue";
}

// CloseScene without an ID takes the top visible scene. The view leaves the visible list at the
// start of its exit but stays under the scenes node until it reports, so it can still be seen
// animating away.
TEST_F(SceneManagerTest, CloseOfTheTopSceneWaitsForItsExitReport) {
    WriteScene("Gameplay", ViewScene("TestScene", "G", false, false, /*holdOut=*/true));
    Boot();
    SceneManager::OpenScene(SceneID::Gameplay);
    RunUntilIdle();
    engine::Ref<TestScene> view(Held<TestScene>());
    SceneManager::CloseScene();
    Frames(3);
    EXPECT_EQ(CurrentType(), Type::CloseScene);
    EXPECT_TRUE(Access::Visible().empty()) << "off the list as it starts leaving";
    EXPECT_EQ(view->transform().parent(), &Access::ScenesNode());
    // The report ends the request and gives up the view within the call; the object itself goes
    // with the next frame.
    view->ReportOut();
    EXPECT_EQ(Access::Current(), nullptr);
    EXPECT_EQ(Held(), nullptr);
    Frames(1);
    EXPECT_FALSE(view);
}

// Popups ---------------------------------------------------------------------------------------

TEST_F(SceneManagerTest, FirstPopupDimsTheScreenBeforeItsLoadAndLastCloseFadesTheShield) {
    // Holding the exit report back separates the start of the exit animation from its end, so the
    // test can see that the shield's fade does not wait for the popup.
    WriteScene("Gameplay", ViewScene("TestPopup", "P", false, false, /*holdOut=*/true));
    SceneManager& manager = Boot();
    SceneShield& shield = *manager.popupShield;
    SceneManager::OpenPopup(SceneID::Gameplay, std::string("data"));
    // A single frame starts the request and the shield's fade but does not finish the load, so the
    // screen darkens before there is a popup to show.
    Frames(1);
    EXPECT_TRUE(shield.object().activeSelf());
    EXPECT_TRUE(shield.tween.IsPlaying());
    EXPECT_EQ(Held(), nullptr) << "the load is still under way";
    RunUntilIdle();
    auto* popup = Held<TestPopup>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->transform().parent(), &Access::PopupsNode());
    EXPECT_THAT(Access::Popups(), ElementsAre(popup));
    EXPECT_THAT(CallNames(), ElementsAre("P.Init:data", "P.In"));
    // Thirty frames cover the whole half-second fade, leaving the shield at its full popup alpha.
    Frames(30);
    EXPECT_NEAR(shield.image->alpha(), 0.8f, 1e-4f);

    SceneManager::OpenPopup(SceneID::Gameplay);  // already showing
    SceneManager::ClosePopup();
    // The first frame ends the open of a popup that is already showing, and the second starts the
    // close.
    Frames(2);
    EXPECT_EQ(Calls().back().call, "P.Out");
    EXPECT_TRUE(shield.tween.IsPlaying()) << "the fade-out starts with the exit animation";
    EXPECT_TRUE(Access::Popups().empty());
    popup->ReportOut();
    Frames(30);
    EXPECT_FALSE(shield.object().activeSelf());
    EXPECT_EQ(Held(), nullptr);
}

// Popups form a stack with the top one last. Opening over another loads the new popup, sends the
// covered one out, and shows the new one after the exit report; closing the top one wakes the
// popup below and waits for its entry report.
TEST_F(SceneManagerTest, APopupOverAnotherCoversItAndClosingBringsItBack) {
    WriteScene("Lower", ViewScene("TestPopup", "L", false, /*holdIn=*/true, /*holdOut=*/true));
    WriteScene("Gameplay", ViewScene("TestPopup", "U"));
    Boot({"Lower"});
    auto* lower = Held<TestPopup>("Lower");
    ASSERT_NE(lower, nullptr);
    EXPECT_THAT(Access::Popups(), ElementsAre(lower)) << "adopted into the stack";

    SceneManager::OpenPopup(SceneID::Gameplay);
    Frames(2);
    EXPECT_THAT(CallNames(), ElementsAre("L.Out")) << "the covered popup animates out first";
    // Covering deactivates the lower popup but keeps its place in the stack, unlike a close.
    lower->ReportOut();
    EXPECT_FALSE(lower->object().activeSelf());
    RunUntilIdle();
    auto* upper = Held<TestPopup>();
    ASSERT_NE(upper, nullptr);
    EXPECT_THAT(Access::Popups(), ElementsAre(lower, upper));

    SceneManager::OpenPopup(SceneID::Gameplay);  // a covered or top popup is already showing
    SceneManager::ClosePopup();
    // The repeated open uses up the first frame. In the second, the upper popup leaves and reports
    // at once, since it holds nothing back, and the lower one starts its entry.
    Frames(2);
    EXPECT_THAT(Access::Popups(), ElementsAre(lower));
    EXPECT_TRUE(lower->object().activeSelf());
    EXPECT_EQ(Calls().back().call, "L.In");
    EXPECT_EQ(CurrentType(), Type::ClosePopup) << "waits for the lower popup's entry";
    lower->ReportIn();
    EXPECT_EQ(Access::Current(), nullptr);
    EXPECT_EQ(Held(), nullptr) << "the upper popup was not alive after close";
}

TEST_F(SceneManagerTest, ClosePopupsAnimatesOnlyTheTopOne) {
    WriteScene("P1", ViewScene("TestPopup", "P1"));
    WriteScene("P2", ViewScene("TestPopup", "P2", /*aliveAfterClose=*/true));
    WriteScene("Gameplay", ViewScene("TestPopup", "P3"));
    SceneManager& manager = Boot({"P1", "P2"});
    // Shown by hand so that the later check on its deactivation starts from an active shield.
    manager.popupShield->Show();
    SceneManager::OpenPopup(SceneID::Gameplay);
    RunUntilIdle();
    ASSERT_EQ(Access::Popups().size(), 3u);
    // Opening P3 also animated the popup it covers, so the record is cleared to leave just the
    // calls of the close.
    Calls().clear();

    SceneManager::ClosePopups();
    Frames(1);
    // P1 and P2 lie under P3 and are disposed of silently: P1 is destroyed and P2, kept alive
    // after close, goes to the pool.
    EXPECT_THAT(CallNames(), ElementsAre("P3.Out"));
    EXPECT_TRUE(Access::Popups().empty());
    EXPECT_EQ(Access::Current(), nullptr);
    EXPECT_EQ(Held("P1"), nullptr);
    EXPECT_EQ(Held("Gameplay"), nullptr);
    ASSERT_NE(Held("P2"), nullptr);
    EXPECT_EQ(Held("P2")->transform().parent(), &Access::Pool());
    Frames(30);
    EXPECT_FALSE(manager.popupShield->object().activeSelf());

    SceneManager::ClosePopup();
    SceneManager::ClosePopups();
    EXPECT_EQ(RunUntilIdle(), 2) << "an empty stack finishes at once";
}

// The back key ---------------------------------------------------------------------------------

struct BackCase {
    const char* name;
    // Scenes and popups held from the boot on, lowest first, so the last one of each kind is the
    // top one.
    std::vector<std::string> adopt;
    std::vector<std::string> calls;
};

class SceneManagerBackKey : public FrameTest, public ::testing::WithParamInterface<BackCase> {};

// The back key goes to one view: the top popup if there is one, otherwise the top scene. Lower
// views hear nothing of it.
TEST_P(SceneManagerBackKey, GoesToTheTopView) {
    WriteScene("S1", ViewScene("TestScene", "S1"));
    WriteScene("S2", ViewScene("TestScene", "S2"));
    WriteScene("P1", ViewScene("TestPopup", "P1"));
    WriteScene("P2", ViewScene("TestPopup", "P2"));
    Boot(GetParam().adopt);
    // The key is read while a request is current, too: here an open whose load is under way.
    WriteScene("Gameplay", R"({"objects": [{"name": "NoView"}]})");
    SceneManager::OpenScene(SceneID::Gameplay);
    Frames(1);
    // The capture starts after the load has begun, so finding the load's error in it proves that
    // the open was still current when the key came.
    engine::LogCapture log;
    PressBack();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "holds no view"));
    EXPECT_EQ(CallNames(), GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneManagerBackKey,
    ::testing::Values(BackCase{"TopPopupOnly", {"S1", "P1", "P2"}, {"P2.Back"}},
                      BackCase{"TopSceneWithoutPopups", {"S1", "S2"}, {"S2.Back"}},
                      BackCase{"NothingWithoutViews", {}, {}}),
    CaseName());

// Loads that go wrong --------------------------------------------------------------------------

struct FailedLoad {
    // One way for a load to fail, with the request that triggers it.
    const char* name;
    const char* file;  // nullptr: no file
    SceneID id;
    // Chooses OpenPopup over OpenScene; a popup request also raises the popup shield, which must
    // go again when the load fails.
    bool popup;
    const char* named;  // what the error must name
};

class SceneManagerFailedLoad : public FrameTest,
                               public ::testing::WithParamInterface<FailedLoad> {};

// The loading shield belongs to whoever showed it (here a caller, as a rewarded video being
// opened shows it): a failed load leaves it up, and only that caller's HideLoading takes it away.
TEST_P(SceneManagerFailedLoad, EndsTheRequestWithAnErrorAndRunsTheNextLeavingTheLoadingShield) {
    const FailedLoad& c = GetParam();
    if (c.file)
        WriteScene("Gameplay", c.file);
    SceneManager& manager = Boot();
    // Raised before the request is posted, so the shield clearly belongs to this caller and not to
    // the load.
    SceneManager::ShowLoading();
    engine::LogCapture log;
    if (c.popup)
        SceneManager::OpenPopup(c.id);
    else
        SceneManager::OpenScene(c.id);
    // Queued behind the failing open: the manager could not become idle if that request stayed
    // current.
    SceneManager::CloseScene();
    RunUntilIdle();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.named)) << c.named;
    // Long enough for a half-second fade, so a loading shield that had wrongly begun to hide would
    // be inactive by now.
    Frames(30);
    EXPECT_FALSE(manager.popupShield->object().activeSelf()) << "the request's own shield goes";
    EXPECT_TRUE(manager.loadingShield->object().activeSelf());
    EXPECT_FLOAT_EQ(manager.loadingShield->image->color().a, 0.7f) << "still shown in full";
    EXPECT_EQ(Access::HeldCount(), 0u);

    SceneManager::HideLoading();
    Frames(31);
    EXPECT_FALSE(manager.loadingShield->object().activeSelf());
}

// The failures come at different stages: no file, a file that does not parse, a file that parses
// but has no view, and an ID whose name is "InvalidScene" because GameManager has none in the
// table.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneManagerFailedLoad,
    ::testing::Values(
        FailedLoad{"MissingFile", nullptr, SceneID::Gameplay, false, "scene 'Gameplay'"},
        FailedLoad{"BrokenFile", "{\"objects\": [", SceneID::Gameplay, false, "scene 'Gameplay'"},
        FailedLoad{"NoView", R"({"objects": [{"name": "Empty"}]})", SceneID::Gameplay, true,
                   "holds no view"},
        FailedLoad{"BootSceneId", nullptr, SceneID::GameManager, true, "scene 'InvalidScene'"}),
    CaseName());

// A popup's view cannot be opened as a scene. The request ends with an error, and the loaded view
// is neither listed as visible nor held.
TEST_F(SceneManagerTest, AViewOfTheWrongKindIsRefused) {
    WriteScene("Gameplay", ViewScene("TestPopup", "P"));
    Boot();
    engine::LogCapture log;
    SceneManager::OpenScene(SceneID::Gameplay);
    RunUntilIdle();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "holds a popup where a scene"));
    EXPECT_TRUE(Access::Visible().empty());
    EXPECT_EQ(Held(), nullptr);
}

// The splash -----------------------------------------------------------------------------------

TEST_F(SceneManagerTest, HideSplashFadesTheImageThenDeactivatesTheSplashOnce) {
    SceneManager& manager = Boot();
    engine::UiImage& image = *manager.loadingScreen;
    // The image sits under the splash object; the fade changes the image, while the deactivation
    // hits its parent.
    engine::SceneObject& splash = image.transform().parent()->object();
    SceneManager::HideSplash();
    // Six frames land inside the fade, and the seven below carry it past its end, so these counts
    // depend on the fade's length.
    Frames(6);
    EXPECT_GT(image.alpha(), 0.0f);
    EXPECT_LT(image.alpha(), 1.0f);
    EXPECT_TRUE(splash.activeSelf());
    Frames(7);
    EXPECT_EQ(image.alpha(), 0.0f);
    EXPECT_FALSE(splash.activeSelf());

    // Made opaque again so that a second fade would be noticed.
    image.SetAlpha(1.0f);
    SceneManager::HideSplash();
    Frames(15);
    EXPECT_EQ(image.alpha(), 1.0f) << "a second call after the splash is gone does nothing";

    // Without an image there is nothing to fade, and the splash is left as it was, still active.
    manager.loadingScreen = nullptr;
    splash.SetActive(true);
    SceneManager::HideSplash();
    Frames(15);
    EXPECT_TRUE(splash.activeSelf());
}

}  // namespace
}  // namespace Corvane::testing_frame

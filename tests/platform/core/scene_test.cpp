/*
 * Loads scenes, templates and text resources from JSON and text files that each test writes to a
 * temporary folder, and checks what the World then holds. RegisterTypes gives the reflection
 * registry the names under which Mark, Cell and Board appear in files, so it has to run before a
 * load. The fixture does this in SetUp, then points Resources at the folder; a test calls Load,
 * which requests the load and runs one frame, and inspects the returned operation and the world.
 * Cells add their names to one static list, which shows who woke and in what order. The final test
 * works without the fixture and parses the JSON block of a documentation page.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/template.h"
#include "platform/core/world.h"

#include "tests/support/temp_folder.h"

namespace engine {
namespace {

// Files may give a mark by name or by its number: Cell1's "mark": -1 reads as Nought, and the 1 in
// the board's "marks" reads as Cross.
enum class Mark { Empty = 0, Nought = -1, Cross = 1 };

struct Cell : Behaviour {
    // Shared by all cells and outliving any one World, so SetUp has to clear it or names from an
    // earlier test would remain.
    static inline std::vector<std::string> awake;
    int index = 0;
    Mark mark = Mark::Empty;
    void Awake() override { awake.push_back(object().name()); }
};

struct Board : Behaviour {
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string title;
    Vec2 size{0, 0};
    Vec3 offset{0, 0, 0};
    Quat turn{1, 0, 0, 0};
    Color tint;
    Mark mark = Mark::Empty;
    Ref<SceneObject> highlight;
    Ref<Transform> anchor;
    Ref<Cell> first;
    // The base type does not say which component is meant, so the board scene spells it out with
    // {"object": "Board/Cell2", "component": "Cell"}, where a Ref<Cell> needs only the path.
    Ref<Behaviour> any;
    std::vector<Ref<Cell>> cells;
    std::vector<float> weights;
    std::vector<Mark> marks;
};

// The strings are the keys that files use and that error messages quote. A field that is not
// registered here makes a load fail when a file mentions it, as the misspelt "indx" does in the
// UnknownField case, so a new member of Cell or Board needs its own entry before a scene can set
// it.
void RegisterTypes() {
    TypeRegistry::RegisterEnum<Mark>(
        "Mark", {{"Empty", Mark::Empty}, {"Nought", Mark::Nought}, {"Cross", Mark::Cross}});
    TypeRegistry::Register<Cell>("Cell").Field("index", &Cell::index).Field("mark", &Cell::mark);
    TypeRegistry::Register<Board>("Board")
        .Field("flag", &Board::flag)
        .Field("count", &Board::count)
        .Field("speed", &Board::speed)
        .Field("title", &Board::title)
        .Field("size", &Board::size)
        .Field("offset", &Board::offset)
        .Field("turn", &Board::turn)
        .Field("tint", &Board::tint)
        .Field("mark", &Board::mark)
        .Field("highlight", &Board::highlight)
        .Field("anchor", &Board::anchor)
        .Field("first", &Board::first)
        .Field("any", &Board::any)
        .Field("cells", &Board::cells)
        .Field("weights", &Board::weights)
        .Field("marks", &Board::marks);
}

// A board with three cells; the board's fields use every kind the files know.
const char* kBoardScene = R"({"objects": [
  {"name": "Board", "tag": "Board", "layer": 3,
   "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
   "components": [{"type": "Board", "fields": {
      "flag": true, "count": 4, "speed": 2.5, "title": "X and O", "size": [3, 4], "offset": [0, 1, 0],
      "turn": [0, 0, 90], "tint": "#ff000080", "mark": "Cross",
      "highlight": "Board/Glow", "anchor": "Board/Cell1", "first": "Board/Cell0",
      "any": {"object": "Board/Cell2", "component": "Cell"},
      "cells": ["Board/Cell0", "Board/Cell1", {"object": "Board/Cell2"}],
      "weights": [0.5, 1], "marks": ["Nought", 1]}}]},
  {"name": "Cell0", "parent": "Board", "components": [{"type": "Cell", "fields": {"index": 0}}]},
  {"name": "Cell1", "parent": "Board", "components": [{"type": "Cell", "fields": {"index": 1, "mark": -1}}]},
  {"name": "Cell2", "parent": "Board", "components": [{"type": "Cell", "enabled": false, "fields": {"index": 2}}]},
  {"name": "Glow", "parent": "Board", "active": false}
]})";

// The World member is built before SetUp and destroyed after TearDown, as GoogleTest orders these
// steps, so both resets of the statics happen while the world is alive.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before the registration and SetRoot, since a reset after them could undo what they
        // set up for this test.
        Statics::ResetAll();
        RegisterTypes();
        Cell::awake.clear();
        // The running test's name keeps the folders of different tests apart. For a parameterised
        // test that name includes the case, as in ".../NotJson", so the cases are told apart too.
        root_ = testing_support::TestFolderPath(
            "core-scene-test", ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An output stream does not create missing folders, so both must exist before Write puts
        // files in them.
        std::filesystem::create_directories(root_ / "scenes");
        std::filesystem::create_directories(root_ / "Levels");
        Resources::SetRoot(root_.string());
        Write("scenes/Board.json", kBoardScene);
        Write("scenes/Other.json", R"({"objects": [{"name": "Other"}]})");
    }
    void TearDown() override {
        Statics::ResetAll();
        std::filesystem::remove_all(root_);
    }
    void Write(const std::string& relative, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a following load reads it. An existing file of that name is replaced.
        std::ofstream(root_ / relative) << text;
    }
    // Loads and runs the frames the load needs; returns the operation.
    AsyncOperation Load(const std::string& name, LoadMode mode = LoadMode::Single) {
        AsyncOperation operation = world.LoadSceneAsync(name, mode);
        // The request alone does nothing visible; this frame completes it, whether it succeeds or
        // fails, so callers can look at failed() and error() straight away.
        world.RunFrame();
        return operation;
    }

    std::filesystem::path root_;
    World world;
};

TEST_F(SceneTest, LoadCompletesOnALaterFrameAndNotifiesWithSceneAndMode) {
    world.RunFrame();  // frame 1
    std::vector<std::string> events;
    // The number of woken cells is taken at the moment of the notification: "awake=3" proves that
    // Awake has run on the new objects before subscribers hear of the scene.
    world.sceneLoaded.Subscribe([&](Scene& scene, LoadMode mode) {
        events.push_back(scene.name() + (mode == LoadMode::Single ? " single" : " additive") +
                         " awake=" + std::to_string(Cell::awake.size()));
    });
    AsyncOperation operation = world.LoadSceneAsync("Board");
    bool completed = false;
    // The callback is attached while the operation is still pending, so it has to fire during the
    // next RunFrame.
    operation.OnCompleted([&](AsyncOperation& op) { completed = op.isDone() && !op.failed(); });
    EXPECT_FALSE(operation.isDone());
    world.RunFrame();  // frame 2: the first frame that begins after the request
    ASSERT_TRUE(operation.isDone());
    EXPECT_TRUE(completed);
    EXPECT_EQ(events, (std::vector<std::string>{"Board single awake=3"}));
    ASSERT_NE(operation.scene(), nullptr);
    EXPECT_EQ(operation.scene()->name(), "Board");
    EXPECT_EQ(&world.activeScene(), operation.scene());
    EXPECT_EQ(world.scenes(),
              (std::vector<Scene*>{operation.scene()}));  // "Untitled" went with the load
    EXPECT_EQ(world.GetSceneByName("Board"), operation.scene());
    // Board is the only object in the file without a parent; the three cells and Glow hang below
    // it.
    EXPECT_EQ(operation.scene()->rootCount(), 1u);
}

TEST_F(SceneTest, FieldsAndReferencesComeFromTheFile) {
    ASSERT_FALSE(Load("Board").failed());
    SceneObject* boardObject = world.Find("Board");
    ASSERT_NE(boardObject, nullptr);
    EXPECT_EQ(boardObject->tag(), "Board");
    EXPECT_EQ(boardObject->layer(), 3);
    // The file gives rotations as angles in degrees, here [0, 90, 0]. The tolerance allows for
    // rounding in the conversion to a rotation and back.
    EXPECT_NEAR(boardObject->transform().eulerAngles().y, 90, 1e-3);
    auto& board = *boardObject->GetComponent<Board>();
    SceneObject& cell0 = *world.Find("Board/Cell0");
    SceneObject& cell1 = *world.Find("Board/Cell1");
    SceneObject& cell2 = *world.Find("Board/Cell2");
    EXPECT_TRUE(board.flag);
    EXPECT_EQ(board.count, 4);
    EXPECT_FLOAT_EQ(board.speed, 2.5f);
    EXPECT_EQ(board.title, "X and O");
    EXPECT_EQ(board.size, Vec2(3, 4));
    EXPECT_EQ(board.offset, Vec3(0, 1, 0));
    EXPECT_NEAR(EulerAngles(board.turn).z, 90, 1e-3);
    // "#ff000080" is read as red, green, blue, alpha: the last byte 0x80 is 128, so alpha is
    // 128/255, about 0.502, and the first byte 0xff gives a red of exactly 1.
    EXPECT_NEAR(board.tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(board.tint.r, 1.0f);
    EXPECT_EQ(board.mark, Mark::Cross);
    // Goes through the board's transform, which also finds inactive children; world.Find skips
    // Glow, as a later check shows.
    EXPECT_EQ(board.highlight.get(), &boardObject->transform().Find("Glow")->object());
    EXPECT_EQ(board.anchor.get(), &cell1.transform());
    EXPECT_EQ(board.first.get(), cell0.GetComponent<Cell>());
    EXPECT_EQ(board.any.get(), cell2.GetComponent<Cell>());
    ASSERT_EQ(board.cells.size(), 3u);
    // This element was written as {"object": "Board/Cell2"} with no component; the list's element
    // type, Ref<Cell>, decides which component it refers to.
    EXPECT_EQ(board.cells[2].get(), cell2.GetComponent<Cell>());
    EXPECT_EQ(board.weights, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(board.marks, (std::vector<Mark>{Mark::Nought, Mark::Cross}));
    EXPECT_EQ(cell1.GetComponent<Cell>()->mark, Mark::Nought);
    EXPECT_FALSE(cell2.GetComponent<Cell>()->enabled());
    EXPECT_EQ(world.Find("Glow"), nullptr);  // inactive in the file
    // The order follows the file. Cell2 is in the list although its component is disabled there,
    // so "enabled": false does not hold back Awake.
    EXPECT_EQ(Cell::awake, (std::vector<std::string>{"Cell0", "Cell1", "Cell2"}));
}

TEST_F(SceneTest, SingleLoadReplacesScenesButNotSurvivors) {
    Load("Board");
    auto& survivor = world.CreateObject("Survivor");
    DontDestroyOnLoad(survivor);
    // A Ref turns false once its target is destroyed, so it can be tested after the load, when a
    // plain pointer would dangle.
    Ref<SceneObject> board(world.Find("Board"));
    Load("Other", LoadMode::Additive);
    EXPECT_EQ(world.scenes().size(), 2u);
    EXPECT_EQ(world.activeScene().name(), "Board");  // additive loads leave the active scene alone
    Load("Other");
    EXPECT_FALSE(board);
    // The new Other scene is the only one left: the load replaced both Board and the Other added
    // earlier. The survivor lives on, yet the scene that holds it is not counted here.
    EXPECT_EQ(world.scenes().size(), 1u);
    EXPECT_NE(world.Find("Survivor"), nullptr);
    EXPECT_NE(world.Find("Other"), nullptr);
}

TEST_F(SceneTest, UnloadIsAsynchronousAndDestroysTheScenesObjects) {
    Load("Board");
    Load("Other", LoadMode::Additive);
    Scene* other = world.GetSceneByName("Other");
    Ref<SceneObject> object(world.Find("Other"));
    std::vector<std::string> unloaded;
    world.sceneUnloaded.Subscribe([&](Scene& scene) { unloaded.push_back(scene.name()); });
    AsyncOperation operation = world.UnloadSceneAsync(*other);
    // The request has not touched the scene's objects yet; they go during the next frame.
    EXPECT_TRUE(object);
    world.RunFrame();
    EXPECT_TRUE(operation.isDone());
    EXPECT_FALSE(operation.failed());
    EXPECT_FALSE(object);
    EXPECT_FALSE(other->isLoaded());  // the Scene itself stays valid
    EXPECT_EQ(unloaded, (std::vector<std::string>{"Other"}));

    LogCapture log;
    // Unloading a scene that is already gone is reported through the operation, after a frame,
    // like any other failure.
    AsyncOperation again = world.UnloadSceneAsync("Other");
    world.RunFrame();
    EXPECT_TRUE(again.failed());
    EXPECT_NE(again.error().find("not loaded"), std::string::npos);
}

// One broken scene file and what its error must say. GoogleTest uses the name as the suffix of the
// test's name, so it must be unique among the cases and hold only letters and digits, or
// underscores.
struct BadCase {
    const char* name;
    std::string text;
    std::vector<const char*> mentions;  // each must appear in the error
};

// In a file, a name of 100,005 bytes that starts by colouring the terminal red.
const std::string kFloodingName = "\\u001b[31m" + std::string(100000, 'n');

class BadSceneTest : public SceneTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadSceneTest, FailsNamingFileObjectAndFieldAndLoadsNothing) {
    const BadCase& bad = GetParam();
    // Gives the world a loaded scene to start from, so that the checks at the end can show that a
    // failed load leaves it as it was.
    Load("Other");
    Write("scenes/Bad.json", bad.text);
    Cell::awake.clear();
    const std::size_t objects = world.objects().size();
    LogCapture log;
    // Loaded additively, so a success would show up as a second scene next to Other.
    AsyncOperation operation = Load("Bad", LoadMode::Additive);
    // These two checks stop the test at once, because the error text examined below means
    // something only for an operation that has finished and failed.
    ASSERT_TRUE(operation.isDone());
    ASSERT_TRUE(operation.failed());
    EXPECT_EQ(operation.scene(), nullptr);
    EXPECT_NE(operation.error().find("scenes/Bad.json"), std::string::npos) << operation.error();
    for (const char* mention : bad.mentions) {
        EXPECT_NE(operation.error().find(mention), std::string::npos) << operation.error();
    }
    EXPECT_TRUE(log.Contains(LogLevel::Error, operation.error()));
    // What the file holds is echoed cut and escaped: one short line, whatever the file.
    EXPECT_LT(operation.error().size(), 600u) << operation.error();
    // find_first_of looks for either character, so a raw escape byte or a raw line break anywhere
    // in the message fails the case.
    EXPECT_EQ(operation.error().find_first_of("\x1b\n"), std::string::npos) << operation.error();
    // A failure leaves nothing half made: no extra object, no woken cell and no new scene, even
    // when the fault sits in the file's last object.
    EXPECT_EQ(world.objects().size(), objects);
    EXPECT_TRUE(Cell::awake.empty());
    EXPECT_EQ(world.scenes().size(), 1u);
}

// Some expected texts follow from the input. List positions count from zero, so "x" in [1, "x"] is
// 'weights'[1]. 3000000000 exceeds the largest 32-bit integer, 2147483647. The flooding type name
// is 100,000 letters plus the line break that "\n" stands for in JSON, hence 100001 bytes. The
// flooding number is too large for a double, so the JSON parser itself rejects it and the error
// names no object.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneTest,
    ::testing::Values(
        BadCase{"NotJson", "{\"objects\": [", {"not JSON"}},
        BadCase{"NoObjects", "[]", {"objects"}},
        BadCase{"UnknownType",
                R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                {"'A'", "'Nope'"}},
        BadCase{
            "UnknownField",
            R"({"objects": [{"name": "A"}, {"name": "B", "parent": "A", "components": [{"type": "Cell", "fields": {"indx": 1}}]}]})",
            {"'A/B'", "'Cell'", "'indx'"}},
        BadCase{
            "WrongFieldType",
            R"({"objects": [{"name": "A", "components": [{"type": "Cell", "fields": {"index": "four"}}]}]})",
            {"'A'", "'Cell'", "'index'", "integer", "four"}},
        BadCase{
            "WrongEnumName",
            R"({"objects": [{"name": "A", "components": [{"type": "Cell", "fields": {"mark": "Circle"}}]}]})",
            {"'mark'", "Circle", "Nought"}},
        BadCase{
            "BrokenReference",
            R"({"objects": [{"name": "A", "components": [{"type": "Board", "fields": {"first": "A/Cell9"}}]}]})",
            {"'A'", "'Board'", "'first'", "A/Cell9"}},
        BadCase{
            "ReferenceToWrongComponent",
            R"({"objects": [{"name": "A", "components": [{"type": "Board", "fields": {"first": "A"}}]}]})",
            {"'first'", "Cell"}},
        BadCase{
            "BadListElement",
            R"({"objects": [{"name": "A", "components": [{"type": "Board", "fields": {"weights": [1, "x"]}}]}]})",
            {"'weights'[1]", "number"}},
        BadCase{"MissingParent",
                R"({"objects": [{"name": "A", "parent": "Nowhere"}]})",
                {"'A'", "Nowhere"}},
        BadCase{"UnknownObjectKey",
                R"({"objects": [{"name": "A", "actve": false}]})",
                {"'A'", "actve"}},
        BadCase{
            "IntegerOutOfRange",
            R"({"objects": [{"name": "A", "components": [{"type": "Cell", "fields": {"index": 3000000000}}]}]})",
            {"'index'", "32-bit"}},
        BadCase{"FloodingObjectName",
                R"({"objects": [{"name": ")" + kFloodingName +
                    R"(", "components": [{"type": "Cell", "fields": {"index": "x"}}]}]})",
                {"object '\\x1b[31mnnn", "(100005 bytes)", "'index'"}},
        BadCase{"FloodingTypeName",
                R"({"objects": [{"name": "A", "components": [{"type": ")" +
                    std::string(100000, 'T') + "\\n" + R"("}]}]})",
                {"unknown component type 'TTT", "(100001 bytes)"}},
        BadCase{"FloodingNumber",
                R"({"objects": [{"name": "A", "transform": {"position": [)" +
                    std::string(100000, '9') + R"(e9999]}}]})",
                {"not JSON", "number overflow parsing '9999", "...'"}}),
    [](const ::testing::TestParamInfo<BadCase>& param) { return param.param.name; });

// A scene file replaced by something that is no file is not read, and the error says what it is.
TEST_F(SceneTest, SceneThatIsNoPlainFileSaysWhatItIs) {
    // A folder whose name ends in .json exists at the path a scene would have, so testing for
    // existence alone would let it through.
    std::filesystem::create_directories(root_ / "scenes" / "Folder.json");
    // Reading /dev/zero never reaches an end, so the kind of file must be checked before any
    // reading. The error describes the link's target, not the link.
    std::filesystem::create_symlink("/dev/zero", root_ / "scenes" / "Zero.json");
    LogCapture log;
    // std::pair deduces both strings as const char*, which gives the entries the single type that
    // an initializer list needs, although the texts differ in length.
    for (const auto& [name, kind] :
         {std::pair{"Folder", "a folder"}, std::pair{"Zero", "a character device"}}) {
        AsyncOperation operation = Load(name);
        EXPECT_TRUE(operation.failed()) << name;
        EXPECT_NE(operation.error().find(std::string(name) + ".json: it is " + kind +
                                         ", not a regular file"),
                  std::string::npos)
            << operation.error();
    }
}

TEST_F(SceneTest, MissingOrUnsafeSceneNameFails) {
    LogCapture log;
    // The second name, followed from the scenes folder, would lead back to the Board.json that
    // SetUp wrote, so it has to fail because of its form and not for want of a file. The third is
    // an absolute path.
    for (const char* name : {"NoSuchScene", "../scenes/Board", "/etc/passwd"}) {
        AsyncOperation operation = Load(name);
        EXPECT_TRUE(operation.failed()) << name;
        EXPECT_NE(operation.error().find(name), std::string::npos) << operation.error();
    }
}

TEST_F(SceneTest, TemplatesAreCachedAndEachCopyReferencesItself) {
    Write("Levels/Level1.json", R"({"objects": [
      {"name": "Level", "components": [{"type": "Board", "fields": {"first": "Level/Cell", "highlight": "Level/Cell"}}]},
      {"name": "Cell", "parent": "Level", "transform": {"position": [0, 0, 5]}, "components": [{"type": "Cell"}]}]})");
    const Template* level = Resources::LoadTemplate("Levels/Level1").value();
    // The second request returns the same pointer, not an equal copy, which shows that the file
    // was not turned into a new template.
    EXPECT_EQ(Resources::LoadTemplate("Levels/Level1").value(), level);
    EXPECT_EQ(level->objectCount(), 2u);

    auto& holder = world.CreateObject("Holder");
    holder.transform().SetPosition({10, 0, 0});
    SceneObject& a = Instantiate(*level, &holder.transform());
    SceneObject& b = world.Instantiate(*level, Vec3(0, 1, 0), Quat(1, 0, 0, 0));
    EXPECT_EQ(a.name(), "Level(Clone)");
    EXPECT_EQ(a.transform().parent(), &holder.transform());
    EXPECT_EQ(b.transform().position(), Vec3(0, 1, 0));
    // Positions in the file are relative to the parent. The copy of Level sits at its holder's
    // (10, 0, 0), and Cell adds its own (0, 0, 5), giving (10, 0, 5) in the world.
    EXPECT_EQ(a.transform().Find("Cell")->position(), Vec3(10, 0, 5));
    auto* boardA = a.GetComponent<Board>();
    auto* boardB = b.GetComponent<Board>();
    // "Level/Cell" has to be resolved anew for each copy. A reference that kept pointing into the
    // template or at the other copy would fail one of these checks.
    EXPECT_EQ(boardA->first.get(), a.transform().Find("Cell")->object().GetComponent<Cell>());
    EXPECT_EQ(boardB->first.get(), b.transform().Find("Cell")->object().GetComponent<Cell>());
    EXPECT_EQ(boardB->highlight.get(), &b.transform().Find("Cell")->object());
}

TEST_F(SceneTest, BadTemplatesReportWhy) {
    // A template needs a single root, and the error names the second object without a parent, B.
    Write("Levels/TwoRoots.json", R"({"objects": [{"name": "A"}, {"name": "B"}]})");
    LogCapture log;
    const struct {
        const char* path;
        const char* named;
    } cases[] = {{"Levels/TwoRoots", "'B'"},
                 {"Levels/Missing", "Levels/Missing"},
                 {"../Levels/TwoRoots", "not a plain resource name"}};
    for (const auto& bad : cases) {
        const Result<const Template*> loaded = Resources::LoadTemplate(bad.path);
        EXPECT_FALSE(loaded) << bad.path;
        EXPECT_NE(loaded.error().find(bad.named), std::string::npos) << loaded.error();
        // Asking a failed Result for its value throws instead of returning something unusable; the
        // cast marks the value as deliberately dropped.
        EXPECT_THROW((void)loaded.value(), Error);
    }
    // One logged error for each of the three cases. Neither reading error() nor the throwing
    // value() adds another.
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
}

TEST_F(SceneTest, TextResourcesByName) {
    // The name is given without an extension and both .csv and .txt are found. SetUp also made a
    // folder called Levels, which the look-up must not take for the resource.
    Write("Levels.csv", "1,Level1\n");
    Write("Notes.txt", "hello");
    EXPECT_EQ(Resources::LoadText("Levels").value(), "1,Level1\n");
    EXPECT_EQ(Resources::LoadText("Notes").value(), "hello");
    // The caller reports a failure; nothing is logged behind its back.
    LogCapture log;
    const Result<std::string> missing = Resources::LoadText("Missing");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error().find("no text resource \"Missing\""), std::string::npos)
        << missing.error();
    const Result<std::string> outside = Resources::LoadText("../Notes");
    EXPECT_NE(outside.error().find("not a plain resource name"), std::string::npos)
        << outside.error();
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The example of docs/data-formats.md is read as it stands, so the page cannot drift from the
// reader.
enum class ExampleSide { User = -1, Opponent = 1 };
// Declared ahead because the two types refer to each other: a cell holds a Ref to its referee, and
// the referee a list of Refs to cells.
struct Referee;
struct ExampleCell : Behaviour {
    int index = 0;
    Ref<Referee> referee;
};
struct Referee : Behaviour {
    std::vector<Ref<ExampleCell>> cells;
    Ref<SceneObject> highlight;
    Color lineColor;
    // The default differs from the value the page gives, so the check for User below can pass only
    // if the field was really read.
    ExampleSide firstTurn = ExampleSide::Opponent;
    float delay = 0;
};

TEST(DataFormats, DocumentedExampleLoads) {
    // The registered names have to match those used on the page, not the C++ names: ExampleSide is
    // "Side" and ExampleCell is "Cell".
    TypeRegistry::RegisterEnum<ExampleSide>(
        "Side", {{"User", ExampleSide::User}, {"Opponent", ExampleSide::Opponent}});
    TypeRegistry::Register<ExampleCell>("Cell")
        .Field("index", &ExampleCell::index)
        .Field("referee", &ExampleCell::referee);
    TypeRegistry::Register<Referee>("Referee")
        .Field("cells", &Referee::cells)
        .Field("highlight", &Referee::highlight)
        .Field("lineColor", &Referee::lineColor)
        .Field("firstTurn", &Referee::firstTurn)
        .Field("delay", &Referee::delay);
    std::ifstream page(std::string(NOUGHTS_SOURCE_DIR) + "/docs/data-formats.md");
    // The extra parentheses around the first argument keep this from being parsed as the
    // declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(page)),
                           std::istreambuf_iterator<char>());
    // Takes the first JSON block on the page, so a block added above the example would be tested
    // in its place.
    const std::size_t start = text.find("```json\n");
    ASSERT_NE(start, std::string::npos);
    // The opening marker is 8 characters long: three backticks, "json" and a line break. Searching
    // from behind it finds the closing fence and not the opening one again.
    const std::size_t end = text.find("```", start + 8);
    const auto example =
        Template::Parse(text.substr(start + 8, end - start - 8), "data-formats.md");
    ASSERT_TRUE(example) << example.error();

    World world;
    SceneObject& board = world.Instantiate(**example);
    auto& referee = *board.GetComponent<Referee>();
    ASSERT_EQ(referee.cells.size(), 2u);
    EXPECT_EQ(referee.cells[1]->index, 1);
    EXPECT_FALSE(referee.cells[1]->enabled());
    // The cell's reference leads back to the very component that lists it, so references in both
    // directions resolve within one copy.
    EXPECT_EQ(referee.cells[1]->referee.get(), &referee);
    EXPECT_EQ(referee.firstTurn, ExampleSide::User);
    EXPECT_FALSE(referee.highlight->activeSelf());
    EXPECT_NEAR(board.transform().Find("Cell0")->position().x, 1, 1e-5);  // turned 180 degrees
}

}  // namespace
}  // namespace engine

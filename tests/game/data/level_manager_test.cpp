/*
 * Checks how the text of the catalogue "Levels.csv" becomes the list of level names, and which
 * names IsSafeName accepts. The fixture points the resource root at a private folder, and Ship
 * clears the static state before writing a new catalogue, so that the next Levels() call has to
 * read it. Good texts are compared by their names, and bad ones by the kind and message of the
 * LevelCatalogueError that the first call throws. Other cases replace or add the file without a
 * reset, to tell what is remembered between calls from what is looked up again.
 */
#include "game/data/level_manager.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"

#include "tests/support/temp_folder.h"

namespace Corvane {
namespace {

using Kind = LevelCatalogueError::Kind;
using Names = std::vector<std::string>;

// A resource folder of the test's own, so that each case ships its own catalogue.
class LevelManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The root is set after the reset, so the reset cannot undo it and nothing loaded by an
        // earlier test is left.
        engine::Statics::ResetAll();
        engine::Resources::SetRoot(resources.path().string());
    }
    void TearDown() override { engine::Statics::ResetAll(); }

    // A new process that ships `text` as its catalogue.
    void Ship(const std::string& text) {
        // Levels() loads once and then hands out the same list, so without this reset a second
        // Ship in one test would still see the names of the first.
        engine::Statics::ResetAll();
        engine::Resources::SetRoot(resources.path().string());
        // Binary mode keeps the CR LF and LF bytes exactly as the case spells them. The stream is
        // a temporary, closed at the end of the statement, so the text is on disk before Ship
        // returns.
        std::ofstream(resources / "Levels.csv", std::ios::binary) << text;
    }

    engine::storage::testing::TempFolder resources;
    engine::LogCapture log;
};

struct CatalogueCase {
    // Printed with a failed check, as the rows share one test and a failure would not tell which
    // row it came from.
    const char* name;
    std::string text;
    Names levels;
};

// An empty line is a line with one empty field. With "Level,Name" that field is the Level field,
// so "L1,x", an empty line and "L2,y" give "L1", "" and "L2". When Level is field 2 the same empty
// line is an error, which the fault table below covers.
TEST_F(LevelManagerTest, TakesTheLevelColumnOfEveryLineAfterTheHeader) {
    const CatalogueCase cases[] = {
        {"lines ended by LF", "Level,Name\nL1,First\nL2,Second\n", {"L1", "L2"}},
        {"CR LF line ends", "Level,Name\r\nL1,First\r\nL2,Second\r\n", {"L1", "L2"}},
        {"last line without a line end", "Level\nL1\nL2", {"L1", "L2"}},
        {"Level as the second column", "Name,Level\nFirst,L1\nSecond,L2\n", {"L1", "L2"}},
        {"empty header fields are skipped", ",,Level\na,b,L1\n", {"L1"}},
        {"doubled quotes inside quotes", "Level\n\"The \"\"Big\"\" One\"\n", {"The \"Big\" One"}},
        {"quoted comma and line feed stay in the name",
         "Level,Name\n\"a,b\",x\n\"c\nd\",y\n",
         {"a,b", "c\nd"}},
        {"nothing is trimmed", "Name,Level\nx, L1 \n", {" L1 "}},
        {"an empty line adds an empty name when Level comes first",
         "Level,Name\nL1,x\n\nL2,y\n",
         {"L1", "", "L2"}},
        {"an empty Level field is kept", "Name,Level,Order\nx,,1\ny,L2,2\n", {"", "L2"}},
        {"the header alone", "Name,Level\n", {}},
        {"a byte-order mark before the header", "\xEF\xBB\xBFLevel,Name\nL1,x\n", {"L1"}},
        {"an empty file", "", {}},
    };
    for (const CatalogueCase& c : cases) {
        Ship(c.text);
        EXPECT_EQ(LevelManager::Levels(), c.levels) << c.name;
    }
}

struct FaultCase {
    const char* name;
    std::string text;
    Kind kind;
    // Searched for inside what(), so a row may give just the part that matters to it.
    const char* message;
    Names kept;  // what later uses return
};

TEST_F(LevelManagerTest, BadFileFailsOnceAndKeepsTheNamesReadBeforeTheFault) {
    const FaultCase cases[] = {
        {"Level twice in the header",
         "Level,Name,Level\nL1,x,L2\n",
         Kind::DuplicateColumn,
         "level catalogue \"Levels\", line 1: the header names the column \"Level\" twice "
         "(fields 1 and 3)",
         {}},
        {"any repeated header text",
         "Name,Level,Name\n",
         Kind::DuplicateColumn,
         "the column \"Name\" twice",
         {}},
        {"no Level column",
         "Name,Order\nx,1\ny,2\n",
         Kind::NoLevelColumn,
         "level catalogue \"Levels\", line 2: the header has no column \"Level\"",
         {}},
        {"a header in UTF-16, whose names the reader cannot see",
         std::string("\xFF\xFEL\0e\0v\0e\0l\0\n\0L\0001\0\n\0", 20),
         Kind::NoLevelColumn,
         "the header has no column \"Level\" (it names \"\\xff\\xfeL\\x00e\\x00v",
         {}},
        {"empty line when Level is not the first column",
         "Name,Level\nx,L1\n\ny,L2\n",
         Kind::ShortLine,
         "level catalogue \"Levels\", line 3 has 1 field, but the column \"Level\" is field 2",
         {"L1"}},
        {"a huge header name, with control bytes, twice",
         "Level," + std::string(1 << 20, '\x1b') + "," + std::string(1 << 20, '\x1b') + "\n",
         Kind::DuplicateColumn,
         "the header names the column \"\\x1b\\x1b",
         {}},
        {"short line counted past a quoted line feed",
         "Name,Level\n\"x\ny\",L1\nz\n",
         Kind::ShortLine,
         "line 3 has 1 field",
         {"L1"}},
    };
    for (const FaultCase& c : cases) {
        Ship(c.text);
        try {
            LevelManager::Levels();
            // Marks the test as failed without leaving the loop, so the remaining rows still run.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const LevelCatalogueError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name;
            // Bounds the message even when the header name is 1 << 20 control bytes. Escaped as
            // "\x1b" at four characters each, the whole name would take over four million
            // characters.
            EXPECT_LT(std::string(error.what()).size(), 600u) << c.name;
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.name << ": " << error.what();
        }
        EXPECT_EQ(LevelManager::Levels(), c.kept) << c.name;
    }
}

// A catalogue that is no file says so, instead of claiming there is none.
TEST_F(LevelManagerTest, ACatalogueThatIsAFolderIsReportedAsOne) {
    Ship("");
    // Ship has just written a regular file, and a folder cannot be created while its name is
    // taken.
    std::filesystem::remove(resources / "Levels.csv");
    std::filesystem::create_directory(resources / "Levels.csv");
    try {
        LevelManager::Levels();
        ADD_FAILURE() << "a folder was read as the catalogue";
    } catch (const LevelCatalogueError& error) {
        EXPECT_EQ(error.kind(), Kind::MissingResource);
        EXPECT_NE(std::string(error.what()).find("Levels.csv: it is a folder, not a regular file"),
                  std::string::npos)
            << error.what();
    }
}

// Unlike a bad file, an absent one is not remembered: the second use throws again. Ship is not
// called, so the folder starts without a catalogue.
TEST_F(LevelManagerTest, MissingResourceFailsOnEveryUseUntilItExists) {
    for (int use = 0; use < 2; ++use) {
        try {
            LevelManager::Levels();
            ADD_FAILURE() << "no error";
        } catch (const LevelCatalogueError& error) {
            EXPECT_EQ(error.kind(), Kind::MissingResource);
            EXPECT_NE(std::string(error.what()).find("\"Levels\""), std::string::npos);
        }
    }
    // There is no reset before the next call, which shows that the earlier failures do not block a
    // later load.
    std::ofstream(resources / "Levels.csv") << "Level\nL1\n";
    EXPECT_EQ(LevelManager::Levels(), Names{"L1"});
}

TEST_F(LevelManagerTest, LoadsOnceAndHandsOutTheSameList) {
    Ship("Level\nL1\nL2\n");
    const std::vector<std::string>& first = LevelManager::Levels();
    // Changes the file behind the loaded list. Equal addresses and unchanged names together show
    // that it was not read again.
    std::ofstream(resources / "Levels.csv") << "Level\nOther\n";
    EXPECT_EQ(&LevelManager::Levels(), &first);
    EXPECT_EQ(first, (Names{"L1", "L2"}));
}

TEST_F(LevelManagerTest, ShippedCatalogueNamesSafeTemplateNames) {
    // Swaps the fixture's empty folder for the project's own resources. This must come before the
    // first Levels() call, which fixes the list.
    engine::Resources::SetRoot(NOUGHTS_SOURCE_DIR "/resources");
    const std::vector<std::string>& levels = LevelManager::Levels();
    // An empty list would let the loop below pass without checking a single name.
    ASSERT_FALSE(levels.empty());
    for (const std::string& name : levels) {
        EXPECT_TRUE(LevelManager::IsSafeName(name)) << '"' << name << '"';
    }
}

TEST(LevelManager, SafeNamesStayInsideTheTemplateFolder) {
    // Two dots inside a longer name are accepted; it is the whole names "." and ".." that are
    // refused below, along with separators and the colon.
    for (const char* name : {"Level1", "Football 2", "level.v2", "a..b"}) {
        EXPECT_TRUE(LevelManager::IsSafeName(name)) << name;
    }
    for (const char* name :
         {"", ".", "..", "../scenes/Gameplay", "Sub/Level1", "/etc/passwd", "a\\b", "C:x"}) {
        EXPECT_FALSE(LevelManager::IsSafeName(name)) << name;
    }
    // The explicit length keeps the NUL inside the view. Built from a plain C string, the view
    // would end before it and test the name "a".
    EXPECT_FALSE(LevelManager::IsSafeName(std::string_view("a\0b", 3)));
}

}  // namespace
}  // namespace Corvane

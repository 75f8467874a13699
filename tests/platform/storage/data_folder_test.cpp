/*
 * Checks which folder the program stores its data in and when that folder is prepared. The default
 * choice is tested as a function of an injected environment lookup, so the cases need no change to
 * the real environment. The fixture tests go through SetDataFolder and DataFolder, which share one
 * process-wide choice: setting a path reports no error, and the first DataFolder call creates the
 * folder, clears leftovers or throws.
 */
#include "platform/storage/data_folder.h"

#include <fstream>
#include <map>
#include <optional>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/storage/storage_error.h"

#include "tests/support/temp_folder.h"

namespace engine::storage {
namespace {

struct FolderCase {
    std::optional<std::string> dataHome;
    std::optional<std::string> home;
    std::string expected;
};

TEST(DataFolder, DefaultFollowsTheDataHomeThenTheHomeFolder) {
    // A relative or empty XDG_DATA_HOME counts as unset: "relative/data" with the home "/home/u"
    // gives "/home/u/.local/share/noughts-and-shots".
    const FolderCase cases[] = {
        {"/x/data", "/home/u", "/x/data/noughts-and-shots"},
        {"relative/data", "/home/u", "/home/u/.local/share/noughts-and-shots"},
        {"", "/home/u", "/home/u/.local/share/noughts-and-shots"},
        {std::nullopt, "/home/u", "/home/u/.local/share/noughts-and-shots"},
    };
    for (const FolderCase& c : cases) {
        // The returned pointer points into the current case, which outlives the call. Names other
        // than XDG_DATA_HOME get the home value.
        const auto getEnv = [&](const char* name) -> const char* {
            const std::optional<std::string>& value =
                std::string(name) == "XDG_DATA_HOME" ? c.dataHome : c.home;
            return value ? value->c_str() : nullptr;
        };
        EXPECT_EQ(DefaultDataFolder(getEnv), std::filesystem::path(c.expected))
            << "XDG_DATA_HOME=" << c.dataHome.value_or("(unset)");
    }
    // Without either variable the password database still gives a home folder.
    const std::filesystem::path fallback =
        DefaultDataFolder([](const char*) -> const char* { return nullptr; });
    EXPECT_TRUE(fallback.is_absolute());
    EXPECT_EQ(fallback.filename(), "noughts-and-shots");
}

class DataFolderTest : public ::testing::Test {
protected:
    // The choice outlives a test, so it is reset here, before the fixture's temporary folder is
    // destroyed.
    void TearDown() override { SetDataFolder({}); }
    testing::TempFolder root;
};

TEST_F(DataFolderTest, ChosenFolderIsCreatedAndCleanedOnFirstUse) {
    const auto folder = root / "deep" / "data";
    std::filesystem::create_directories(folder);
    // A child that has exited and been waited for gives an id without a running process, so the
    // file named after it counts as abandoned.
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) {
        ::_exit(0);
    }
    ::waitpid(ended, nullptr, 0);
    const auto leftover = folder / ("save.dat.tmp." + std::to_string(ended) + ".0");
    std::ofstream(leftover) << "half";

    SetDataFolder(folder);
    EXPECT_EQ(DataFolder(), folder);
    EXPECT_FALSE(std::filesystem::exists(leftover));

    // A new choice must be prepared again, although the earlier one was already used.
    std::filesystem::remove_all(folder);
    SetDataFolder(root / "other");
    EXPECT_EQ(DataFolder(), root / "other");
    EXPECT_TRUE(std::filesystem::is_directory(root / "other"));
}

TEST_F(DataFolderTest, RelativeFolderIsTakenFromTheCurrentFolderWhenSet) {
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(root.path());
    SetDataFolder("relative/data");
    // Going back before DataFolder is called shows that the path was resolved when it was set, not
    // at first use.
    std::filesystem::current_path(before);
    EXPECT_EQ(DataFolder(), root / "relative" / "data");
}

TEST_F(DataFolderTest, FolderThatCannotBeCreatedIsAnErrorNamingItAndIsTriedAgain) {
    const auto blocker = root / "file";
    std::ofstream(blocker) << "not a folder";
    SetDataFolder(blocker / "data");
    try {
        DataFolder();
        FAIL() << "no error";
    } catch (const StorageError& error) {
        EXPECT_NE(std::string(error.what()).find((blocker / "data").string()), std::string::npos)
            << error.what();
    }
    // With the blocking file gone the same choice must work without being set again, so the
    // failure is not remembered.
    std::filesystem::remove(blocker);
    EXPECT_EQ(DataFolder(), blocker / "data");
}

}  // namespace
}  // namespace engine::storage

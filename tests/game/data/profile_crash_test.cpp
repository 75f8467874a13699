// Kills a game that keeps changing and saving its profile, at random moments, and checks that every
// start finds the save file whole: the profile it holds is never older than the one seen before,
// and nothing is ever set aside as unreadable.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/file_store.h"
#include "platform/storage/files.h"
#include "platform/storage/record.h"

#include "game/data/profile.h"
#include "game/data/security.h"

namespace Corvane {
namespace {

namespace fs = std::filesystem;

// Runs in the forked child and does not return. An exception ends it through _exit, which skips
// the exit handlers and buffers copied from the test process; the parent then sees a normal exit
// instead of a signal.
[[noreturn]] void PlayAndSaveForever(const fs::path& folder) {
    try {
        engine::Statics::ResetAll();
        engine::storage::SetDataFolder(folder);
        engine::World world;
        // Starts one above the stored amount, so the count grows across rounds: after a save of 40
        // the next child goes on with 41. A lost save would restart at 1 and show up as a smaller
        // number.
        for (int coins = Profile::CoinAmount() + 1;; ++coins) {
            Profile::SetCoinAmount(coins);
            world.RunFrame();
        }
    } catch (...) {
        ::_exit(3);
    }
}

TEST(ProfileCrash, KilledWhileSavingTheGameStillFindsItsLastWholeSave) {
    const fs::path folder =
        fs::temp_directory_path() / ("profile-crash-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    // The fixed seed repeats the same pauses of 2 to 30 milliseconds, though where in a save the
    // kill lands still depends on scheduling.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pauseMicroseconds(2000, 30000);
    int seen = 0;
    for (int round = 0; round < 25; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PlayAndSaveForever(folder);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(pauseMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waits for the child to be gone, so that nothing writes to the folder while it is
        // inspected.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the game stopped by itself";

        // Reads the bytes directly, without opening a store or a profile that could change the
        // folder before the next child starts.
        const std::optional<std::string> save =
            engine::storage::ReadTextFileIfExists(folder / "save.dat", engine::kSaveFileLimit);
        // A missing file is acceptable only until a save with coins has been seen; after that it
        // counts as lost.
        if (!save && seen == 0) {
            continue;  // killed before its first save
        }
        ASSERT_TRUE(save.has_value()) << "round " << round << ": the save file is gone";
        Profile::UserData record;
        ASSERT_NO_THROW(record = engine::storage::ReadRecord<Profile::UserData>(
                            Security::Decrypt(*save, Profile::Passphase)))
            << "round " << round;
        // An equal amount is fine: the child may have been killed before its first new save.
        ASSERT_GE(record.nCoins, seen) << "round " << round << ": an older save came back";
        seen = record.nCoins;
        ASSERT_FALSE(fs::exists(folder / "save.dat.unreadable")) << "round " << round;
    }
    EXPECT_GT(seen, 0) << "the game never saved";
    // A killed write can leave a temporary behind. The store is opened before the scan, which then
    // expects none.
    engine::storage::DiskFileStore reopened(folder);
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_FALSE(engine::storage::IsTemporaryFileName(entry.path().filename().string()))
            << entry.path();
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace Corvane

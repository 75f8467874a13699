// The profile on a real data folder whose disk misbehaves: writes that fail at each step, files
// that are not save files at all, a folder deleted under the running game.
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/core/file_read.h"
#include "platform/core/log.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/storage/fault_injection.h"
#include "platform/storage/file_store.h"
#include "platform/storage/files.h"

#include "game/data/profile.h"
#include "game/data/security.h"

#include "tests/support/temp_folder.h"

namespace Corvane {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::storage::WriteStep;

class ProfileOnDisk : public ::testing::Test {
protected:
    void SetUp() override { Start(); }
    void TearDown() override {
        world.reset();
        engine::Statics::ResetAll();
    }
    // One run of the game on the folder.
    void Start() {
        world.reset();
        engine::Statics::ResetAll();
        engine::storage::SetDataFiles(
            std::make_shared<engine::storage::DiskFileStore>(folder.path()));
        world = std::make_unique<engine::World>();
    }
    std::string SaveBytes() const {
        return engine::storage::ReadTextFile(folder / "save.dat", engine::kSaveFileLimit);
    }
    int SavedLevel() const {
        return engine::storage::ReadRecord<Profile::UserData>(
                   Security::Decrypt(SaveBytes(), Profile::Passphase))
            .level;
    }

    engine::storage::testing::TempFolder folder;
    std::unique_ptr<engine::World> world;
};

struct WriteFault {
    const char* name;
    WriteStep step;
    int error;  // 0: a write cut short by a full disk
    const char* reason;
};

class ProfileWriteFault : public ProfileOnDisk, public ::testing::WithParamInterface<WriteFault> {};

TEST_P(ProfileWriteFault, KeepsTheOldSaveSaysSoOnceGoesOnAndWritesTheNextChange) {
    const WriteFault& fault = GetParam();
    Profile::SetLevel(5);
    world->RunFrame();
    const std::string before = SaveBytes();

    LogCapture log;
    if (fault.error == 0) {
        engine::storage::ShortenNextWrite();
    } else {
        engine::storage::FailNextWrite(fault.step, fault.error);
    }
    Profile::SetLevel(6);
    world->RunFrame();
    EXPECT_EQ(SaveBytes(), before);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, fault.reason)) << fault.name;
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"save.dat"}) << "no temporary is left";
    EXPECT_EQ(Profile::Level(), 6) << "the game goes on";

    Profile::SetLevel(7);
    world->RunFrame();
    EXPECT_EQ(SavedLevel(), 7);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "written again"));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ProfileWriteFault,
    ::testing::Values(WriteFault{"OpenFull", WriteStep::Open, ENOSPC, "No space left on device"},
                      WriteFault{"OpenDenied", WriteStep::Open, EACCES, "Permission denied"},
                      WriteFault{"WriteIo", WriteStep::Write, EIO, "Input/output error"},
                      WriteFault{"SyncIo", WriteStep::Sync, EIO, "Input/output error"},
                      WriteFault{"RenameDenied", WriteStep::Rename, EACCES, "Permission denied"},
                      WriteFault{"ShortWrite", WriteStep::Write, 0, "No space left on device"}),
    [](const auto& param) { return std::string(param.param.name); });

// A save.dat that is no save file: the game neither hangs on it nor reads it into memory, keeps it
// aside as an unreadable save and plays a fresh profile that it saves.
TEST_F(ProfileOnDisk, ASaveThatIsAFifoOrFarTooLargeIsKeptAsideUnread) {
    const auto save = folder / "save.dat";
    const auto makeFifo = [&] { ASSERT_EQ(::mkfifo(save.c_str(), 0600), 0); };
    const auto makeLarge = [&] {
        engine::storage::WriteTextFileAtomic(save, std::string(8 << 20, 'A'));
    };
    for (const auto& make : {std::function<void()>(makeFifo), std::function<void()>(makeLarge)}) {
        world.reset();
        std::filesystem::remove(folder / "save.dat.unreadable");
        std::filesystem::remove(save);
        make();
        const auto kept = std::filesystem::status(save).type();
        LogCapture log;
        Start();
        EXPECT_EQ(Profile::Level(), 1);
        EXPECT_EQ(log.Count(LogLevel::Warning, "save.dat.unreadable"), 1u);
        EXPECT_EQ(std::filesystem::status(folder / "save.dat.unreadable").type(), kept);
        world->RunFrame();
        EXPECT_EQ(SavedLevel(), 1);
    }
}

TEST_F(ProfileOnDisk, ADataFolderDeletedWhileTheGameRunsIsMadeAgainByTheNextSave) {
    world->RunFrame();
    std::filesystem::remove_all(folder.path());
    for (int level : {8, 9}) {
        LogCapture log;
        Profile::SetLevel(level);
        world->RunFrame();
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        EXPECT_EQ(SavedLevel(), level);
    }
}

// The save is JSON text: a skin name that is not UTF-8 would make every later save fail.
TEST_F(ProfileOnDisk, ASkinNameThatIsNotUtf8IsRefusedAndSavingGoesOn) {
    LogCapture log;
    Profile::UnlockSkin("Nin\xff\xfeja");
    EXPECT_EQ(log.Count(LogLevel::Error, R"("Nin\xff\xfeja" is not UTF-8)"), 1u);
    EXPECT_EQ(*Profile::Skins(), std::vector<std::string>{"Boy"});
    Profile::UnlockSkin("Ninja \xe5\xbf\x8d\xe8\x80\x85");
    Profile::SetLevel(3);
    world->RunFrame();
    EXPECT_EQ(SavedLevel(), 3);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

}  // namespace
}  // namespace Corvane

/*
 * Checks the player's profile through whole runs of the game: loading, repair, changes, saving and
 * the ways a save can fail. The static functions of Profile create it in the current world on
 * first use, setters change it in memory, and the next frame, a pause, quitting or the end of the
 * world writes it. The fixture keeps the data files in memory, so Restart can end a run and start
 * another on the same bytes. Tests prepare the save file through Store or raw bytes and read it
 * back with Saved, apart from the profile itself. Because loading waits for the first use, files
 * and faults have to be in place before that.
 */
#include "game/data/profile.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/file_store.h"
#include "platform/storage/files.h"

#include "game/data/event_manager.h"
#include "game/data/local_time.h"
#include "game/data/security.h"

#include "tests/support/save_vectors.h"

namespace Corvane {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::storage::MemoryFileStore;
using UserData = Profile::UserData;

const std::string kSaves = std::string(NOUGHTS_SHARED_DIR) + "/vectors/saves/";

// Reads a stored sample save, or its plain JSON, as raw bytes.
std::string Vector(const std::string& name) {
    return engine::storage::ReadTextFile(kSaves + name, engine::kSaveFileLimit);
}

std::string Encrypt(const std::string& text) {
    return Security::Encrypt(text, Profile::Passphase);
}

// Counts the events of each type that the bus delivers.
std::vector<int>& Delivered() {
    // Indexed by the event type's number. The handlers are plain functions without a fixture to
    // write to, so the counts are static and outlive a test; SetUp sets them back to zero.
    static std::vector<int> counts(kEventTypeCount);
    return counts;
}
// The event must carry no data, so a listener has to ask the profile for the amount.
void CountCoins(const EventData& data) {
    EXPECT_FALSE(data.has_value());
    ++Delivered()[static_cast<int>(EventType::CoinAmountChanged)];
}
void CountVip(const EventData& data) {
    EXPECT_FALSE(data.has_value());
    ++Delivered()[static_cast<int>(EventType::VipChanged)];
}

// Each test is one run of the game on data files in memory; Restart() ends the run and starts the
// next one on the same files.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Statics::ResetAll();
        engine::storage::SetDataFiles(files);
        world = std::make_unique<engine::World>();
        std::fill(Delivered().begin(), Delivered().end(), 0);
    }
    void TearDown() override {
        world.reset();
        engine::Statics::ResetAll();
    }
    void Restart() {
        // Ending the world first lets the old profile write a pending change. A test that puts its
        // own bytes in the save file before Restart therefore needs a profile with nothing left to
        // write, or none at all.
        world.reset();
        engine::Statics::ResetAll();
        engine::storage::SetDataFiles(files);
        world = std::make_unique<engine::World>();
    }
    // The record the save file holds now.
    UserData Saved() const {
        const std::optional<std::string> text = files->Read("save.dat");
        if (!text) {
            ADD_FAILURE() << "no save file";
            return {};
        }
        // Decrypts and parses the stored bytes, so a check on the result covers what reached the
        // file and not what the profile holds in memory.
        return engine::storage::ReadRecord<UserData>(Security::Decrypt(*text, Profile::Passphase));
    }
    void Store(const UserData& record) {
        files->Write("save.dat", Encrypt(engine::storage::WriteRecord(record)));
    }

    // Owned by the test, not by the world or the statics, so the contents survive Restart.
    std::shared_ptr<MemoryFileStore> files = std::make_shared<MemoryFileStore>();
    std::unique_ptr<engine::World> world;
};

// For the members that are not static, such as CurrentSkin, which need the component itself.
Profile& TheProfile() {
    Profile::Level();  // creates it
    return *engine::World::Current().FindObjectOfType<Profile>();
}

void ExpectFresh(const std::string& context) {
    EXPECT_EQ(Profile::Level(), 1) << context;
    EXPECT_EQ(Profile::CoinAmount(), 0) << context;
    EXPECT_EQ(Profile::PlayCount(), 0) << context;
    // A fatal check leaves the helper here, before the next line would dereference a null list.
    ASSERT_NE(Profile::Skins(), nullptr) << context;
    EXPECT_EQ(*Profile::Skins(), std::vector<std::string>{"Boy"}) << context;
    EXPECT_EQ(Profile::CurrentSkinIndex(), 0) << context;
    EXPECT_LE(abs(Profile::FirstOpenTime() - LocalNow()), std::chrono::seconds{2}) << context;
}

// Creating the profile writes nothing; the first frame does. After four frames the write count is
// still 1, as nothing changed after that save.
TEST_F(ProfileTest, FirstStartIsAFreshProfileWrittenAtTheNextFrame) {
    ExpectFresh("first start");
    EXPECT_EQ(files->Read("save.dat"), std::nullopt);
    world->RunFrame();
    const std::string firstTime = FormatLocalTime(Profile::FirstOpenTime());
    EXPECT_EQ(Security::Decrypt(*files->Read("save.dat"), Profile::Passphase),
              R"({"nCoins":0,"level":1,"playCount":0,"firstTime":")" + firstTime +
                  R"(","skins":["Boy"],"currentSkin":0})");
    world->RunFrames(3);
    EXPECT_EQ(files->writeCount(), 1) << "written again without a change";

    Restart();
    EXPECT_EQ(FormatLocalTime(Profile::FirstOpenTime()), firstTime);
}

TEST_F(ProfileTest, SavesOfOtherImplementationsLoadWithAllSixFields) {
    for (const auto& save : testing_support::SavedProfiles()) {
        const std::string& stem = save.stem;
        const UserData expected = testing_support::ToRecord<UserData>(save);
        files->Write("save.dat", Vector(stem + ".sav"));
        Restart();
        // Counted after the test's own Write and the restart, so the comparison below shows only
        // what the profile wrote.
        const int writes = files->writeCount();
        EXPECT_EQ(Profile::CoinAmount(), expected.nCoins) << stem;
        EXPECT_EQ(Profile::Level(), expected.level) << stem;
        EXPECT_EQ(Profile::PlayCount(), expected.playCount) << stem;
        EXPECT_EQ(FormatLocalTime(Profile::FirstOpenTime()), expected.firstTime) << stem;
        EXPECT_EQ(*Profile::Skins(), expected.skins) << stem;
        EXPECT_EQ(Profile::CurrentSkinIndex(), expected.currentSkin) << stem;
        world->RunFrame();
        EXPECT_EQ(files->writeCount(), writes) << stem << ": a sound record was written back";
    }
    // The last case: an index outside the list stays as stored and names no skin.
    files->Write("save.dat", Vector("04-current-skin-out-of-range.sav"));
    Restart();
    // The list is not empty here, so the index 5 is kept as it is and CurrentSkin returns an empty
    // name. Only a record without skins has its index set back to 0, as the repair test shows.
    EXPECT_EQ(Profile::CurrentSkinIndex(), 5);
    EXPECT_EQ(TheProfile().CurrentSkin(), "");
}

TEST_F(ProfileTest, UnreadableSaveIsKeptAsideAndReplacedByAFreshProfile) {
    const std::string valid = Vector("02-level57-three-skins.sav");
    std::string altered = valid;
    // Swaps one character for another that is sure to differ and still belongs to the Base64
    // alphabet, so this row is not just a second case of bad encoding.
    altered[150] = altered[150] == 'A' ? 'B' : 'A';
    // The rows break the save at different depths: the encoding, the encryption, the JSON text,
    // its shape and its field values. The last number is 2 to the power 32, whose low 32 bits are
    // all zero, so a reader that cut it down would see level 0 instead of an error.
    const std::pair<std::string, std::string> cases[] = {
        {"empty", ""},
        {"not Base64", "this is not a save file!"},
        {"truncated", valid.substr(0, 200)},
        {"altered", altered},
        {"another pass phrase",
         Security::Encrypt(Vector("02-level57-three-skins.json"), "Another1")},
        {"not JSON", Encrypt("level=57")},
        {"JSON but not an object", Encrypt("[1,2,3]")},
        {"a field of the wrong kind", Encrypt(R"({"level":"57"})")},
        {"a level beyond 32 bits", Encrypt(R"({"level":4294967296})")},
    };
    for (const auto& [name, bytes] : cases) {
        // Removes the copy of the previous row, so that the checks below can find only the one
        // made for this row.
        files->Remove("save.dat.unreadable");
        files->Write("save.dat", bytes);
        LogCapture log;
        Restart();
        ExpectFresh(name);
        EXPECT_EQ(files->Read("save.dat.unreadable"), bytes) << name;
        EXPECT_EQ(log.Count(LogLevel::Warning, "memory:save.dat.unreadable"), 1u) << name;
        // Saves the fresh profile, which must not touch the copy kept aside. It also leaves no
        // pending change that the next Restart could write over the bytes of the next row.
        world->RunFrame();
        EXPECT_EQ(Saved().skins, std::vector<std::string>{"Boy"}) << name;
        EXPECT_EQ(files->Read("save.dat.unreadable"), bytes) << name;
    }
}

TEST_F(ProfileTest, StoredRecordWithoutLevelOrSkinsIsRepairedAndWrittenBack) {
    // The values are coins 7, level 0, play count 4, the first-open time, no skins and skin index
    // 3. Level 0 becomes 1, the empty list becomes {"Boy"} and the index becomes 0, while coins,
    // play count and time are kept.
    Store({7, 0, 4, "03/04/2026 05:06:07", {}, 3});
    Restart();
    EXPECT_EQ(Profile::Level(), 1);
    EXPECT_EQ(*Profile::Skins(), std::vector<std::string>{"Boy"});
    EXPECT_EQ(Profile::CurrentSkinIndex(), 0);
    world->RunFrame();
    EXPECT_EQ(Saved(), (UserData{7, 1, 4, "03/04/2026 05:06:07", {"Boy"}, 0}));

    // Null skins count as no skins, and absent fields take 0 or an empty text. The record is
    // repaired, not set aside like one with a field of the wrong kind.
    files->Write("save.dat", Encrypt(R"({"level":-3,"skins":null,"nCoins":9})"));
    Restart();
    EXPECT_EQ(Profile::Level(), 1);
    world->RunFrame();
    EXPECT_EQ(Saved(), (UserData{9, 1, 0, "", {"Boy"}, 0}));
    // An empty first-open time reads as now.
    EXPECT_LE(abs(Profile::FirstOpenTime() - LocalNow()), std::chrono::seconds{2});
}

// Levels below 1 read back as 1, but play count and coins accept negative values unchanged. The
// five setter calls together cause a single write.
TEST_F(ProfileTest, SettersStoreAndTheNextFrameWritesOnce) {
    world->RunFrame();
    const int writes = files->writeCount();
    Profile::SetLevel(0);
    EXPECT_EQ(Profile::Level(), 1);
    Profile::SetLevel(-5);
    EXPECT_EQ(Profile::Level(), 1);
    Profile::SetLevel(12);
    Profile::SetPlayCount(-3);
    Profile::SetCoinAmount(-40);
    EXPECT_EQ(files->writeCount(), writes) << "written before the frame";
    world->RunFrame();
    EXPECT_EQ(files->writeCount(), writes + 1);
    const UserData saved = Saved();
    EXPECT_EQ(saved.level, 12);
    EXPECT_EQ(saved.playCount, -3);
    EXPECT_EQ(saved.nCoins, -40);
}

// Unlocking a new skin appends it and selects it. Unlocking one that is already owned changes
// neither the list nor the selection, which is why index 0 is chosen before the second "Ninja".
TEST_F(ProfileTest, SkinsUnlockSelectAndIgnoreWhatIsNotThere) {
    Profile::UnlockSkin("Ninja");
    EXPECT_EQ(*Profile::Skins(), (std::vector<std::string>{"Boy", "Ninja"}));
    EXPECT_EQ(Profile::CurrentSkinIndex(), 1);
    Profile::SetCurrentSkinIndex(0);
    Profile::UnlockSkin("Ninja");
    Profile::UnlockSkin("");
    EXPECT_EQ(Profile::Skins()->size(), 2u);
    EXPECT_EQ(Profile::CurrentSkinIndex(), 0);

    // With two skins the valid indices are 0 and 1, so 2 and -1 are the nearest values outside on
    // either side.
    for (int outside : {2, -1}) {
        Profile::SetCurrentSkinIndex(outside);
        EXPECT_EQ(Profile::CurrentSkinIndex(), 0) << outside;
    }
    Profile& profile = TheProfile();
    EXPECT_EQ(profile.CurrentSkin(), "Boy");
    profile.SetCurrentSkin("Ninja");
    EXPECT_EQ(Profile::CurrentSkinIndex(), 1);
    // A name that is not in the list leaves the selection where it was.
    profile.SetCurrentSkin("Pirate");
    EXPECT_EQ(profile.CurrentSkin(), "Ninja");

    world->RunFrame();
    EXPECT_EQ(Saved().skins, (std::vector<std::string>{"Boy", "Ninja"}));
    EXPECT_EQ(Saved().currentSkin, 1);
}

// Setting coins to 5 twice gives two events, as the value is not compared first; setting VIP to
// true twice gives one. VIP is not part of the saved record, so it is off again after the restart.
TEST_F(ProfileTest, CoinsAnnounceEverySetAndVipOnlyChanges) {
    EventManager::Subscribe(EventType::CoinAmountChanged, EventManager::Callback(&CountCoins));
    EventManager::Subscribe(EventType::VipChanged, EventManager::Callback(&CountVip));
    world->RunFrame();
    const int writes = files->writeCount();
    Profile::SetCoinAmount(5);
    Profile::SetCoinAmount(5);
    Profile::SetVip(true);
    Profile::SetVip(true);
    EXPECT_TRUE(Profile::Vip());
    // More frames than one, so that a repeated delivery or a second write would show in the
    // counts.
    world->RunFrames(5);
    EXPECT_EQ(Delivered()[static_cast<int>(EventType::CoinAmountChanged)], 2);
    EXPECT_EQ(Delivered()[static_cast<int>(EventType::VipChanged)], 1);
    EXPECT_EQ(files->writeCount(), writes + 1) << "the coins are written once, VIP never";

    Restart();
    EXPECT_FALSE(Profile::Vip());
    EXPECT_EQ(Profile::CoinAmount(), 5);
}

TEST_F(ProfileTest, ChangeMadeJustBeforePauseOrQuitReachesTheFile) {
    world->RunFrame();
    Profile::SetLevel(9);
    // No frame runs between the change and the check, so the pause itself has to write the file.
    // The same holds for Quit below.
    world->SetPaused(true);
    EXPECT_EQ(Saved().level, 9);
    world->SetPaused(false);

    Profile::SetLevel(10);
    engine::Application::Quit();
    EXPECT_EQ(Saved().level, 10);

    // After quitting there is no profile to reach: defaults, and setters do nothing.
    LogCapture log;
    Profile::SetLevel(30);
    EXPECT_EQ(Profile::Level(), 1);
    // Callers that may run after quitting have to check for null before using the list.
    EXPECT_EQ(Profile::Skins(), nullptr);
    EXPECT_EQ(Saved().level, 10);
}

TEST_F(ProfileTest, ChangeMadeJustBeforeTheProfileGoesReachesTheFile) {
    world->RunFrame();
    Profile::UnlockSkin("Girl");
    // Destroying the world is the last chance to save: no frame has run since the skin was
    // unlocked.
    world.reset();
    EXPECT_EQ(Saved().skins, (std::vector<std::string>{"Boy", "Girl"}));
}

TEST_F(ProfileTest, FailedWriteKeepsThePreviousFileAndIsReportedOnce) {
    world->RunFrame();
    const std::optional<std::string> before = files->Read("save.dat");
    LogCapture log;
    files->SetWritesFail(true);
    Profile::SetLevel(20);
    world->RunFrame();
    // The second change leads to another attempt that fails as well, yet the log count below stays
    // at 1.
    Profile::SetLevel(21);
    world->RunFrame();
    EXPECT_EQ(files->Read("save.dat"), before);
    EXPECT_EQ(log.Count(LogLevel::Error, "cannot write the save file"), 1u);
    EXPECT_EQ(Profile::Level(), 21) << "the profile goes on in memory";

    files->SetWritesFail(false);
    // Only the coins change here, but a save holds the whole record, so level 21 from the failed
    // attempts reaches the file too.
    Profile::SetCoinAmount(3);
    world->RunFrame();
    EXPECT_EQ(Saved().level, 21);
    EXPECT_EQ(Saved().nCoins, 3);
}

TEST_F(ProfileTest, SaveThatCanBeNeitherReadNorKeptAsideIsNeverReplaced) {
    files->Write("save.dat", "damaged");
    // Makes keeping the damaged file aside fail as well. Saving a fresh profile would then destroy
    // the only copy of the player's data, so the profile stays in memory.
    files->SetWritesFail(true);
    LogCapture log;
    Restart();
    ExpectFresh("damaged and not kept aside");
    EXPECT_EQ(log.Count(LogLevel::Error, "cannot be kept aside"), 1u);
    // Writing works again, but the file must stay protected for the rest of the run, even after a
    // change and two frames.
    files->SetWritesFail(false);
    Profile::SetLevel(4);
    world->RunFrames(2);
    EXPECT_EQ(files->Read("save.dat"), "damaged");

    files->SetReadsFail(true);
    Restart();
    // Loads the profile while reads still fail. If reads were allowed again first, the load would
    // find the damaged text and test the earlier case once more.
    TheProfile();
    files->SetReadsFail(false);
    ExpectFresh("unreadable file");
    Profile::SetLevel(4);
    world->RunFrames(2);
    EXPECT_EQ(files->Read("save.dat"), "damaged");
}

TEST_F(ProfileTest, DataFolderThatCannotBeMadeLeavesTheProfileInMemory) {
    const auto blocker = std::filesystem::temp_directory_path() /
                         ("profile-test-blocker-" + std::to_string(::getpid()));
    { std::ofstream(blocker) << "a file where the folder should be"; }
    // Ends the run begun by SetUp, so that the folder set below replaces the in-memory files.
    world.reset();
    engine::Statics::ResetAll();
    // The parent of this folder is a regular file, so the folder cannot be created.
    engine::storage::SetDataFolder(blocker / "data");
    LogCapture log;
    world = std::make_unique<engine::World>();
    ExpectFresh("no data folder");
    Profile::SetLevel(3);
    world->RunFrames(3);
    Profile::SetLevel(4);
    world->RunFrames(3);
    EXPECT_EQ(Profile::Level(), 4);
    // Two changes over six frames give one error, so a lasting fault does not fill the log.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, (blocker / "data").string()));
    // The profile goes while the blocker still stands, so a last attempt to save cannot create the
    // folder after the blocker is removed.
    world.reset();
    std::filesystem::remove(blocker);
}

}  // namespace
}  // namespace Corvane

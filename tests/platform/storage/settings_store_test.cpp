/*
 * Checks the integer settings kept in settings.json on top of a FileStore. The file is read when a
 * SettingsStore is constructed, and each change is written at once, so tests prepare the file and
 * its failures before construction. The main rule is that user data is not lost: an unusable file
 * is moved to settings.json.corrupt, or, if that fails, the store works in memory only and leaves
 * the file alone. Failed writes stay pending and are retried later. LogCapture shows that the user
 * is told, and told once.
 */
#include "platform/storage/settings_store.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/file_store.h"

#include "tests/support/temp_folder.h"

namespace engine::storage {
namespace {

TEST(SettingsStore, KeepsIntegersAcrossRuns) {
    testing::TempFolder folder;
    {
        // The inner scope ends the first run, so the second pair of stores can know the values
        // only from the disk. The folder is declared outside it and outlives both.
        DiskFileStore files(folder.path());
        SettingsStore settings(files);
        EXPECT_EQ(settings.GetInt("Music", 1), 1);
        // Asking with a fallback does not store the fallback.
        EXPECT_FALSE(settings.HasKey("Music"));
        settings.SetInt("Music", 0);
        settings.SetInt("Sfx", 5);
        settings.SetInt("Test_0.1.0", -1);
        settings.SetInt("Gone", 3);
        settings.DeleteKey("Gone");
    }
    DiskFileStore files(folder.path());
    SettingsStore settings(files);
    EXPECT_TRUE(settings.HasKey("Music"));
    EXPECT_EQ(settings.GetInt("Music", 1), 0);
    EXPECT_EQ(settings.GetInt("Sfx"), 5);
    EXPECT_EQ(settings.GetInt("Test_0.1.0"), -1);
    EXPECT_FALSE(settings.HasKey("Gone"));
    EXPECT_EQ(files.Read("settings.json"), "{\"Music\":0,\"Sfx\":5,\"Test_0.1.0\":-1}\n");
}

TEST(SettingsStore, WritesOnlyWhenSomethingChanges) {
    MemoryFileStore files;
    SettingsStore settings(files);
    settings.SetInt("Sfx", 1);
    settings.SetInt("Sfx", 1);
    settings.DeleteKey("Music");
    // Setting an equal value and deleting an absent key cost no write. The two real changes that
    // follow bring the count to 3, and deleting the last key leaves an empty object, not a missing
    // file.
    EXPECT_EQ(files.writeCount(), 1);
    settings.SetInt("Sfx", 0);
    settings.DeleteKey("Sfx");
    EXPECT_EQ(files.writeCount(), 3);
    EXPECT_EQ(files.Read("settings.json"), "{}\n");
}

TEST(SettingsStore, UnreadableFileIsKeptAsideAndReported) {
    // The later texts are valid JSON of the wrong shape: an array, a string, a fraction and a
    // number one above the largest int. A single bad value makes the whole file unusable.
    const std::string texts[] = {"",
                                 "not json",
                                 "{\"Sfx\":1",
                                 "[1,2]",
                                 "{\"Sfx\":\"on\"}",
                                 "{\"Sfx\":1.5}",
                                 "{\"Sfx\":2147483648}"};
    for (const std::string& text : texts) {
        // The capture must exist before the store is constructed, since the warning comes from
        // there. A fresh one per text keeps the counts separate.
        LogCapture warnings;
        MemoryFileStore files;
        files.Write("settings.json", text);
        SettingsStore settings(files);
        EXPECT_FALSE(settings.HasKey("Sfx")) << text;
        EXPECT_EQ(files.Read("settings.json.corrupt"), text);
        ASSERT_EQ(warnings.Count(LogLevel::Warning), 1u) << text;
        EXPECT_TRUE(warnings.Contains(LogLevel::Warning, "memory:settings.json.corrupt")) << text;

        // With the old file kept aside, its name is free again and saving starts from an empty
        // set.
        settings.SetInt("Music", 0);
        EXPECT_EQ(files.Read("settings.json"), "{\"Music\":0}\n") << text;
    }
}

TEST(SettingsStore, FileThatCannotBeKeptAsideIsNeverOverwritten) {
    LogCapture warnings;
    MemoryFileStore files;
    files.Write("settings.json", "{broken");
    // Writes fail only while the store is constructed, which is when it tries to keep the broken
    // file aside.
    files.SetWritesFail(true);
    SettingsStore settings(files);
    files.SetWritesFail(false);
    EXPECT_FALSE(settings.persistent());
    EXPECT_TRUE(warnings.Contains(LogLevel::Warning, "will not be written"));

    // The store now works in memory only. The file could be written again, but it is the sole copy
    // of the old settings, so Save keeps returning false.
    settings.SetInt("Sfx", 0);
    EXPECT_EQ(settings.GetInt("Sfx", 1), 0);
    EXPECT_FALSE(settings.Save());
    EXPECT_EQ(files.Read("settings.json"), "{broken");

    MemoryFileStore unreadable;
    // The content is valid here, but the store could not read it and so must not replace it
    // either.
    unreadable.Write("settings.json", "{\"Sfx\":0}");
    unreadable.SetReadsFail(true);
    SettingsStore blind(unreadable);
    blind.SetInt("Sfx", 1);
    unreadable.SetReadsFail(false);
    EXPECT_EQ(unreadable.Read("settings.json"), "{\"Sfx\":0}");
}

TEST(SettingsStore, FailedWriteIsKeptAndWrittenLater) {
    LogCapture warnings;
    MemoryFileStore files;
    SettingsStore settings(files);
    files.SetWritesFail(true);
    settings.SetInt("Vibration", 0);
    EXPECT_EQ(settings.GetInt("Vibration", 1), 0);
    EXPECT_EQ(files.Read("settings.json"), std::nullopt);
    EXPECT_TRUE(warnings.Contains(LogLevel::Warning, "cannot write memory:settings.json"));
    EXPECT_FALSE(settings.Save());
    settings.SetInt("Sfx", 0);
    // Three writes have failed by now, two by SetInt and one by Save, with a single warning
    // between them.
    EXPECT_EQ(warnings.Count(LogLevel::Warning), 1u) << "one warning while the writes keep failing";

    files.SetWritesFail(false);
    EXPECT_TRUE(settings.Save());
    // Keys are written in name order: Vibration was set first but comes last.
    EXPECT_EQ(files.Read("settings.json"), "{\"Sfx\":0,\"Vibration\":0}\n");
    EXPECT_TRUE(warnings.Contains(LogLevel::Info, "the settings are written again"));
    files.SetWritesFail(true);
    settings.SetInt("Music", 0);
    EXPECT_EQ(warnings.Count(LogLevel::Warning), 2u) << "a new failure after a success is told";
}

// A player who toggles a switch back and forth after a failed write gives the same value again;
// that set is the retry, or the change never reaches the file.
TEST(SettingsStore, SettingTheSameValueAgainRetriesAFailedWrite) {
    MemoryFileStore files;
    SettingsStore settings(files);
    files.SetWritesFail(true);
    settings.SetInt("Sfx", 0);
    settings.DeleteKey("Music");
    files.SetWritesFail(false);
    settings.SetInt("Sfx", 0);
    EXPECT_EQ(files.Read("settings.json"), "{\"Sfx\":0}\n");

    // Deleting a key that is absent is a retry as well: Music is still pending from the failed
    // write, and the call for Vibration brings it to the file.
    files.SetWritesFail(true);
    settings.SetInt("Music", 1);
    files.SetWritesFail(false);
    settings.DeleteKey("Vibration");
    EXPECT_EQ(files.Read("settings.json"), "{\"Music\":1,\"Sfx\":0}\n");
}

TEST(SettingsStore, ASettingsFileThatIsNotAPlainFileOrFarTooLargeIsKeptAsideUnread) {
    testing::TempFolder folder;
    DiskFileStore files(folder.path());
    // A folder cannot be read and copied as text, so it has to be moved under the new name as it
    // is.
    std::filesystem::create_directory(folder / "settings.json");
    LogCapture warnings;
    SettingsStore settings(files);
    EXPECT_TRUE(warnings.Contains(LogLevel::Warning, "it is a folder, not a regular file"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "settings.json.corrupt"));
    settings.SetInt("Sfx", 0);
    EXPECT_EQ(files.Read("settings.json"), "{\"Sfx\":0}\n");

    MemoryFileStore memory;
    // One byte over the limit is enough. The blanks would not parse either, but the size is what
    // is tested.
    memory.Write("settings.json", std::string(kSettingsFileLimit.bytes + 1, ' '));
    SettingsStore large(memory);
    EXPECT_TRUE(large.persistent());
    EXPECT_EQ(memory.Read("settings.json"), std::nullopt);
    // The copy is larger than the settings limit, so it is read back with a limit that has room
    // for it.
    EXPECT_EQ(memory.Read("settings.json.corrupt", kTemplateLimit)->size(),
              kSettingsFileLimit.bytes + 1);
}

TEST(Settings, LiveOnTheDataFilesOrInMemoryWhenThereAreNone) {
    auto files = std::make_shared<MemoryFileStore>();
    files->Write("settings.json", "{\"Music\":0}");
    SetDataFiles(files);
    EXPECT_EQ(Settings().GetInt("Music", 1), 0);
    Settings().SetInt("Sfx", 0);
    EXPECT_EQ(files->Read("settings.json"), "{\"Music\":0,\"Sfx\":0}\n");

    LogCapture warnings;
    testing::TempFolder folder;
    std::ofstream(folder / "blocker") << "not a folder";
    // A folder below a regular file cannot be created, so no disk store can be opened there.
    SetDataFolder(folder / "blocker" / "data");
    SetDataFiles(nullptr);
    Settings().SetInt("Sfx", 0);
    EXPECT_EQ(Settings().GetInt("Sfx", 1), 0);
    // SetInt and GetInt each went through Settings(), yet only one warning appears, so the memory
    // fallback is kept between calls.
    EXPECT_EQ(warnings.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(warnings.Contains(LogLevel::Warning, (folder / "blocker" / "data").string()));
    // Both choices are process-wide and would otherwise point later tests at a folder that is
    // gone.
    SetDataFolder({});
    SetDataFiles(nullptr);
}

}  // namespace
}  // namespace engine::storage

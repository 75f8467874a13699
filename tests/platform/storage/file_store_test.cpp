/*
 * Checks the named-file stores that the rest of the storage code writes through. One parameterized
 * suite runs the same expectations against the disk and the memory store, so code tested on the
 * memory store can rely on them for the disk as well. Separate tests cover what only one of them
 * has: switchable failures in memory, and folder creation and cleanup on disk. The last test
 * covers DataFiles, the process-wide access point, which falls back to the data folder when no
 * store is installed.
 */
#include "platform/storage/file_store.h"

#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "platform/storage/data_folder.h"
#include "platform/storage/storage_error.h"

#include "tests/support/temp_folder.h"

namespace engine::storage {
namespace {

// The same contract on disk and in memory.
class FileStoreContract : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The parameter true selects the disk. The temporary folder exists in both runs, so the
        // tests can look at it without asking which store is in use.
        if (GetParam()) {
            store = std::make_unique<DiskFileStore>(folder.path());
        } else {
            store = std::make_unique<MemoryFileStore>();
        }
    }
    testing::TempFolder folder;
    std::unique_ptr<FileStore> store;
};

TEST_P(FileStoreContract, ReadsBackWhatWasWrittenAndForgetsWhatWasRemoved) {
    EXPECT_EQ(store->Read("save.dat"), std::nullopt);
    store->Write("save.dat", "first");
    // The explicit length of 7 keeps the zero byte after the six letters; built from the bare
    // literal, the string would end before it.
    store->Write("save.dat", std::string("second\0", 7));
    store->Write("other.txt", "");
    EXPECT_EQ(store->Read("save.dat"), std::string("second\0", 7));
    // An empty file is a value of its own, distinct from the nullopt of a missing one.
    EXPECT_EQ(store->Read("other.txt"), "");
    store->Remove("save.dat");
    store->Remove("save.dat");  // removing what is not there is no error
    EXPECT_EQ(store->Read("save.dat"), std::nullopt);
    EXPECT_EQ(store->Read("other.txt"), "");
    EXPECT_NE(store->Where("save.dat").find("save.dat"), std::string::npos);
}

TEST_P(FileStoreContract, NamesThatAreNotPlainFileNamesAreRefused) {
    // Names that could lead out of the folder are refused, and so is one shaped like a temporary,
    // which the cleanup at opening could delete. The zero byte would cut "a\0b" to "a" in a system
    // call.
    const std::string names[] = {"",
                                 ".",
                                 "..",
                                 "../save.dat",
                                 "a/b",
                                 "/etc/passwd",
                                 "save.dat.tmp.12.3",
                                 std::string("a\0b", 3)};
    for (const std::string& name : names) {
        EXPECT_THROW(store->Read(name), StorageError) << name;
        EXPECT_THROW(store->Write(name, "x"), StorageError) << name;
        EXPECT_THROW(store->Remove(name), StorageError) << name;
    }
    // This is where "../save.dat" would have landed.
    EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "save.dat"));
}

INSTANTIATE_TEST_SUITE_P(Stores, FileStoreContract, ::testing::Values(true, false),
                         [](const auto& param) { return param.param ? "Disk" : "Memory"; });

TEST(MemoryFileStore, FailingWritesChangeNothing) {
    MemoryFileStore store;
    store.Write("save.dat", "kept");
    store.SetWritesFail(true);
    EXPECT_THROW(store.Write("save.dat", "lost"), StorageError);
    EXPECT_THROW(store.Remove("save.dat"), StorageError);
    store.SetReadsFail(true);
    EXPECT_THROW(store.Read("save.dat"), StorageError);
    store.SetReadsFail(false);
    EXPECT_EQ(store.Read("save.dat"), "kept");
    // Only the first write counts; the refused write and the refused removal do not.
    EXPECT_EQ(store.writeCount(), 1);
}

TEST(DiskFileStore, OpeningMakesTheFolderAndRemovesLeftovers) {
    testing::TempFolder root;
    const auto folder = root / "data";
    std::filesystem::create_directories(folder);
    // A process id above any the system hands out stands for a writer that is gone.
    std::ofstream(folder / "save.dat.tmp.4000000000.0") << "half";
    DiskFileStore store(folder);
    // The leftover sits one level down, so the parent must list just the data folder, and the next
    // line checks that it was emptied.
    EXPECT_TRUE(root.Entries() == std::vector<std::string>{"data"});
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_EQ(store.Where("save.dat"), (folder / "save.dat").string());

    DiskFileStore nested(root / "a" / "b");
    EXPECT_TRUE(std::filesystem::is_directory(root / "a" / "b"));
    std::ofstream(root / "blocker") << "x";
    EXPECT_THROW(DiskFileStore(root / "blocker" / "data"), StorageError);
}

TEST(DataFiles, AreTheInstalledStoreElseTheDataFolderOnDisk) {
    testing::TempFolder folder;
    auto memory = std::make_shared<MemoryFileStore>();
    SetDataFiles(memory);
    // Comparing addresses shows that the installed object itself is handed out.
    EXPECT_EQ(&DataFiles(), memory.get());

    SetDataFiles(nullptr);
    // The folder is chosen before the next DataFiles call, since that call opens the disk store
    // there.
    SetDataFolder(folder.path());
    DataFiles().Write("save.dat", "on disk");
    EXPECT_EQ(ReadTextFile(folder / "save.dat", engine::kSaveFileLimit), "on disk");
    SetDataFiles(nullptr);
    SetDataFolder({});
}

}  // namespace
}  // namespace engine::storage

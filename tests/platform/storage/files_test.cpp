/*
 * Checks reading and atomic writing of text files, and the cleanup of temporaries that interrupted
 * writers leave behind. A write goes to a temporary beside the target and then replaces it, so the
 * tests look at the folder's entries as well as at the contents: after success or failure no
 * temporary may remain. Reads are bounded by a FileLimit and refuse what is not a regular file.
 * Child processes supply what one process cannot easily stage, namely a write cut short and the id
 * of an ended writer.
 */
#include "platform/storage/files.h"

#include <csignal>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/storage/storage_error.h"

#include "tests/support/temp_folder.h"

namespace engine::storage {
namespace {

using testing::TempFolder;

// Writes straight to the path without a temporary, so a test can plant files under names that look
// like temporaries.
void PlainWrite(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(TextFile, WriteThenReadGivesTheSameBytesAndLeavesNoTemporary) {
    const std::string cases[] = {
        "",
        "one line without a line break",
        "two\r\nlines\n",
        std::string("nul\0inside", 10),
        "Zo\xc3\xab \xf0\x9f\x90\xb1",
        std::string(3 << 20, 'x'),  // larger than one read or write chunk
    };
    TempFolder folder;
    const auto path = folder / "save.dat";
    // The limit of 4194304 bytes leaves room for the largest case, which has 3145728.
    const engine::FileLimit roomy{"a test file", std::size_t{4} << 20};
    for (const std::string& text : cases) {
        WriteTextFileAtomic(path, text);
        EXPECT_EQ(ReadTextFile(path, roomy), text);
        // The same path is written once per case, so from the second case on this also covers
        // replacing an existing file.
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"save.dat"});
    }
}

TEST(TextFile, MissingFileIsNothingOrAnErrorNamingIt) {
    TempFolder folder;
    const auto path = folder / "absent.txt";
    EXPECT_EQ(ReadTextFileIfExists(path, engine::kSaveFileLimit), std::nullopt);
    try {
        ReadTextFile(path, engine::kSaveFileLimit);
        FAIL() << "no error for a missing file";
    } catch (const StorageError& error) {
        EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
    }
    // Only absence gives nullopt. A folder at the path is there but unreadable as text, so it is
    // an error even for the lenient reader.
    EXPECT_THROW(ReadTextFileIfExists(folder.path(), engine::kSaveFileLimit), StorageError);
}

// What a player, a bot or a damaged disk may put where a save is expected. None of them may block
// the reader or be read into memory; each is refused in one line that names it and says why.
TEST(TextFile, ReadsOnlyRegularFilesWithinTheLimitAndNeverBlocks) {
    TempFolder folder;
    const std::string limitText = std::to_string(engine::kSaveFileLimit.bytes);
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here; a reader
    // that opened it plainly would hang the test.
    ASSERT_EQ(::mkfifo((folder / "fifo.dat").c_str(), 0600), 0);
    // The link is followed, so the message must describe the device behind it. Its data never
    // ends, so reading up to the end of the file would not finish.
    std::filesystem::create_symlink("/dev/zero", folder / "zero.dat");
    std::filesystem::create_directory(folder / "folder.dat");
    // The two files straddle the limit: one byte more is refused, exactly the limit is read in
    // full.
    WriteTextFileAtomic(folder / "large.dat", std::string(engine::kSaveFileLimit.bytes + 1, 'x'));
    WriteTextFileAtomic(folder / "full.dat", std::string(engine::kSaveFileLimit.bytes, 'x'));
    const std::pair<const char*, std::string> refused[] = {
        {"fifo.dat", "it is a FIFO, not a regular file"},
        {"zero.dat", "it is a character device, not a regular file"},
        {"folder.dat", "it is a folder, not a regular file"},
        {"large.dat", "it is " + std::to_string(engine::kSaveFileLimit.bytes + 1) +
                          " bytes, more than the " + limitText + " a save file may hold"},
    };
    for (const auto& [name, why] : refused) {
        const auto path = folder / name;
        try {
            ReadTextFileIfExists(path, engine::kSaveFileLimit);
            // A non-fatal failure lets the remaining names be checked too.
            ADD_FAILURE() << name << " was read";
        } catch (const RefusedFileError& error) {
            EXPECT_EQ(std::string(error.what()), "cannot read " + path.string() + ": " + why);
        }
    }
    EXPECT_EQ(ReadTextFile(folder / "full.dat", engine::kSaveFileLimit).size(),
              engine::kSaveFileLimit.bytes);
}

// The write runs in a child whose file size limit stops it half way, as a full disk would.
TEST(TextFile, WriteThatFailsHalfWayLeavesThePreviousFileWhole) {
    TempFolder folder;
    const auto path = folder / "save.dat";
    const std::string previous = "the previous record";
    WriteTextFileAtomic(path, previous);

    // The size limit and the ignored signal stay in the child, so the parent can still write and
    // check files normally.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Only 4096 of the 65536 bytes fit. With SIGXFSZ ignored the write beyond them fails with
        // an error instead of killing the child.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child leaves by _exit on each path. It must not return into the test runner, and
        // _exit skips destructors, so the folder object copied by the fork does not clean up what
        // the parent still checks.
        try {
            WriteTextFileAtomic(path, std::string(64 * 1024, 'n'));
        } catch (const StorageError& error) {
            const bool named = std::string(error.what()).find(path.string()) != std::string::npos;
            ::_exit(named ? 0 : 2);
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this is settled before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error reported, 2: error does not name the file";
    EXPECT_EQ(ReadTextFile(path, engine::kSaveFileLimit), previous);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"save.dat"});
}

TEST(TextFile, WriteThatCannotReplaceRemovesItsTemporary) {
    TempFolder folder;
    // A folder that is not empty cannot be replaced by renaming a file over it, so the write fails
    // only at its last step, when the temporary already exists.
    std::filesystem::create_directories(folder / "save.dat" / "inside");
    EXPECT_THROW(WriteTextFileAtomic(folder / "save.dat", "text"), StorageError);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"save.dat"});
    EXPECT_TRUE(std::filesystem::is_directory(folder / "save.dat" / "inside"));

    // A missing parent folder is an error; the writer does not create it.
    EXPECT_THROW(WriteTextFileAtomic(folder / "missing" / "save.dat", "text"), StorageError);
}

TEST(TextFile, LeftoverTemporariesOfEndedProcessesAreRemoved) {
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) {
        ::_exit(0);
    }
    ::waitpid(ended, nullptr, 0);
    // A temporary with the caller's own id counts as a leftover although the process runs, while
    // one of another running process is kept. The parent process serves as that other one.
    const std::string self = std::to_string(::getpid());
    const std::string running = std::to_string(::getppid());

    TempFolder folder;
    const std::vector<std::string> removed = {
        "save.dat.tmp." + std::to_string(ended) + ".0",
        "settings.json.tmp." + self + ".12",
    };
    const std::vector<std::string> kept = {
        ".tmp.1.2",                               // no target name
        "notes.tmp",                              // not our pattern
        "save.dat",                               // the file itself
        "save.dat.tmp." + running + ".1",         // its writer may still finish
        "save.dat.tmp.12x.1",                     // not a process id
        "save.dat.tmp." + std::to_string(ended),  // no counter
    };
    for (const auto& name : removed) {
        PlainWrite(folder / name, "half a record");
        EXPECT_TRUE(IsTemporaryFileName(name)) << name;
    }
    for (const auto& name : kept) {
        PlainWrite(folder / name, "keep");
    }
    // The name fits the pattern, but it belongs to a folder, and those are left alone.
    std::filesystem::create_directory(folder / ("dir.tmp." + std::to_string(ended) + ".1"));

    EXPECT_EQ(RemoveLeftoverTemporaries(folder.path()), 2);
    std::vector<std::string> expected = kept;
    expected.push_back("dir.tmp." + std::to_string(ended) + ".1");
    // The expected names are sorted to match the order in which Entries gives them.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.Entries(), expected);
    EXPECT_EQ(RemoveLeftoverTemporaries(folder / "no-such-folder"), 0);
}

}  // namespace
}  // namespace engine::storage

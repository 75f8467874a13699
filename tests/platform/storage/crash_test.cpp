// Kills a process that keeps replacing one file, at many random moments, and checks that the file
// is always one whole record that was written, never older than the one seen before.
#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/storage/file_store.h"
#include "platform/storage/files.h"
#include "platform/storage/record.h"

#include "tests/support/temp_folder.h"

namespace engine::storage {
namespace {

// The writer and the checking process share no memory after the fork; this record in the file is
// all that passes between them.
struct Sample {
    int sequence = 0;
    std::string payload;
    std::vector<int> checks;

    static constexpr auto JsonFields() {
        return std::tuple{Field("sequence", &Sample::sequence), Field("payload", &Sample::payload),
                          Field("checks", &Sample::checks)};
    }
    bool operator==(const Sample&) const = default;
};

// Records differ in length so that a torn or truncated file cannot pass for a whole one.
Sample MakeSample(int sequence) {
    Sample sample;
    sample.sequence = sequence;
    // Lengths run from 200 to 20199 and jump between neighbours: sequence 1 gives 8119 letters,
    // sequence 2 gives 16038. Everything derives from the sequence, so the reader can rebuild the
    // expected record from the number it finds.
    sample.payload.assign(200 + (sequence * 7919) % 20000, static_cast<char>('a' + sequence % 26));
    for (int i = 0; i < 50; ++i) {
        sample.checks.push_back(sequence * 31 + i);
    }
    return sample;
}

// Runs in the forked child and must not return into the test, where the child would go on as a
// second test process. A failed write leaves through _exit, which skips destructors and exit
// handlers copied from the parent.
[[noreturn]] void KeepSaving(const std::filesystem::path& folder, int firstSequence) {
    try {
        DiskFileStore files(folder);
        for (int sequence = firstSequence;; ++sequence) {
            files.Write("save.dat", WriteRecord(MakeSample(sequence)));
        }
    } catch (...) {
        ::_exit(3);
    }
}

TEST(AtomicWrite, KillingTheWriterAtAnyMomentLeavesOneWholeRecordThatWasWritten) {
    testing::TempFolder folder;
    // Written before the first fork, so a child killed before its first write still leaves a whole
    // record to find.
    DiskFileStore(folder.path()).Write("save.dat", WriteRecord(MakeSample(0)));

    // The fixed seed repeats the pauses, though the point at which a kill lands still varies with
    // scheduling.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> pauseMicroseconds(0, 15000);
    int seen = 0;
    int roundsWithLeftover = 0;
    for (int round = 0; round < 80; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Numbers continue from the last one seen, so a lower number always means that an
            // older record came back.
            KeepSaving(folder.path(), seen + 1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(pauseMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Once the child is reaped, nothing writes to the folder while it is checked.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: a write failed";

        const std::optional<std::string> text =
            ReadTextFileIfExists(folder / "save.dat", engine::kSaveFileLimit);
        ASSERT_TRUE(text.has_value()) << "round " << round << ": the file is gone";
        Sample found;
        ASSERT_NO_THROW(found = ReadRecord<Sample>(*text)) << "round " << round << ": torn file";
        ASSERT_EQ(found, MakeSample(found.sequence)) << "round " << round << ": not as written";
        // Equal is allowed: a child killed before finishing its first write leaves the previous
        // record.
        ASSERT_GE(found.sequence, seen) << "round " << round << ": an older record came back";
        seen = found.sequence;

        // The next start cleans up whatever the killed writer left.
        roundsWithLeftover += folder.Entries().size() > 1 ? 1 : 0;
        // Opening the store is what removes leftovers, so they have to be counted before this
        // line.
        DiskFileStore reopened(folder.path());
        ASSERT_EQ(folder.Entries(), std::vector<std::string>{"save.dat"}) << "round " << round;
    }
    EXPECT_GT(seen, 0) << "the writer never completed a write";
    RecordProperty("records_written", seen);
    RecordProperty("rounds_killed_mid_write", roundsWithLeftover);
}

}  // namespace
}  // namespace engine::storage

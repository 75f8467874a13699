/*
 * Runs the built noughts-save program through the shell and checks its exit status, standard
 * output and standard error. The fixture gives each test a folder of its own, which holds the
 * files the test makes as well as the captured output. Expected results come from the shared save
 * files and from calling the game's Security code directly, so encoding is checked without relying
 * on the tool's own decode. The tests expect status 0 for success, 1 for a file that cannot be
 * used and 2 for a bad command line.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "game/data/save_passphrase.h"
#include "game/data/security.h"

#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Ends in a slash because the tests append file names to it with a plain +.
const std::string kSaves = std::string(NOUGHTS_SHARED_DIR) + "/vectors/saves/";

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed by the
// end of the statement, before the tool is started on the file.
void WriteFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

using testing_support::Quote;
using testing_support::ReadFile;
using Result = testing_support::ProgramResult;

class NoughtsSave : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing_support::TestFolderPath(
            "noughts-save-test", ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The name is made of the process id and the test's name, so a run that was killed before
        // TearDown may have left the same folder behind; its files would upset tests that count
        // entries.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // `prefix` goes before the program (environment settings), `suffix` after the arguments.
    Result Tool(const std::vector<std::string>& args, const std::string& prefix = "",
                const std::string& suffix = "") {
        // Every run overwrites out and err in dir_, but their text is copied into the Result, so
        // earlier results stay valid after another run.
        return testing_support::RunProgram(NOUGHTS_SAVE_TOOL, args, dir_, prefix, suffix);
    }

    fs::path dir_;
};

// Gives full paths without the extension, so that a caller can add .sav or .json to reach either
// half of a pair. They are sorted because directory_iterator promises no order.
std::vector<std::string> SaveStems() {
    std::vector<std::string> stems;
    for (const auto& entry : fs::directory_iterator(kSaves)) {
        if (entry.path().extension() == ".sav") {
            stems.push_back((fs::path(kSaves) / entry.path().stem()).string());
        }
    }
    std::sort(stems.begin(), stems.end());
    return stems;
}

TEST_F(NoughtsSave, DecodeWritesExactlyTheTextOfEachSave) {
    const auto stems = SaveStems();
    // With no saves found, the loop below would pass without having checked anything.
    ASSERT_FALSE(stems.empty());
    for (const auto& stem : stems) {
        const Result run = Tool({"decode", "--passphrase", "Tovi5086", stem + ".sav"});
        EXPECT_EQ(run.status, 0) << stem << ": " << run.err;
        // Compares the whole text, so even a line end added by the tool would fail.
        EXPECT_EQ(run.out, ReadFile(stem + ".json")) << stem;
        EXPECT_EQ(run.err, "") << stem;
    }
}

TEST_F(NoughtsSave, EncodeMakesSavesThatDecodeBack) {
    const std::string record = ReadFile(kSaves + "02-level57-three-skins.json");
    const std::string pass(Corvane::SavePassphrase());
    // To standard output, under the build's pass phrase by default.
    const Result toStdout = Tool({"encode", kSaves + "02-level57-three-skins.json"});
    ASSERT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(Corvane::Security::Decrypt(toStdout.out, pass), record);
    // From standard input, to a file that replaces what was there.
    const fs::path save = dir_ / "save.dat";
    WriteFile(save, "old content");
    // The redirection goes into the shell command as it stands, so its path needs a Quote here;
    // the arguments are quoted by RunProgram.
    const Result toFile = Tool({"encode", "--passphrase", "other", "-", "--out", save.string()}, "",
                               "<" + Quote(kSaves + "02-level57-three-skins.json"));
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(Corvane::Security::Decrypt(ReadFile(save), "other"), record);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3)
        << "save.dat, out and err only: no temporary file left behind";
    // A text that is no record is still written, with a note.
    WriteFile(dir_ / "plain.txt", "not json");
    const Result note = Tool({"encode", (dir_ / "plain.txt").string()});
    EXPECT_EQ(note.status, 0);
    EXPECT_NE(note.err.find("not a JSON object"), std::string::npos) << note.err;
}

TEST_F(NoughtsSave, UnreadableFilesGiveOneLineSayingWhyAndExitOne) {
    const std::string save = ReadFile(kSaves + "01-fresh-level1.sav");
    WriteFile(dir_ / "text.sav", "hello, world");
    // 100 characters are 25 whole Base64 groups, or 75 bytes, so this file gets past the Base64
    // check and fails on its length.
    WriteFile(dir_ / "short.sav", save.substr(0, 100));
    // Taking off one whole group of four leaves valid Base64 but removes one to three bytes, so
    // the last cipher block is incomplete.
    WriteFile(dir_ / "cut.sav", save.substr(0, save.size() - 4));
    WriteFile(dir_ / "empty.sav", "");
    struct Case {
        std::vector<std::string> args;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {{"decode", (dir_ / "text.sav").string()}, "not Base64"},
        {{"decode", (dir_ / "short.sav").string()}, "too short"},
        {{"decode", (dir_ / "empty.sav").string()}, "too short"},
        {{"decode", (dir_ / "cut.sav").string()}, "not whole blocks"},
        {{"decode", "--passphrase", "guess", kSaves + "01-fresh-level1.sav"}, "bad padding"},
        {{"decode", (dir_ / "missing.sav").string()}, "No such file"},
        {{"decode", dir_.string()}, "a folder, not a regular file"},
        {{"encode", (dir_ / "missing.json").string()}, "No such file"},
        {{"encode", kSaves + "01-fresh-level1.json", "--out", (dir_ / "no/such/save.dat").string()},
         "no/such/save.dat"},
        // A pipe that never ends is cut off past what a save may hold.
        {{"encode", "-"}, "standard input holds more than the 1048576 bytes a save file may hold"},
    };
    for (const auto& c : cases) {
        // Only this case needs endless input, which the prefix pipes in. A pipeline's status is
        // that of its last command, so the status checked is still the tool's.
        const Result run = c.args == std::vector<std::string>{"encode", "-"}
                               ? Tool(c.args, "yes | ")
                               : Tool(c.args);
        EXPECT_EQ(run.status, 1) << c.args.back();
        EXPECT_EQ(run.out, "") << c.args.back();
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.args.back() << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST_F(NoughtsSave, BadCommandLinesExitTwoWithAMessage) {
    // The empty values are quoted as '' and so reach the tool as real arguments. They must be
    // refused, not treated like an option that was left out, which would select standard output or
    // the default data folder.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frob"},
        {"decode"},
        {"decode", "--bogus", "x"},
        {"decode", "a.sav", "b.sav"},
        {"decode", "a.sav", "--passphrase"},
        {"encode", "a.json", "--out", ""},
        {"show", "--data-dir"},
        {"show", "--data-dir", ""},
    };
    for (const auto& args : cases) {
        const Result run = Tool(args);
        // Calling back() on an empty vector is undefined, so the run without arguments gets a
        // label of its own.
        const std::string line = args.empty() ? "(nothing)" : args.back();
        EXPECT_EQ(run.status, 2) << line;
        EXPECT_EQ(run.out, "") << line;
        EXPECT_NE(run.err.find("noughts-save: "), std::string::npos) << line << ": " << run.err;
    }
}

TEST_F(NoughtsSave, ShowPrintsTheRecordOfTheDataFolder) {
    const fs::path data = dir_ / "data";
    fs::create_directories(data);
    fs::copy_file(kSaves + "02-level57-three-skins.sav", data / "save.dat");
    const Result run = Tool({"show", "--passphrase", "Tovi5086", "--data-dir", data.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // The line end in most of these texts pins the end of the value: 57 would not match 570. Skins
    // are numbered from 0, so Selected 2 is the third one, and its UTF-8 bytes must come through
    // unchanged.
    for (const char* expected : {"Level        57\n", "Coins        48210\n", "Play count   913\n",
                                 "First start  07/04/2026 18:05:09\n",
                                 "0: Boy, 1: Ninja, 2: Zo\xc3\xab \xf0\x9f\x90\xb1\n",
                                 "Selected     2 (Zo\xc3\xab \xf0\x9f\x90\xb1)\n"}) {
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\nin:\n" << run.out;
    }

    // Without --data-dir it looks where the game keeps its data.
    const fs::path xdg = dir_ / "xdg";
    fs::create_directories(xdg / "noughts-and-shots");
    fs::copy_file(kSaves + "04-current-skin-out-of-range.sav", xdg / "noughts-and-shots/save.dat");
    // The variable is set for this one command only, which also keeps the test away from a real
    // player's save. The space at the end separates the setting from the program's name.
    const Result fromXdg =
        Tool({"show", "--passphrase", "Tovi5086"}, "XDG_DATA_HOME=" + Quote(xdg.string()) + " ");
    ASSERT_EQ(fromXdg.status, 0) << fromXdg.err;
    // This save selects skin 5 from a list of one. The tool remarks on it but still exits with 0.
    EXPECT_NE(fromXdg.out.find("outside the skin list"), std::string::npos) << fromXdg.out;

    // This folder is never created, so a missing folder is reported in the same way as a missing
    // save.
    const Result none = Tool({"show", "--data-dir", (dir_ / "empty").string()});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no save file"), std::string::npos) << none.err;

    // An array is valid JSON and deciphers without trouble, so this reaches the check that the
    // text is an object.
    WriteFile(data / "save.dat", Corvane::Security::Encrypt("[1,2]", "Tovi5086"));
    const Result notRecord =
        Tool({"show", "--passphrase", "Tovi5086", "--data-dir", data.string()});
    EXPECT_EQ(notRecord.status, 1);
    EXPECT_NE(notRecord.err.find("not to a record"), std::string::npos) << notRecord.err;
}

// Records that are JSON objects but that the game throws away when it loads them: show must not
// call them valid.
TEST_F(NoughtsSave, ShowSaysWhyTheGameWouldDiscardARecord) {
    const fs::path data = dir_ / "data";
    fs::create_directories(data);
    // Each record parses as an object and fails only when read into the game's fields: a text for
    // a number, a number written with a fraction, one above 2147483647, the largest 32-bit int,
    // and a null in the skin list.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"level":"abc"})", "level"},
        {R"({"level":7.0})", "level"},
        {R"({"level":3000000000})", "level"},
        {R"({"skins":[null]})", "skins"},
    };
    for (const auto& [record, field] : cases) {
        WriteFile(data / "save.dat", Corvane::Security::Encrypt(record, "Tovi5086"));
        const Result run = Tool({"show", "--passphrase", "Tovi5086", "--data-dir", data.string()});
        EXPECT_EQ(run.status, 1) << record;
        EXPECT_NE(run.err.find("the game discards this record and starts afresh"),
                  std::string::npos)
            << record << ": " << run.err;
        // The field is looked for in standard error alone, because show prints the record to
        // standard output even when it refuses it.
        EXPECT_NE(run.err.find(field), std::string::npos) << record << ": " << run.err;
    }
}

}  // namespace

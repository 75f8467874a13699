/*
 * Runs the desktop services against real files in a temporary folder. The fixture makes that
 * folder the data folder, a test builds services on it and calls them, and the outcome is read
 * from the event log, from returned values or from captured messages. The event log is read only
 * after the services are destroyed.
 */
#include "platform/sdk/desktop/desktop_sdk.h"

#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/log.h"
#include "platform/core/statics.h"
#include "platform/storage/data_folder.h"

#include "tests/support/program.h"

namespace engine::sdk {
namespace {

namespace fs = std::filesystem;

class DesktopSdkTest : public ::testing::Test {
protected:
    // The process id keeps concurrent runs apart, and clearing the folder removes what an earlier
    // process with the same id may have left. The data folder is set last so that the reset cannot
    // undo it.
    void SetUp() override {
        Statics::ResetAll();
        folder_ = fs::temp_directory_path() / ("noughts-sdk-test-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        storage::SetDataFolder(folder_);
    }
    void TearDown() override {
        Statics::ResetAll();
        fs::remove_all(folder_);
    }
    std::string EventLog() { return testing_support::ReadFile(folder_ / kEventLogFileName); }

    fs::path folder_;
};

TEST_F(DesktopSdkTest, EveryServiceWritesOneJsonLinePerCall) {
    {
        Services services = CreateDesktopServices(folder_);
        // The promise makes the test wait for the answer even if the callback comes from another
        // thread: get() blocks until set_value is called.
        std::promise<std::string> status;
        services.analytics->CheckDependencies([&](std::string s) { status.set_value(s); });
        EXPECT_EQ(status.get_future().get(), "available");
        services.analytics->LogEvent("dropped", {});  // collection is still off
        services.analytics->SetCollectionEnabled(true);
        services.analytics->LogEvent("ad_fs_shown", {{"place", "menu"}});
        services.design->AdEvent(AdAction::Show, AdType::Banner, "desktop", "");
        services.attribution->TrackEvent("w8gy4f", {});
        services.social->Initialize();
    }
    const std::string log = EventLog();
    EXPECT_EQ(log.find("dropped"), std::string::npos);
    EXPECT_NE(
        log.find(
            R"({"service":"analytics","call":"event","name":"ad_fs_shown","parameters":{"place":"menu"}})"),
        std::string::npos)
        << log;
    EXPECT_NE(
        log.find(R"({"service":"attribution","call":"event","token":"w8gy4f","parameters":{}})"),
        std::string::npos);
    EXPECT_NE(log.find(R"({"service":"social","call":"initialize"})"), std::string::npos);
}

// A log that is a FIFO nobody reads must not hold the frame: the calls go on, one warning says why.
TEST_F(DesktopSdkTest, AnEventLogThatCannotTakeLinesCostsOneWarning) {
    // Opening a FIFO for writing blocks until a reader appears, unless it is opened non-blocking,
    // when it fails at once. No reader exists here, so a blocking open would hang the test.
    ASSERT_EQ(::mkfifo((folder_ / kEventLogFileName).c_str(), 0600), 0);
    LogCapture log;
    {
        Services services = CreateDesktopServices(folder_);
        services.attribution->TrackEvent("w8gy4f", {});
        services.social->Initialize();
    }
    // Two calls were made, so a count of one shows that the second did not warn again.
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "cannot write the event log " + (folder_ / kEventLogFileName).string()),
              1u);
}

TEST_F(DesktopSdkTest, RemoteStoreIsReadFromTheDataFolder) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // services are created.
    std::ofstream(folder_ / kRemoteConfigFileName)
        << R"({"banner_enabled": "False", "interstitial_capping_time": 30, "bad": [1]})";
    Services services = CreateDesktopServices(folder_);
    LogCapture log;
    services.design->Initialize();
    EXPECT_EQ(services.design->GetRemoteConfigValue("banner_enabled", "True"), "False");
    // The number 30 in the file comes back as text, while the array under 'bad' is reported as an
    // error without spoiling the other keys.
    EXPECT_EQ(services.design->GetRemoteConfigValue("interstitial_capping_time", "45"), "30");
    EXPECT_EQ(services.design->GetRemoteConfigValue("missing", "x"), "x");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'bad'"));
}

TEST_F(DesktopSdkTest, BrokenRemoteStoreIsReportedAndDefaultsStay) {
    std::ofstream(folder_ / kRemoteConfigFileName) << "{not json";
    Services services = CreateDesktopServices(folder_);
    LogCapture log;
    services.design->Initialize();
    EXPECT_TRUE(log.Contains(LogLevel::Error, kRemoteConfigFileName));
    EXPECT_EQ(services.design->GetRemoteConfigValue("banner_enabled", "True"), "True");
}

TEST_F(DesktopSdkTest, AdvertisingIdIsKeptBetweenRuns) {
    std::string first;
    std::string second;
    CreateDesktopServices(folder_).attribution->RequestAdvertisingId(
        [&](std::string id) { first = id; });
    Statics::ResetAll();
    storage::SetDataFolder(folder_);
    CreateDesktopServices(folder_).attribution->RequestAdvertisingId(
        [&](std::string id) { second = id; });
    // The length check also keeps two empty strings from passing as equal ids.
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace engine::sdk

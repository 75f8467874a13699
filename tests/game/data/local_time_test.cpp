/*
 * Checks the conversion between local times and the fixed text form month/day/year
 * hours:minutes:seconds, and the clock that supplies the current local time. Expected times are
 * built as zone-free local_seconds, so the conversions can be compared without regard to the
 * machine's zone. Two tests change process-wide state, the C locale and TZ, and put it back before
 * they end.
 */
#include "game/data/local_time.h"

#include <clocale>
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

namespace Corvane {
namespace {

using namespace std::chrono;

local_seconds At(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    return local_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

// The text is padded to full width, so the year 987 is written "0987". Reading is more lenient:
// the last check accepts one-digit month, day and hour, a form that writing does not produce.
TEST(LocalTime, WritesAndReadsTheFixedForm) {
    const std::pair<local_seconds, std::string> cases[] = {
        {At(2026, 7, 4, 18, 5, 9), "07/04/2026 18:05:09"},
        {At(2027, 1, 5, 0, 0, 0), "01/05/2027 00:00:00"},
        {At(2026, 12, 31, 23, 59, 59), "12/31/2026 23:59:59"},
        {At(2028, 2, 29, 12, 0, 0), "02/29/2028 12:00:00"},
        {At(987, 3, 1, 1, 2, 3), "03/01/0987 01:02:03"},
    };
    for (const auto& [time, text] : cases) {
        EXPECT_EQ(FormatLocalTime(time), text);
        EXPECT_EQ(ParseLocalTime(text), time) << text;
    }
    EXPECT_EQ(ParseLocalTime("7/4/2026 8:05:09"), At(2026, 7, 4, 8, 5, 9));
}

// Dates are checked against the calendar: 02/29 is refused for 2027 but accepted above for the
// leap year 2028.
TEST(LocalTime, AnythingElseIsNotATime) {
    const char* texts[] = {"",
                           "07/04/2026",
                           "07/04/2026 18:05",
                           "07/04/26 18:05:09",
                           "2026-07-04 18:05:09",
                           "07/04/2026 18:05:09 PM",
                           "07/04/2026 18:05:09 ",
                           "13/01/2026 00:00:00",
                           "02/29/2027 00:00:00",
                           "04/31/2026 00:00:00",
                           "00/10/2026 00:00:00",
                           "07/04/2026 24:00:00",
                           "07/04/2026 23:60:00",
                           "07/04/2026 23:00:60",
                           "+7/04/2026 18:05:09"};
    for (const char* text : texts) {
        EXPECT_EQ(ParseLocalTime(text), std::nullopt) << text;
    }
}

TEST(LocalTime, DoesNotFollowTheLanguageOfTheDevice) {
    // Copied into a string because a later setlocale call may overwrite the storage behind the
    // returned pointer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // Day-first languages, where they are installed; the C locale otherwise.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "en_GB.UTF-8", "C.UTF-8"}) {
        // A null result means that the locale is not installed, and the current one stays in
        // force.
        if (std::setlocale(LC_ALL, name) == nullptr) {
            continue;
        }
        // Day and month are both 12 or less, so a day-first reading would succeed and give 3 April
        // instead of 4 March.
        EXPECT_EQ(ParseLocalTime("03/04/2026 05:06:07"), At(2026, 3, 4, 5, 6, 7)) << name;
        EXPECT_EQ(FormatLocalTime(At(2026, 3, 4, 5, 6, 7)), "03/04/2026 05:06:07") << name;
    }
    std::setlocale(LC_ALL, before.c_str());
}

TEST(LocalTime, NowIsTheClockOfTheLocalTimeZone) {
    const char* before = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer from getenv.
    const std::string saved = before != nullptr ? before : "";
    // Five and a half hours east of UTC, written so that no time zone database is needed.
    ::setenv("TZ", "TST-5:30", 1);
    ::tzset();
    // Adds 5 * 60 + 30 = 330 minutes, or 19800 seconds, so that the UTC fields of the shifted time
    // are the wall clock of the test zone.
    const std::time_t shifted = std::time(nullptr) + (5 * 60 + 30) * 60;
    std::tm fields{};
    gmtime_r(&shifted, &fields);
    const local_seconds expected =
        At(fields.tm_year + 1900, static_cast<unsigned>(fields.tm_mon + 1),
           static_cast<unsigned>(fields.tm_mday), fields.tm_hour, fields.tm_min, fields.tm_sec);
    // Must be read while TZ still holds the test zone; the check waits until TZ is restored.
    const local_seconds now = LocalNow();
    if (before != nullptr) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
    // The two clock reads are not simultaneous, so a second may pass between them.
    EXPECT_LE(abs(now - expected), seconds{2});
}

}  // namespace
}  // namespace Corvane

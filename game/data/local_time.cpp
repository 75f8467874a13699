/*
 * Converts between the device's clock, a local time in whole seconds and the text form of the save
 * file. LocalNow and ParseLocalTime both build a calendar date and add the time of day, and
 * FormatLocalTime splits a value back into those parts. The parser walks the text with two helpers
 * that share one position and move it only on success.
 */
#include "game/data/local_time.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace Corvane {
namespace {

using namespace std::chrono;

// Reads an unsigned number of `minDigits` to `maxDigits` digits at `at`, and moves past it.
bool ReadNumber(std::string_view text, std::size_t& at, int minDigits, int maxDigits, int& value) {
    // Takes digits up to the maximum and leaves the rest: for "123" with a maximum of 2 it reads
    // 12, and the '3' then fails the caller's check for a separator.
    std::size_t end = at;
    while (end < text.size() && end - at < static_cast<std::size_t>(maxDigits) &&
           text[end] >= '0' && text[end] <= '9') {
        ++end;
    }
    if (end - at < static_cast<std::size_t>(minDigits)) {
        return false;
    }
    // The result needs no check, because the range holds digits only and callers ask for at most
    // four, which fit an int.
    std::from_chars(text.data() + at, text.data() + end, value);
    at = end;
    return true;
}

bool ReadChar(std::string_view text, std::size_t& at, char wanted) {
    if (at >= text.size() || text[at] != wanted) {
        return false;
    }
    ++at;
    return true;
}

}  // namespace

local_seconds LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm fields{};
    localtime_r(&now, &fields);
    // tm_year counts from 1900 and tm_mon from 0: July 2026 arrives as 126 and 6.
    const year_month_day date{year{fields.tm_year + 1900},
                              month{static_cast<unsigned>(fields.tm_mon + 1)},
                              day{static_cast<unsigned>(fields.tm_mday)}};
    // tm_sec may be 60 in a leap second; the record has no place for it.
    const int second = fields.tm_sec > 59 ? 59 : fields.tm_sec;
    return local_days{date} + hours{fields.tm_hour} + minutes{fields.tm_min} + seconds{second};
}

std::string FormatLocalTime(local_seconds time) {
    // Floor rounds towards the earlier day, so the remainder is not negative even before 1970: one
    // second before the epoch gives 12/31/1969 and 23:59:59.
    const local_days date = floor<days>(time);
    const year_month_day ymd{date};
    const hh_mm_ss clock{time - date};
    char text[32];
    std::snprintf(text, sizeof text, "%02u/%02u/%04d %02d:%02d:%02d",
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(ymd.year()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

std::optional<local_seconds> ParseLocalTime(std::string_view text) {
    std::size_t at = 0;
    int monthValue = 0, dayValue = 0, yearValue = 0, hour = 0, minute = 0, second = 0;
    // The chain stops at the first mismatch, and the final size test refuses trailing text.
    // "7/4/2026 8:05:09" passes; "7/4/26 8:05:09" fails at the four-digit year.
    const bool shaped = ReadNumber(text, at, 1, 2, monthValue) && ReadChar(text, at, '/') &&
                        ReadNumber(text, at, 1, 2, dayValue) && ReadChar(text, at, '/') &&
                        ReadNumber(text, at, 4, 4, yearValue) && ReadChar(text, at, ' ') &&
                        ReadNumber(text, at, 1, 2, hour) && ReadChar(text, at, ':') &&
                        ReadNumber(text, at, 1, 2, minute) && ReadChar(text, at, ':') &&
                        ReadNumber(text, at, 1, 2, second) && at == text.size();
    // Two digits can reach 99, so the clock fields need their own limits; month and day are left
    // to ok() below.
    if (!shaped || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const year_month_day date{year{yearValue}, month{static_cast<unsigned>(monthValue)},
                              day{static_cast<unsigned>(dayValue)}};
    // Must come before the conversion to days, which would turn 02/30 into a day in March instead
    // of refusing it.
    if (!date.ok()) {
        return std::nullopt;
    }
    return local_days{date} + hours{hour} + minutes{minute} + seconds{second};
}

}  // namespace Corvane

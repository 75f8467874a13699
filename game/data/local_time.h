// The local date and time as the save file writes it: "MM/dd/yyyy HH:mm:ss" with a 24-hour clock,
// the same on every device whatever its language, because other readers of save files expect it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace Corvane {

// The wall-clock time of this device's time zone, to the second.
std::chrono::local_seconds LocalNow();

// "07/04/2026 18:05:09".
std::string FormatLocalTime(std::chrono::local_seconds time);

// Reads the form above; one-digit months, days, hours, minutes and seconds are also taken, as other
// writers may drop the leading zero. Nothing for any other text or for a date that does not exist.
std::optional<std::chrono::local_seconds> ParseLocalTime(std::string_view text);

}  // namespace Corvane

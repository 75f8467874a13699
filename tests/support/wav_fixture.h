// Small WAV files written by the tests themselves.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace engine::audio::testing {

// Writes a sine tone as an uncompressed WAV file. PutLe puts out the low bytes of a value, least
// significant first as RIFF requires, and WriteSine uses it for the header numbers and the
// samples.
inline void PutLe(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A mono 16-bit sine of `hz` lasting `seconds`.
inline void WriteSine(const std::filesystem::path& file, double seconds, double hz,
                      int rate = 22050) {
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::ofstream out(file, std::ios::binary);
    out << "RIFF";
    // Counts what follows this field: 36 header bytes and two per frame, so one second at 22050
    // gives 44136.
    PutLe(out, 36 + frames * 2, 4);
    out << "WAVEfmt ";
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);
    PutLe(out, 1, 2);
    PutLe(out, static_cast<std::uint32_t>(rate), 4);
    PutLe(out, static_cast<std::uint32_t>(rate * 2), 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out << "data";
    PutLe(out, frames * 2, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double s = 0.5 * std::sin(2 * M_PI * hz * i / rate);
        // Going through int16_t keeps a negative sample's two's complement: -1 is written as FF
        // FF.
        PutLe(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(s * 32767)) & 0xFFFF, 2);
    }
}

}  // namespace engine::audio::testing

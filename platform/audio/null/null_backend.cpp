#include "platform/audio/null/null_backend.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace engine::audio {

namespace {

std::uint32_t Le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

Result<ClipData> ReadWavHeader(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Failure{"no such file"};
    }
    std::array<unsigned char, 12> riff{};
    if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size()) ||
        std::string_view(reinterpret_cast<const char*>(riff.data()), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<const char*>(riff.data()) + 8, 4) != "WAVE") {
        return Failure{"not a WAV file"};
    }
    int channels = 0;
    int rate = 0;
    int bytesPerFrame = 0;
    // Chunks in any order; a bounded number, so that a file of endless empty chunks ends.
    for (int chunk = 0; chunk < 64; ++chunk) {
        std::array<unsigned char, 8> head{};
        if (!in.read(reinterpret_cast<char*>(head.data()), head.size()))
            break;
        const std::string_view id(reinterpret_cast<const char*>(head.data()), 4);
        const std::uint32_t size = Le32(head.data() + 4);
        if (id == "fmt ") {
            std::array<unsigned char, 16> fmt{};
            if (size < fmt.size() || !in.read(reinterpret_cast<char*>(fmt.data()), fmt.size())) {
                return Failure{"broken format chunk"};
            }
            const int format = Le16(fmt.data());
            channels = Le16(fmt.data() + 2);
            rate = static_cast<int>(Le32(fmt.data() + 4));
            const int bits = Le16(fmt.data() + 14);
            if (format != 1 || (bits != 8 && bits != 16) || channels < 1 || channels > 2 ||
                rate <= 0) {
                return Failure{"not 8- or 16-bit PCM in one or two channels"};
            }
            bytesPerFrame = channels * bits / 8;
            in.seekg(static_cast<std::streamoff>(size - fmt.size() + (size & 1)), std::ios::cur);
        } else if (id == "data") {
            if (bytesPerFrame == 0) {
                return Failure{"data before the format chunk"};
            }
            ClipData header;
            header.rate = rate;
            header.channels = channels;
            header.frames =
                static_cast<std::int64_t>(size / static_cast<std::uint32_t>(bytesPerFrame));
            return header;
        } else {
            in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
        }
    }
    return Failure{"no sound data"};
}

Result<std::shared_ptr<const ClipData>> NullBackend::Decode(const std::filesystem::path& file) {
    Result<ClipData> header = ReadWavHeader(file);
    if (!header)
        return Failure{header.error()};
    return std::shared_ptr<const ClipData>(std::make_shared<ClipData>(*std::move(header)));
}

void NullBackend::Advance(double seconds) {
    pending_ += seconds * kRate;
    const double whole = std::floor(pending_);
    pending_ -= whole;
    if (whole > 0)
        mixer().Advance(static_cast<std::size_t>(whole));
}

}  // namespace engine::audio

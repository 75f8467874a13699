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

bool ReadWavHeader(const std::filesystem::path& file, ClipData& header, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "no such file";
        return false;
    }
    std::array<unsigned char, 12> riff{};
    if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size()) ||
        std::string_view(reinterpret_cast<const char*>(riff.data()), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<const char*>(riff.data()) + 8, 4) != "WAVE") {
        error = "not a WAV file";
        return false;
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
                error = "broken format chunk";
                return false;
            }
            const int format = Le16(fmt.data());
            channels = Le16(fmt.data() + 2);
            rate = static_cast<int>(Le32(fmt.data() + 4));
            const int bits = Le16(fmt.data() + 14);
            if (format != 1 || (bits != 8 && bits != 16) || channels < 1 || channels > 2 ||
                rate <= 0) {
                error = "not 8- or 16-bit PCM in one or two channels";
                return false;
            }
            bytesPerFrame = channels * bits / 8;
            in.seekg(static_cast<std::streamoff>(size - fmt.size() + (size & 1)), std::ios::cur);
        } else if (id == "data") {
            if (bytesPerFrame == 0) {
                error = "data before the format chunk";
                return false;
            }
            header.rate = rate;
            header.channels = channels;
            header.frames =
                static_cast<std::int64_t>(size / static_cast<std::uint32_t>(bytesPerFrame));
            header.samples.clear();
            return true;
        } else {
            in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
        }
    }
    error = "no sound data";
    return false;
}

std::shared_ptr<const ClipData> NullBackend::Decode(const std::filesystem::path& file,
                                                    std::string& error) {
    auto clip = std::make_shared<ClipData>();
    if (!ReadWavHeader(file, *clip, error))
        return nullptr;
    return clip;
}

void NullBackend::Advance(double seconds) {
    pending_ += seconds * kRate;
    const double whole = std::floor(pending_);
    pending_ -= whole;
    if (whole > 0)
        mixer().Advance(static_cast<std::size_t>(whole));
}

}  // namespace engine::audio

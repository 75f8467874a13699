/*
 * Reads a WAV file's format and length by walking its chunks, without touching the samples, and
 * turns elapsed seconds into whole output frames for the mixer. Decode wraps the parsed header as
 * a clip whose sample vector stays empty, so a voice playing it has a length and an end but
 * nothing to sum. Advance then moves such voices on, keeping the unfinished part of a frame in
 * pending_ between calls.
 */
#include "platform/audio/null/null_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine::audio {

namespace {

// Built byte by byte, so neither the host's byte order nor the alignment of p matters. The bytes
// are widened to unsigned first because a promoted int shifted by 24 could reach the sign bit.
std::uint32_t Le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

Result<ClipData> ReadWavHeader(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        return Failure{"not a WAV file"};
    }
    int channels = 0;
    int rate = 0;
    int bytesPerFrame = 0;
    // Never passes bytes.size(): each step is checked against what is left before it is taken, so
    // the unsigned bytes.size() - at cannot wrap.
    std::size_t at = 12;
    // Chunks in any order; a bounded number, so that a file of endless empty chunks ends.
    for (int chunk = 0; chunk < 64 && bytes.size() - at >= 8; ++chunk) {
        const std::string_view id = bytes.substr(at, 4);
        const std::uint32_t size = Le32(data + at + 4);
        at += 8;
        if (id == "fmt ") {
            constexpr std::size_t kFormatSize = 16;
            if (size < kFormatSize || bytes.size() - at < kFormatSize) {
                return Failure{"broken format chunk"};
            }
            const unsigned char* fmt = data + at;
            const int format = Le16(fmt);
            channels = Le16(fmt + 2);
            // A rate above INT_MAX turns negative here and is refused below.
            rate = static_cast<int>(Le32(fmt + 4));
            const int bits = Le16(fmt + 14);
            if (format != 1 || (bits != 8 && bits != 16) || channels < 1 || channels > 2 ||
                rate <= 0) {
                return Failure{"not 8- or 16-bit PCM in one or two channels"};
            }
            // 16-bit stereo gives 2 * 16 / 8 = 4. Zero means that no format chunk has been read
            // yet.
            bytesPerFrame = channels * bits / 8;
        } else if (id == "data") {
            if (bytesPerFrame == 0) {
                return Failure{"data before the format chunk"};
            }
            ClipData header;
            header.rate = rate;
            header.channels = channels;
            // A header may claim more than the file holds; only what is there plays.
            const std::size_t held = std::min<std::size_t>(size, bytes.size() - at);
            // Rounds down to whole frames: 10 bytes at 4 per frame make 2 frames.
            header.frames =
                static_cast<std::int64_t>(held / static_cast<std::size_t>(bytesPerFrame));
            return header;
        }
        // A chunk of odd size is followed by a pad byte: size 5 takes up 6 bytes.
        const std::size_t padded = std::size_t{size} + (size & 1u);
        if (padded > bytes.size() - at)
            break;
        at += padded;
    }
    return Failure{"no sound data"};
}

Result<std::shared_ptr<const ClipData>> NullBackend::Decode(std::string_view bytes) {
    Result<ClipData> header = ReadWavHeader(bytes);
    if (!header)
        return Failure{header.error()};
    return std::shared_ptr<const ClipData>(std::make_shared<ClipData>(*std::move(header)));
}

void NullBackend::Advance(double seconds) {
    // At 44100 Hz, 0.001 s is 44.1 frames: 44 go to the mixer and 0.1 waits here, so short ticks
    // do not drift from the clock.
    pending_ += seconds * kRate;
    const double whole = std::floor(pending_);
    pending_ -= whole;
    if (whole > 0)
        mixer().Advance(static_cast<std::size_t>(whole));
}

}  // namespace engine::audio

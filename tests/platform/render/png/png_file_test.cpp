#include "platform/render/png/png_file.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace engine {
namespace {

// The CRC-32 of PNG chunks, so that a test can declare any size in a header that is otherwise
// valid.
std::uint32_t Crc(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void PutBigEndian(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

// A real 2 x 1 PNG whose header is rewritten to declare width x height.
std::string PngDeclaring(std::uint32_t width, std::uint32_t height) {
    const storage::testing::TempFolder folder;
    const std::string path = (folder / "declaring.png").string();
    const Result<> written = SavePng(Image{2, 1, std::vector<std::uint8_t>(8, 200)}, path);
    EXPECT_TRUE(written) << written.error();
    std::string bytes;
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.append(buffer, got);
        std::fclose(file);
    }
    // Signature (8), IHDR length (4), "IHDR" (4), width, height, 5 more bytes, CRC.
    PutBigEndian(bytes, 16, width);
    PutBigEndian(bytes, 20, height);
    PutBigEndian(bytes, 29, Crc(bytes.substr(12, 17)));
    return bytes;
}

TEST(Png, DecodesWhatItWrote) {
    const Result<Image> image = DecodePng(PngDeclaring(2, 1));
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->rgba, std::vector<std::uint8_t>(8, 200));
}

// A header may declare sizes that no sprite has; the pixels are never allocated from it.
TEST(Png, AHeaderDeclaringAHugeImageIsRefusedBeforeAnyAllocation) {
    for (const auto& [width, height] : {std::pair{100000u, 100000u}, std::pair{kMaxPngSide + 1, 1u},
                                        std::pair{1u, kMaxPngSide + 1}}) {
        const Result<Image> image = DecodePng(PngDeclaring(width, height));
        EXPECT_FALSE(image) << width << "x" << height;
        EXPECT_NE(image.error().find("exceeds user limit"), std::string::npos) << image.error();
    }
    EXPECT_EQ(DecodePng("GIF89a and more").error(), "not a PNG file");
}

}  // namespace
}  // namespace engine

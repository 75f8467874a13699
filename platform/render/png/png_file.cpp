#include "platform/render/png/png_file.h"

#include <cstring>
#include <new>

#include <png.h>

#include "platform/storage/files.h"
#include "platform/storage/storage_error.h"

namespace engine {

namespace {
// libpng reports errors by longjmp from inside its calls; this records the text first, with the
// warnings before it, which say what was wrong when the error only says "Invalid IHDR data". The
// text goes to the string that Decode and Encode hand libpng as its error pointer.
void OnPngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = error->empty() ? std::string(message) : std::string(message) + " (" + *error + ")";
    png_longjmp(png, 1);
}
void OnPngWarning(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error += (error->empty() ? "" : "; ") + std::string(message);
}

struct Reader {
    const std::string* bytes;
    std::size_t offset;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (reader->bytes->size() - reader->offset < count) {
        png_error(png, "the file ends early");
    }
    std::memcpy(out, reader->bytes->data() + reader->offset, count);
    reader->offset += count;
}

void WriteBytes(png_structp png, png_bytep data, png_size_t count) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), count);
}
void Flush(png_structp) {}

// Decodes into image; false with the reason in error. Kept free of objects with destructors
// between setjmp and the calls that may jump. Unlike the rest of the engine these two take their
// reason as a string of the caller's: libpng writes it through its error pointer, and a local of
// this frame, changed before the jump, could not be trusted after it.
bool Decode(const std::string& bytes, Image& image, std::string& error) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    Reader reader{&bytes, 0};
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, ReadBytes);
    // Checked by libpng against the header, before anything is allocated from it.
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
    png_set_chunk_malloc_max(png, kImageLimit.bytes);
    png_read_info(png, info);
    const png_byte colorType = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) == 16) {
        png_set_strip_16(png);
    }
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    if (!(colorType & PNG_COLOR_MASK_ALPHA)) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_read_update_info(png, info);
    image.width = int(png_get_image_width(png, info));
    image.height = int(png_get_image_height(png, info));
    image.rgba.resize(std::size_t(image.width) * std::size_t(image.height) * 4);
    rows.resize(std::size_t(image.height));
    for (int y = 0; y < image.height; ++y) {
        rows[std::size_t(y)] = image.rgba.data() + std::size_t(y) * std::size_t(image.width) * 4;
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool Encode(const Image& image, std::string& bytes, std::string& error) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    std::vector<png_bytep> rows(std::size_t(image.height));
    for (int y = 0; y < image.height; ++y) {
        rows[std::size_t(y)] = const_cast<png_bytep>(image.rgba.data() +
                                                     std::size_t(y) * std::size_t(image.width) * 4);
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &bytes, WriteBytes, Flush);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
}  // namespace

Result<Image> DecodePng(const std::string& bytes) {
    if (bytes.size() < 8 ||
        png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
        return Failure{"not a PNG file"};
    }
    Image image;
    std::string reason;
    try {
        if (!Decode(bytes, image, reason)) {
            return Failure{reason};
        }
    } catch (const std::bad_alloc&) {
        return Failure{"not enough memory for its pixels"};
    }
    return image;
}

Result<Image> LoadPng(const std::string& path) {
    std::string bytes;
    try {
        bytes = storage::ReadTextFile(path, kImageLimit);
    } catch (const storage::StorageError& e) {
        return Failure{e.what()};
    }
    Result<Image> image = DecodePng(bytes);
    if (!image) {
        return Failure{path + ": " + image.error()};
    }
    return image;
}

Result<> SavePng(const Image& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4) {
        return Failure{"cannot write " + path +
                       ": the image is empty or its pixels do not match its size"};
    }
    std::string bytes;
    std::string reason;
    if (!Encode(image, bytes, reason)) {
        return Failure{"cannot encode " + path + ": " + reason};
    }
    try {
        storage::WriteTextFileAtomic(path, bytes, storage::Durability::NoSync);
    } catch (const storage::StorageError& e) {
        return Failure{e.what()};
    }
    return {};
}

}  // namespace engine

/*
 * Zeroes memory through volatile pointers, whose stores count as observable and so must be kept;
 * an empty span writes nothing.
 */
#include "platform/crypto/wipe.h"

namespace engine::crypto {

void Wipe(std::span<std::uint8_t> bytes) {
    volatile std::uint8_t* p = bytes.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        p[i] = 0;
    }
}

void Wipe(std::span<std::uint32_t> words) {
    volatile std::uint32_t* p = words.data();
    for (std::size_t i = 0; i < words.size(); ++i) {
        p[i] = 0;
    }
}

}  // namespace engine::crypto

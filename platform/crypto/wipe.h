// Overwrites secrets (keys, round keys) before their memory is released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine::crypto {

// Sets the bytes to zero in a way the optimiser may not drop as a dead store.
void Wipe(std::span<std::uint8_t> bytes);
void Wipe(std::span<std::uint32_t> words);

}  // namespace engine::crypto

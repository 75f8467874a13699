// The one error type of the crypto module: a kind a caller can branch on and a message a person can
// read.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/base/error.h"

namespace engine::crypto {

enum class CryptoErrorKind {
    Base64Length,     // the characters (white space aside) are not a multiple of four
    Base64Padding,    // '=' missing where the length needs it, or standing where it may not
    Base64Character,  // a character outside the standard alphabet
    TooShort,         // fewer bytes than the format needs
    NotWholeBlocks,   // cipher text that is not a whole number of blocks
    BadPadding,       // the last block does not end in valid PKCS#7 padding
    InvalidArgument,  // a key, block or iv of a size the algorithm does not take
    Backend,          // the underlying library or the random source failed
};

// Short name of a kind, e.g. "bad padding", for logs and tools.
std::string_view Describe(CryptoErrorKind kind);
std::ostream& operator<<(std::ostream& out, CryptoErrorKind kind);

class CryptoError : public Error {
public:
    CryptoError(CryptoErrorKind kind, const std::string& message) : Error(message), kind_(kind) {}

    CryptoErrorKind Kind() const { return kind_; }

private:
    CryptoErrorKind kind_;
};

}  // namespace engine::crypto

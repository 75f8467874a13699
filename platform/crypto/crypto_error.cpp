/*
 * Maps each error kind to a fixed literal, so the returned views stay valid for the whole run, and
 * streams a kind as that same text.
 */
#include "platform/crypto/crypto_error.h"

#include <ostream>

namespace engine::crypto {

std::string_view Describe(CryptoErrorKind kind) {
    switch (kind) {
        case CryptoErrorKind::Base64Length:
            return "wrong Base64 length";
        case CryptoErrorKind::Base64Padding:
            return "bad Base64 padding";
        case CryptoErrorKind::Base64Character:
            return "bad Base64 character";
        case CryptoErrorKind::TooShort:
            return "too short";
        case CryptoErrorKind::NotWholeBlocks:
            return "not whole blocks";
        case CryptoErrorKind::BadPadding:
            return "bad padding";
        case CryptoErrorKind::InvalidArgument:
            return "invalid argument";
        case CryptoErrorKind::Backend:
            return "crypto backend failure";
    }
    // Reached only by a value outside the enumerators. With no default case above, compilers can
    // warn when a new kind lacks its text.
    return "unknown crypto error";
}

std::ostream& operator<<(std::ostream& out, CryptoErrorKind kind) {
    return out << Describe(kind);
}

}  // namespace engine::crypto

#pragma once
// Enciphers a plaintext the way the timing device writes its qsr event log: AES-128 in CBC mode
// under a 16-byte key with an initialisation vector of zero bytes, and no padding of its own, so
// the plaintext brings its filler.

#include <QByteArray>

namespace QsrCipher {

enum class Padding {
    Blanks, // the device's own: blanks up to the next block
    Zeros,  // zero bytes up to the next block
    Pkcs7,  // n bytes of value n, a whole block when already aligned
};

// `plaintext` filled up to a multiple of 16 bytes.
QByteArray padded(const QByteArray &plaintext, Padding padding);

// Throws std::invalid_argument for a key of another length than 16 bytes or a plaintext whose
// length is no multiple of 16.
QByteArray encipher(const QByteArray &plaintext, const QByteArray &key);

} // namespace QsrCipher

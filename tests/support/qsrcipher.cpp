/*
 * Fills a plaintext to whole 16-byte blocks and enciphers it through OpenSSL's EVP interface. The
 * two steps are separate: encipher() adds no filler and rejects a partial block, so a caller runs
 * padded() first unless the text is already aligned. Failures come out as exceptions.
 */
#include "support/qsrcipher.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace QsrCipher {

namespace {
constexpr int block_size = 16;
}

QByteArray padded(const QByteArray &plaintext, Padding padding)
{
    const int rest = int(plaintext.size() % block_size);
    switch (padding) {
    case Padding::Blanks:
        return rest ? plaintext + QByteArray(block_size - rest, ' ') : plaintext;
    case Padding::Zeros:
        return rest ? plaintext + QByteArray(block_size - rest, '\0') : plaintext;
    case Padding::Pkcs7:
        // With 20 bytes the rest is 4 and 12 bytes of value 12 follow; with 32 the rest is 0 and a
        // whole block of 16 follows.
        return plaintext + QByteArray(block_size - rest, char(block_size - rest));
    }
    return plaintext;
}

QByteArray encipher(const QByteArray &plaintext, const QByteArray &key)
{
    if (key.size() != block_size || plaintext.size() % block_size != 0)
        throw std::invalid_argument("qsr: 16-byte key and whole blocks needed");
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                 EVP_CIPHER_CTX_free);
    const unsigned char iv[block_size] = {};
    QByteArray cipher(plaintext.size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(cipher.data());
    int written = 0;
    int final_written = 0;
    // With padding off, the output is exactly as long as the input, so the buffer needs no extra
    // block.
    if (!context ||
        EVP_EncryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()), iv) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
        EVP_EncryptUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char *>(plaintext.constData()),
                          int(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), out + written, &final_written) != 1)
        throw std::runtime_error("qsr: enciphering failed");
    cipher.resize(written + final_written);
    return cipher;
}

} // namespace QsrCipher

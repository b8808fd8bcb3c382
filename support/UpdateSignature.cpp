// Signature and hash checks of the web update; see UpdateSignature.h.
#include "support/UpdateSignature.h"

#include <openssl/evp.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>

#include <memory>

namespace support::web {

bool VerifyEd25519(std::string_view data, std::string_view signature, std::string_view publicKeyBase64,
                   std::string &why)
{
    const QByteArray key = QByteArray::fromBase64(QByteArray(publicKeyBase64.data(), qsizetype(publicKeyBase64.size())),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    constexpr size_t kKeyBytes = 32, kSignatureBytes = 64;
    if (size_t(key.size()) != kKeyBytes) {
        why = "the public key is not 32 bytes of base64";
        return false;
    }
    if (signature.size() != kSignatureBytes) {
        why = "the signature has " + std::to_string(signature.size()) + " bytes, not 64";
        return false;
    }
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(key.data()),
                                    kKeyBytes),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
        why = "the public key is not an Ed25519 key";
        return false;
    }
    const int ok = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.data()),
                                    signature.size(), reinterpret_cast<const unsigned char *>(data.data()),
                                    data.size());
    if (ok != 1) {
        why = "the signature does not match the list";
        return false;
    }
    return true;
}

std::string Sha256Hex(std::string_view data)
{
    return QCryptographicHash::hash(QByteArrayView(data.data(), qsizetype(data.size())), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

} // namespace support::web

namespace support::web {

bool Sha256OfFile(const std::string &file, std::string &hex, uint64_t &size)
{
    QFile f(QString::fromStdString(file));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return false;
    size = uint64_t(f.size());
    hex = hash.result().toHex().toStdString();
    return true;
}

} // namespace support::web

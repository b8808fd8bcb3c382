// Signature and hash checks of the web update; see UpdateSignature.h.
#include "support/UpdateSignature.h"

#include "support/UpdateModule.h"

#include "platform/modules.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>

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
    auto *verify = reinterpret_cast<VerifySignature *>(UpdateModuleEntry(kVerifyEntry, why));
    return verify && verify(data, signature, std::string_view(key.data(), size_t(key.size())), why);
}

void *UpdateModuleEntry(const char *entry, std::string &why)
{
    std::string reason;
    void *found = platform::ModuleEntry(kUpdateModule, entry, reason);
    if (!found)
        why = "updates cannot be fetched, checked or unpacked: " + reason;
    return found;
}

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

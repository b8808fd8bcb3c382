// The application's side of the emulation link's encryption: the configured switch, algorithm
// and key text, the mode word handed to the encryption object, the object itself and the
// emulation socket it writes to. The cipher, its frames and the negotiation belong to the
// session; the application only keeps one object for the link and the settings it starts from.
#pragma once

#include "session/crypt/secret_memory.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace session::crypt {
class CSimpleEncript;
}

namespace app {
class COptionWords;
class CSettingsModel;
}

namespace app::ui {

class AppEncryption {
public:
    // Bit of the mode word: encryption switched on for the link.
    static constexpr uint16_t kModeOn = 0x8000;
    static constexpr size_t kKeyTextLength = 8;

    AppEncryption(CSettingsModel &model, const COptionWords &options);
    ~AppEncryption();
    AppEncryption(const AppEncryption &) = delete;
    AppEncryption &operator=(const AppEncryption &) = delete;

    // A new object for the socket with the configured algorithm and key source, whether or not
    // encryption is on; null only when it cannot be made.
    std::unique_ptr<session::crypt::CSimpleEncript> NewEncryptObj(int socket);
    // Replaces the link's object (the old one is deleted); the new one's socket becomes the
    // emulation socket.
    void SetEncryptObj(std::unique_ptr<session::crypt::CSimpleEncript> object, int socket);
    session::crypt::CSimpleEncript *GetEncryptObj() const { return m_pEncrypt.get(); }
    // Binds the object, if any, to the emulation socket.
    void SetEmulationSocket(int socket);

    void SetEncryptMode(bool on, uint16_t mode);
    uint16_t GetEncryptMode() const { return m_wEncryptMode; }
    void EnableEncryption(bool on);
    // The configured algorithm again, and the object forgets a partly received block.
    void ResetEncryption();
    bool IsEncryptActive() const { return m_bEncryptOn && m_wEncryptMode != 0; }
    // Configured ("Encriptation") and active.
    bool IsEncryptionOn() const;
    // Encrypts into out; false when no object is encrypting or nothing came out.
    bool EncryptBuf(std::span<const uint8_t> in, std::vector<uint8_t> &out);
    // The 18 bytes that start encryption with the host: 4 random bytes, the client identifier
    // and the first 8 bytes of a new key text.
    session::crypt::SecretBytes BuildEncryptStartBlock();
    // A new key text of eight letters from the system's random source.
    void MakeRandomKey();

    // The configured algorithm: "Encryption Algorithm" by name, 1 when no name matches.
    uint16_t ConfiguredAlgorithm() const;

    bool m_bEncryptOn = true;
    // Under "EncryptionDBG" the user says which key file a new object takes, while this
    // answers true (the program: a main window and no session connected): the configured
    // file, one picked with chooseKeyFile (the file-open dialog from the configured name;
    // empty: none), or none.
    std::function<bool()> mayAskForKeyFile;
    std::function<std::string(const std::string &start)> chooseKeyFile;

private:
    struct Sink;

    std::string askKeyFile() const;

    CSettingsModel &m_config;
    const COptionWords &m_options;
    std::unique_ptr<session::crypt::CSimpleEncript> m_pEncrypt;
    std::unique_ptr<Sink> m_sink;
    uint16_t m_wEncryptMode;
};

} // namespace app::ui

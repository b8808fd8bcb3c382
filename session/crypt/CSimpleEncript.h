// The encryption layer of one link: frames and encrypts what is sent, reassembles and
// decrypts what arrives, and holds the link's key (made here, given, or read from a key
// file) with the key block that tells the host which key to use. Switched off, it passes
// bytes through unchanged, so its owner needs one code path only.
#pragma once

#include "session/crypt/frame_cipher.h"
#include "session/crypt/key_file.h"
#include "session/crypt/raw_sink.h"
#include "session/crypt/secret_memory.h"
#include "session/crypt/status.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace session::crypt {

inline constexpr size_t kKeyBlockSize = 264;
inline constexpr size_t kGeneratedKeyLength = 64;
inline constexpr size_t kStreamKeyFileKeyLength = 16; // algorithm 1 uses this much of a key-file key
inline constexpr size_t kMaxStreamKeyLength = 64;
inline constexpr size_t kMaskLength = 64;
// Bounds on what waits inside the object, so a stalled peer cannot make it grow without end.
inline constexpr size_t kMaxWaitingPlain = 16u << 20;
inline constexpr size_t kMaxPendingOutput = 16u << 20;

// What the link's keys need from the application's settings.
struct LinkKeySettings {
    std::array<uint8_t, 6> clientId{};   // the work station's client identifier
    std::string keyText;                 // the configured encryption key text (plain)
    std::string hostKeyPath;             // "ORVEX Encr_File Path": the host's folder of key files
    // Converts a key file's host name to the host character set; identity when not set.
    std::function<std::string(std::string_view)> textToHost;
    // The encryption tests, set only while they are on: whether a key made here stays all
    // zeros, and the offset a key file's key is read at (none keeps the random one offered).
    std::function<bool()> useZeroKey;
    std::function<std::optional<uint32_t>(const std::string &file, uint64_t size, uint32_t offset)> chooseKeyOffset;
};

// Algorithm 1's start key: 4 random bytes, the client identifier and the first 8 bytes of
// the key text (zero-filled when shorter), 18 bytes in all.
SecretBytes BuildEncryptStartBlock(const LinkKeySettings &settings);

class CSimpleEncript {
public:
    explicit CSimpleEncript(LinkKeySettings settings = {});
    CSimpleEncript(const CSimpleEncript &) = delete;
    CSimpleEncript &operator=(const CSimpleEncript &) = delete;
    ~CSimpleEncript();

    // --- binding and mode
    void SetSocket(RawSink *sink) { m_sink = sink; }
    // Binds a sink the object keeps, so the link changes owners together with its socket.
    void SetSocket(std::unique_ptr<RawSink> sink)
    {
        m_ownedSink = std::move(sink);
        m_sink = m_ownedSink.get();
    }
    RawSink *GetSocket() const { return m_sink; }
    void SetEncrypting(bool on) { m_encrypting = on; }
    bool IsEncrypting() const { return m_encrypting; }

    // --- algorithm (bit 0x8000 of the word is ignored here)
    // Selects the algorithm: its key is made or kept (MakeKey) and its cipher built from the
    // key. Selecting the current one again does nothing unless forced. An unknown number is
    // an error and leaves the object as it was.
    Status SelectAlgorithm(uint16_t word, bool force = false);
    uint16_t algorithm() const { return m_algorithm; }

    // --- keys
    Status SetKey(std::span<const uint8_t> key);
    // Takes a 64-byte key from a key file at a random offset, masked with fresh random bytes.
    Status LoadKeysFile(const std::filesystem::path &path);
    Status LoadKeyFromFile(const std::filesystem::path &path, uint32_t offset);
    // Writes the key block into block (at least kKeyBlockSize bytes); bytes 2-3 and 6-7 are
    // left as they are.
    Status BuildKeyBlock(std::span<uint8_t> block) const;
    bool IsKeyFileInUse() const { return !m_keyFileName.empty() && !m_keyFileSuppressed; }
    void SuppressKeyFile(bool suppress) { m_keyFileSuppressed = suppress; }
    std::string GetHostKeyFileName(bool convert) const;
    std::span<const uint8_t> key() const { return {m_key.data(), m_keyLength}; }

    // --- sending
    // Sends data through the bound sink: framed and encrypted while encrypting, as it is
    // otherwise. Returns data.size() once every byte is written or queued behind a write
    // that would block (flushPending() finishes it), or -1 on error (linkError() says
    // which); after a failed write the link is broken and every later send fails.
    long Send(std::span<const uint8_t> data, int sendOption = 0);
    // Writes what an earlier send left queued; call when the sink can take more.
    Status flushPending();
    bool hasPendingOutput() const { return !m_pendingOut.empty(); }

    // --- receiving
    // The caller has read raw bytes (possibly into out itself); places plain bytes in out
    // (bytes waiting from earlier calls first) and keeps what does not fit for the next call.
    // Returns the count placed, or -1 for a frame that cannot be (linkError()); the owner
    // then closes the link.
    long DecriptBuf(std::span<const uint8_t> raw, std::span<uint8_t> out);
    // Decrypted bytes waiting for the next read (the object's part of GetAvailableBytes).
    size_t waitingBytes() const { return m_waiting.size(); }

    // --- frames, for the file tool and the packet layer
    Status Encrypt(std::span<const uint8_t> data, std::vector<uint8_t> &frames);
    Status Decrypt(std::span<const uint8_t> bytes, std::vector<uint8_t> &plain);
    void ResetBlockState();
    size_t GetFrameLength() const;
    size_t GetFrameRest() const;
    bool midFrame() const { return m_cipher && m_cipher->midFrame(); }

    const Status &linkError() const { return m_linkError; }

private:
    void MakeKey(uint16_t id);
    void dropKey();
    Status rebuildCipher();
    size_t CopyOut(std::span<uint8_t> out, std::span<const uint8_t> text);
    Status queueAndWrite(std::vector<uint8_t> bytes, int sendOption);
    long fail(Status s);

    LinkKeySettings m_settings;
    std::unique_ptr<RawSink> m_ownedSink;
    RawSink *m_sink = nullptr;
    bool m_encrypting = false;
    uint16_t m_algorithm = 0;
    std::unique_ptr<FrameCipher> m_cipher;

    SecretBytes m_key; // the key material; block ciphers read it at fixed positions
    size_t m_keyLength = 0;     // how much of it is in use (algorithm 1 and the key block)
    bool m_generatedKey = true; // made here, so replaced at the next change of algorithm
    std::string m_keyFileName;
    uint32_t m_keyOffset = 0;
    KeyFileFacts m_keyFile;
    bool m_keyFileSuppressed = false;
    SecretBytes m_mask;

    std::vector<uint8_t> m_waiting;    // decrypted bytes for the next read
    std::vector<uint8_t> m_pendingOut; // bytes of sends a blocked write has not taken yet
    int m_pendingOption = 0;
    Status m_linkError;
};

} // namespace session::crypt

// The application's side of the link encryption; see AppEncryption.h.
#include "app/frame/AppEncryption.h"

#include "shell/CDebug.h"
#include "shell/CSettingsModel.h"
#include "shell/EncryptionKeyFile.h"
#include "shell/QWSMessageBox.h"
#include "shell/ui/CGenInput.h"
#include "support/StrPrintf.h"

#include "session/CQWSWSock.h"
#include "session/WsaErrors.h"
#include "session/crypt/CSimpleEncript.h"
#include "session/crypt/link_algorithm.h"
#include "session/crypt/system_random.h"

#include <QApplication>
#include <QFileDialog>

#include <algorithm>
#include <charconv>
#include <array>
#include <new>
#include <string_view>

namespace app::ui {

namespace crypt = session::crypt;

namespace {

// The four-iterator form of std::equal also compares lengths, so "DES" does not match "3DES" or
// "DES2". The parameters are unsigned char because std::tolower is undefined for negative values,
// which a plain char above 0x7F may have.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

} // namespace

// The plain writes of the emulation socket under the encryption object.
struct AppEncryption::Sink final : crypt::RawSink {
    int socket = -1;
    crypt::SinkResult write(std::span<const uint8_t> bytes, int sendOption) override
    {
        (void)sendOption;
        session::CQWSWSock &ws = session::wsock();
        const int n = ws.send(session::SOCKET(socket), bytes.data(), int(bytes.size()), 0);
        // A short write is passed on as the count actually taken, so the encryption object must be
        // ready to keep the rest.
        if (n >= 0)
            return {size_t(n), 0};
        const int error = ws.WSAGetLastError();
        // A full send buffer is no failure: it comes back as zero bytes with error 0, while any
        // other error keeps its code. The caller can so tell "try later" from a broken connection.
        return {0, error == session::WSAEWOULDBLOCK ? 0 : error};
    }
};

// m_wEncryptMode is filled from ConfiguredAlgorithm(), which reads m_config, so m_config has to
// stay declared before it in the class. The mode starts without the kModeOn bit, although
// m_bEncryptOn starts true.
AppEncryption::AppEncryption(CSettingsModel &model, const COptionWords &options)
    : chooseKeyFile([](const std::string &start) {
          return QFileDialog::getOpenFileName(QApplication::activeWindow(), {}, QString::fromStdString(start))
              .toStdString();
      }),
      m_config(model), m_options(options), m_sink(std::make_unique<Sink>()), m_wEncryptMode(ConfiguredAlgorithm())
{
    // A key exists before the settings are read; a stored one replaces it.
    MakeRandomKey();
}

// Defined here because the header only forward-declares Sink and CSimpleEncript, and unique_ptr
// needs the complete types to delete them.
AppEncryption::~AppEncryption() = default;

uint16_t AppEncryption::ConfiguredAlgorithm() const
{
    // The later algorithms are looked for first, so "3DES" is not taken for "DES".
    constexpr std::array kByName = {crypt::kAlgorithmAes256, crypt::kAlgorithmTripleDes, crypt::kAlgorithmDes};
    for (uint16_t id : kByName)
        if (equalsNoCase(m_config.m_strEncryptionAlgorithm, crypt::findLinkAlgorithm(id)->name))
            return id;
    return crypt::kAlgorithmQwsXe;
}

std::unique_ptr<crypt::CSimpleEncript> AppEncryption::NewEncryptObj(int socket)
{
    crypt::LinkKeySettings keys;
    m_config.GetClientSerial(keys.clientId);
    keys.keyText = m_config.m_strEncriptationKey;
    keys.hostKeyPath = m_config.m_strOrvexEncrFilePath;
    // The two questions are hooked in only under the debugging option; otherwise both callbacks
    // stay unset in the settings the object receives.
    if (m_options.IsOptionOn(opt::kEncryptionDbg)) {
        keys.useZeroKey = [] {
            return QWSMessageBox("\nOK to use zeroed DES key ?", msgbox::kYesNo | msgbox::kDefButton2) == msgbox::kIdYes;
        };
        keys.chooseKeyOffset = [](const std::string &file, uint64_t size, uint32_t offset) -> std::optional<uint32_t> {
            // A key file may be larger than the number form's 16 bits: the offset is typed as text.
            CGenInput input(std::to_string(offset), "Key Offset",
                            StrPrintf("Encryption Keys File '%s': (size=%llu)", file.c_str(), (unsigned long long)size),
                            "Key Offset:", CGenInput::kTextTemplate, QApplication::activeWindow());
            if (input.DoModal() != IDOK)
                return std::nullopt;
            uint32_t typed = 0;
            const char *end = input.m_strText.data() + input.m_strText.size();
            const auto [at, ec] = std::from_chars(input.m_strText.data(), end, typed);
            // The whole text must be one decimal number that fits 32 bits. "512" gives 512; "12a"
            // stops at the "a", an empty text has no digits and "4294967296" overflows, so these
            // three give no offset, just as a cancelled form does.
            return ec == std::errc() && at == end ? std::optional(typed) : std::nullopt;
        };
    }
    // The nothrow form turns a failed allocation of the object itself into null; exceptions thrown
    // inside its constructor still pass through.
    std::unique_ptr<crypt::CSimpleEncript> object(new (std::nothrow) crypt::CSimpleEncript(std::move(keys)));
    if (!object)
        return nullptr;
    const uint16_t algorithm = m_wEncryptMode & crypt::kAlgorithmIdMask;
    if (algorithm != crypt::kAlgorithmNone) {
        // A refused algorithm is only traced, and the object is still returned. Null is therefore
        // no test of whether the selection worked.
        if (const crypt::Status s = object->SelectAlgorithm(algorithm); !s)
            CDebug::TrzPrintf(theDebug, "\nNewEncryptObj(socket=%d): %s", socket, s.message().c_str());
    }
    std::string keyFile = m_config.m_bUseEncrFile ? m_config.m_strEncryptionFile : std::string();
    // The answer replaces the configured file even when it is empty, so declining all questions
    // means no key file for this object. With the mayAskForKeyFile hook unset nothing is asked.
    if (m_options.IsOptionOn(opt::kEncryptionDbg) && mayAskForKeyFile && mayAskForKeyFile())
        keyFile = askKeyFile();
    // The file is loaded only while the mode word carries kModeOn, so SetEncryptMode or
    // EnableEncryption has to set that bit before the object is made. The question above is asked
    // either way.
    if (!keyFile.empty() && (m_wEncryptMode & kModeOn)) {
        if (const crypt::Status s = object->LoadKeysFile(keyFile); !s) {
            CDebug::TrzPrintf(theDebug, "\nNewEncryptObj: key file %s: %s", keyFile.c_str(), s.message().c_str());
            // The link then offers a key of its own, which a host that wants the file refuses:
            // the user learns here why.
            ReportKeyFileFailure(keyFile, s.message());
        }
    }
    return object;
}

// Asks in two steps: first whether to use the configured file, then, if there is none or it is
// declined, whether to pick another. An empty result means no key file, which is also what a
// cancelled file dialog gives.
std::string AppEncryption::askKeyFile() const
{
    const std::string &stored = m_config.m_strEncryptionFile;
    if (m_config.m_bUseEncrFile && !stored.empty() &&
        QWSMessageBox(StrPrintf("Ok to use '%s' as external encryption file ?", stored.c_str()), msgbox::kYesNo) ==
            msgbox::kIdYes)
        return stored;
    if (QWSMessageBox("Ok to use a key from an external file ?", msgbox::kYesNo | msgbox::kDefButton2) !=
        msgbox::kIdYes)
        return {};
    return chooseKeyFile ? chooseKeyFile(stored) : std::string();
}

void AppEncryption::SetEncryptObj(std::unique_ptr<crypt::CSimpleEncript> object, int socket)
{
    // The sink is detached before the old object is deleted, so anything that object might still
    // write while going away cannot reach the emulation socket. With a null replacement the sink
    // stays at -1.
    m_sink->socket = -1;
    m_pEncrypt = std::move(object);
    if (m_pEncrypt)
        SetEmulationSocket(socket);
}

// One Sink serves every object for the life of this class, and the object gets only a raw pointer
// to it. The socket number is stored first, so the sink is already aimed at the new socket when
// the object is bound.
void AppEncryption::SetEmulationSocket(int socket)
{
    m_sink->socket = socket;
    if (m_pEncrypt)
        m_pEncrypt->SetSocket(m_sink.get());
}

void AppEncryption::SetEncryptMode(bool on, uint16_t mode)
{
    m_bEncryptOn = on;
    m_wEncryptMode = mode;
    // An existing object is told only the switch, not the algorithm. A changed algorithm in the
    // mode word is taken up by the next NewEncryptObj.
    if (m_pEncrypt)
        m_pEncrypt->SetEncrypting(on);
}

void AppEncryption::EnableEncryption(bool on)
{
    const uint16_t algorithm = ConfiguredAlgorithm();
    // For algorithm 1 the word becomes 0x8001 when on and 1 when off; masking out kModeOn gives
    // the algorithm back.
    SetEncryptMode(on, on ? uint16_t(algorithm | kModeOn) : algorithm);
}

void AppEncryption::ResetEncryption()
{
    SetEncryptMode(true, ConfiguredAlgorithm());
    if (m_pEncrypt)
        m_pEncrypt->ResetBlockState();
}

// Active depends on m_bEncryptOn and a non-zero mode word, not on the kModeOn bit. The configured
// switch can veto both.
bool AppEncryption::IsEncryptionOn() const { return m_config.m_bEncryption && IsEncryptActive(); }

bool AppEncryption::EncryptBuf(std::span<const uint8_t> in, std::vector<uint8_t> &out)
{
    out.clear();
    if (!m_pEncrypt || !m_pEncrypt->IsEncrypting() || in.empty())
        return false;
    if (const crypt::Status s = m_pEncrypt->Encrypt(in, out); !s) {
        CDebug::TrzPrintf(theDebug, "\nEncryptBuf(%zu bytes): %s", in.size(), s.message().c_str());
        // Output left by a failed encryption is dropped, so the caller never gets part of a frame
        // along with a true result.
        out.clear();
    }
    return !out.empty();
}

crypt::SecretBytes AppEncryption::BuildEncryptStartBlock()
{
    // The key must be renewed before the settings are filled, since the block is built from the
    // key text in the model. That text stays there, and a later NewEncryptObj starts from the same
    // key.
    MakeRandomKey();
    crypt::LinkKeySettings keys;
    m_config.GetClientSerial(keys.clientId);
    keys.keyText = m_config.m_strEncriptationKey;
    return crypt::BuildEncryptStartBlock(keys);
}

void AppEncryption::MakeRandomKey()
{
    constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string key(kKeyTextLength, ' ');
    // Each of the eight places is drawn separately from the 52 letters, with the table's size as
    // the bound, so the letter table can change without touching the loop.
    for (char &c : key)
        c = kLetters[crypt::randomBelow(uint32_t(kLetters.size()))];
    m_config.m_strEncriptationKey = std::move(key);
}

} // namespace app::ui

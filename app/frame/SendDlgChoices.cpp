// The remembered transfer choices; see SendDlgChoices.h.
#include "app/frame/SendDlgChoices.h"

#include <algorithm>

namespace app::ui {

namespace {

// A remembered folder may still carry the pattern it was chosen with.
void cutPattern(std::string &folder)
{
    // Cuts from the first pattern character on and keeps the separator before it: "C:\data\*.txt"
    // becomes "C:\data\". A folder with none of these characters stays whole.
    const size_t at = folder.find_first_of("*#@?");
    if (at != std::string::npos)
        folder.resize(at);
}

// The settings know three rules for existing targets; anything else asks.
uint8_t targetOptionOf(int value) { return value == 1 || value == 2 ? uint8_t(value) : uint8_t(128); }

} // namespace

std::optional<TransferIdentity> SendDlgChoices::savedIdentity() const
{
    // The braces fill TransferIdentity by position, so their order must follow the struct's
    // fields. A record with every field at its default counts as no saved session.
    TransferIdentity saved{m_ftx.com, m_ftx.server, m_ftx.ip, m_ftx.ipPort, m_ftx.account};
    if (saved == TransferIdentity{})
        return std::nullopt;
    return saved;
}

SendDlgValues SendDlgChoices::remembered() const
{
    SendDlgValues v;
    // The stored number is capped at 2, the highest direction that Store writes.
    v.direction = std::min<int>(m_ftx.translation, 2);
    v.secondMode = targetOptionOf(m_ftx.targetOpt);
    v.pcFolder = m_ftx.dosWd;
    v.hostFolder = m_ftx.orvexWd;
    v.pcFiles = m_ftx.dosMask;
    v.hostFiles = m_ftx.orvexMask;
    // The sense is inverted here, and KeepClosing inverts it back: a set capitals flag gives 0, a
    // clear one 1.
    v.passed[0] = m_ftx.windowsAllCaps ? 0 : 1;
    v.passed[1] = m_ftx.orvexAllCaps ? 0 : 1;
    v.winDomain = m_ftx.windowsDomain;
    v.winServer = m_ftx.windowsServer;
    return v;
}

SendDlgChoices::Built SendDlgChoices::Build(const std::optional<TransferIdentity> &session, bool fixedPaths) const
{
    Built built{remembered(), false};
    cutPattern(built.values.pcFolder);
    cutPattern(built.values.hostFolder);
    // With fixed paths hostChanged stays false, whatever the session.
    if (fixedPaths)
        return built;
    const std::optional<TransferIdentity> saved = savedIdentity();
    if (!session || (saved && *session != *saved))
        built.values.hostFolder.clear();
    // This differs from the test above in one case: a session with none saved counts as changed,
    // yet keeps its folder.
    built.hostChanged = !session || !saved || *session != *saved;
    return built;
}

void SendDlgChoices::Store(const SendDlgValues &dialog, const std::optional<TransferIdentity> &session,
                           bool storeIdentity, bool keepDirection, bool fixedPaths)
{
    // Clamped before the cast, because -1 would otherwise wrap to 255.
    if (!keepDirection)
        m_ftx.translation = uint8_t(std::clamp(dialog.direction, 0, 2));
    m_ftx.targetOpt = targetOptionOf(dialog.secondMode);
    if (!fixedPaths) {
        m_ftx.dosWd = dialog.pcFolder;
        m_ftx.orvexWd = dialog.hostFolder;
    }
    m_ftx.dosMask = dialog.pcFiles;
    m_ftx.orvexMask = dialog.hostFiles;
    if (storeIdentity) {
        // Without a session the empty identity is written, which savedIdentity later reads as none
        // saved.
        const TransferIdentity id = session.value_or(TransferIdentity{});
        m_ftx.com = id.comPort;
        m_ftx.server = id.hostName;
        m_ftx.ip = id.hostAddress;
        m_ftx.ipPort = id.port;
        m_ftx.account = id.login;
    }
    // An empty std::function would throw when called, so saving is skipped when none was given.
    if (m_save)
        m_save();
}

void SendDlgChoices::KeepClosing(const SendDlgValues &dialog)
{
    m_ftx.windowsAllCaps = dialog.passed[0] == 0;
    m_ftx.orvexAllCaps = dialog.passed[1] == 0;
    m_ftx.windowsDomain = dialog.winDomain;
    m_ftx.windowsServer = dialog.winServer;
    if (m_save)
        m_save();
}

} // namespace app::ui

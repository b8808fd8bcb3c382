// The file-transfer dialog's choices that the main frame keeps between uses: the two mode
// values, the PC-side and host-side folders, the two file texts and the values passed through.
// They are the settings' transfer values (section "Ftx"), the same ones the preferences, the
// command line's folders and the serial line's transfers read and write, and they are saved
// as soon as a transfer confirms them, so the next run starts from them too.
// The host-side folder belongs to one session's host: a session to another host than the one
// saved with the last transfer starts with it empty, unless "Fixed Xfer Paths" keeps the
// folders whatever the host.
#pragma once

#include "shell/CSettingsModel.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app::ui {

// The facts that tell one host session from another.
struct TransferIdentity {
    uint16_t comPort = 0;
    std::string hostName, hostAddress;
    uint16_t port = 0;
    std::string login;
    bool operator==(const TransferIdentity &) const = default;
};

// What the dialog is built with and what it gives back.
struct SendDlgValues {
    int direction = 0, secondMode = 0;
    std::string pcFolder, hostFolder;
    std::string pcFiles, hostFiles;
    std::array<uint32_t, 3> passed{};
    std::string passedPath;
    // The Windows network's domain and server of the last network folder.
    std::string winDomain, winServer;
    bool operator==(const SendDlgValues &) const = default;
};

class SendDlgChoices {
public:
    // Over the settings' transfer values; save writes them where the next run reads them.
    SendDlgChoices(CSettingsModel::Ftx &ftx, std::function<void()> save) : m_ftx(ftx), m_save(std::move(save)) {}

    struct Built {
        SendDlgValues values;
        bool hostChanged = false;
    };
    // The values for a new dialog. Folders lose any pattern (from the first of "*#@?"); without
    // fixed paths, a session other than the saved one (or none) empties the host folder. With
    // no session saved yet the host folder stays (nothing says it is another host's) and the
    // session is to be saved with the next transfer.
    Built Build(const std::optional<TransferIdentity> &session, bool fixedPaths) const;
    // What a confirmed dialog leaves for the next one, saved at once.
    void Store(const SendDlgValues &dialog, const std::optional<TransferIdentity> &session, bool storeIdentity,
               bool keepDirection, bool fixedPaths);

    // What every closing dialog leaves, confirmed or not: the two capitals flags (passed[0]
    // and passed[1], 0 for names as the system gives them) and the network's names.
    void KeepClosing(const SendDlgValues &dialog);

    SendDlgValues remembered() const;

private:
    std::optional<TransferIdentity> savedIdentity() const;

    CSettingsModel::Ftx &m_ftx;
    std::function<void()> m_save;
};

// The transfer dialog the frame runs (the file-transfer subsystem's); each answer is the
// dialog's values when it transferred, none otherwise.
class TransferDialog {
public:
    virtual ~TransferDialog() = default;
    virtual std::optional<SendDlgValues> Run(const SendDlgValues &values, bool hostChanged) = 0;
    virtual std::optional<SendDlgValues> SendDroppedFiles(const SendDlgValues &values,
                                                          const std::vector<std::string> &files) = 0;
};

} // namespace app::ui

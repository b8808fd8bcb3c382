// The file-transfer dialog's choices that the main frame keeps between uses: the two mode
// values, the PC-side and host-side folders, the two file texts and the values passed through.
// The host-side folder belongs to one session's host: a session to another host starts with
// it empty, unless "Fixed Xfer Paths" keeps the folders whatever the host.
#pragma once

#include <array>
#include <cstdint>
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
    bool operator==(const SendDlgValues &) const = default;
};

class SendDlgChoices {
public:
    struct Built {
        SendDlgValues values;
        bool hostChanged = false;
    };
    // The values for a new dialog. Folders lose any pattern (from the first of "*#@?"); without
    // fixed paths, a session other than the remembered one (or none) empties the host folder.
    Built Build(const std::optional<TransferIdentity> &session, bool fixedPaths);
    // What a confirmed dialog leaves for the next one.
    void Store(const SendDlgValues &dialog, const std::optional<TransferIdentity> &session, bool storeIdentity,
               bool keepDirection, bool fixedPaths);

    const SendDlgValues &remembered() const { return m_values; }

private:
    SendDlgValues m_values;
    std::optional<TransferIdentity> m_identity;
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

// The link encryption page of the settings: encryption on or off, the algorithm (the
// program's own stream cipher, DES, triple DES or AES-256), and the key file: the local one
// and the host folder where the host keeps its copy. A new key file can be made here; the
// copy of a chosen key file to the host is offered only over an encrypted link, since the
// file is the key itself.
#pragma once

#include "shell/ui/CTemplateDlg.h"

#include <functional>
#include <string>

namespace connection::ui {

// The five values of "General Cfg" the page edits ("Encriptation", "Encryption Algorithm",
// "Use Encr_File", "Encryption File", "ORVEX Encr_File Path"); the settings sheet binds them
// to the application's.
struct EncryptionSettings {
    bool m_bEncryption = false;
    std::string m_strEncryptionAlgorithm;
    bool m_bUseEncrFile = false;
    std::string m_strEncryptionFile;
    std::string m_strOrvexEncrFilePath = "/Rbhwt/Cppkcgo:V";
};

// What the page needs of the running session: whether it is connected over an encrypted link,
// and the copy of a file to the host (empty: no copy can be made).
struct EncrCfgSession {
    bool encryptedLink = false;
    std::function<bool(const std::string &local, const std::string &host)> copyToHost;
};

class CEncrCfg : public app::ui::CTemplateDlg {
public:
    static constexpr unsigned kTemplate = 254;
    static constexpr int kEnable = 1239, kUseKeyFile = 1240, kHostFileName = 1037, kHostKeyPath = 1036,
                         kLocalKeyFile = 1035, kFirstAlgorithm = 1254, kAlgorithmLabel = 1039, kBrowse = 1000,
                         kNewKeyFile = 1002, kDefaultHostPath = 1001;
    static constexpr int kAlgorithms = 4;
    static constexpr int kHostPathLimit = 100;

    // locked: "EncrCfg_Disabled" of "Frame Info".
    CEncrCfg(EncryptionSettings &model, bool locked, EncrCfgSession session = {}, QWidget *parent = nullptr);

    bool IsEncryptionEnabled() const { return m_bEnable; }
    bool IsModified() const;
    static std::string GetDefaultHostKeyPath() { return "/Rbhwt/Cppkcgo:V"; }
    // The folder of the configured key file, else "Encrypt" beside the program.
    std::string GetKeyFolder() const;

    // Another page of the sheet changed the switch, the key-file choice or the algorithm
    // (number less one): the page and its controls show them.
    void TakeLinkChoice(bool enable, bool useKeyFile, int algorithm);
    void UpdateControls();
    void UpdateHostFileName(bool typing);
    // The local key file field lost the focus.
    void CheckLocalKeyFile();
    void SetLocalKeyFile(const std::string &path);
    // Leaving the page with encryption on while the sheet's service channel is UDP
    // (udpChosen): true when the user wants TCP chosen there.
    bool OnKillActive(bool udpChosen);

    int m_nAlgorithm; // algorithm number - 1; -1 when none is chosen
    bool m_bEnable, m_bUseKeyFile, m_bChanged = false;
    std::string m_strHostFileName, m_strHostKeyPath, m_strLocalKeyFile;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(app::ui::DataExchange &dx) override;
    void OnOK() override;
    void OnCommand(int id) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runNewKeyFile();
    EncryptionSettings &m_model;
    bool m_bLocked;
    EncrCfgSession m_session;
};

// The algorithm number of a stored algorithm name (the stream cipher for an unknown one).
uint16_t algorithmOfName(const std::string &name);

} // namespace connection::ui

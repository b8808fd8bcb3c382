// A diagnostics dialog that types to the host as if pasted: a text of the user's (with a
// carriage return when asked), or every character 0 to 255 behind a cancellable progress box.
#pragma once

#include "shell/ui/CTemplateDlg.h"

#include <cstdint>
#include <memory>
#include <string>

class CMsgDlg;

namespace terminal {
class ScanCodeKeyboard;
}

namespace app::ui {

class CPasteTestDlg : public CTemplateDlg {
public:
    static constexpr unsigned kTemplate = 260;
    static constexpr int kText = 1217, kAddReturn = 1258, kTypeText = 5058, kCharTable = 5059;

    // keys: the terminal view's keyboard (none: the buttons type nothing); charPacing: the
    // milliseconds between typed characters, as the table's heading reports them.
    CPasteTestDlg(terminal::ScanCodeKeyboard *keys, uint16_t charPacing, QWidget *parent = nullptr);
    ~CPasteTestDlg() override;

    std::string m_strText;
    int m_bAddReturn = 1;

    // The progress box of the character table while it runs.
    CMsgDlg *progress() const { return m_progress.get(); }

protected:
    void DoDataExchange(DataExchange &dx) override;
    void OnCommand(int id) override;

private:
    void TypeText();
    void TypeCharTable();

    terminal::ScanCodeKeyboard *m_keys;
    uint16_t m_charPacing;
    std::unique_ptr<CMsgDlg> m_progress;
    int m_cancel = 0;
};

} // namespace app::ui

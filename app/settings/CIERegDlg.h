// The dialog of the registry export and import commands: the file and which parts of the
// settings to copy (all, the settings and the menu, the menu only). For an import only the
// parts the file holds can be chosen, and a foreign file none.
#pragma once

#include "shell/ui/CGeneralDlg.h"

#include <cstdint>
#include <string>

namespace app::ui {

class CIERegDlg : public CGeneralDlg {
public:
    enum Direction { kExport = 0, kImport = 1 };

    CIERegDlg(std::string fileName, Direction direction, QWidget *parent);

    const std::string &GetFileName() const { return m_fileName; }
    // The chosen parts after OK (15, 3 or 2).
    uint16_t flags() const { return m_flags; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCommand(int id) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The file dialog; false when the user left it without a name.
    bool browse();
    void updateState();

    std::string m_fileName;
    Direction m_direction;
    uint16_t m_flags = 0;
};

} // namespace app::ui

// The trace dialog of the diagnostics menu: the eight switches of the trace object and the
// buttons that start or stop a session script.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;

namespace app {
class CDebug;
}

namespace app::ui {

class CTraceDlg : public QDialog {
public:
    // The check boxes in their order: in, class, out, trace file, emulation demo, UDP, packet
    // exchange, remote-GUI demo.
    static constexpr std::array<int, 8> kSwitchIds = {1122, 1123, 1124, 1125, 1126, 1127, 1128, 1129};

    CTraceDlg(CDebug &debug, bool traceFileOption, QWidget *parent = nullptr);
    QCheckBox *switchBox(int id) const;
    void accept() override;

private:
    CDebug &m_debug;
    std::array<QCheckBox *, 8> m_boxes{};
};

} // namespace app::ui

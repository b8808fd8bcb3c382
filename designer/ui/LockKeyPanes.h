// The status bar's CAP, NUM and SCRL panes: each reads dark while its lock key is on and grey
// while it is off, or where the display does not tell.
#pragma once

#include <QWidget>
#include <cstdint>

class QLabel;

namespace designer::ui {

class LockKeyPanes : public QWidget {
public:
    explicit LockKeyPanes(QWidget *parent);

    // Reads the keyboard's locks again.
    void Refresh();
    // The pane of a lock bit (platform::keyboard::kCapsLock ...).
    QLabel *pane(uint8_t lock) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Pane {
        QLabel *label;
        uint8_t lock;
    };
    Pane m_panes[3];
};

} // namespace designer::ui

// The host's spin button with its number edit: value, range, step and number base (10 or 16)
// set by the host; the edit's keys, changes and focus are the spin button's events.
#pragma once

#include <QSpinBox>

#include "remotegui/PropertyNames.h"
#include "remotegui/ui/HostControl.h"

namespace terminal {
class CWMObj;
}

namespace remotegui::ui {

class CWMSpinButton final : public QSpinBox, public HostControl {
public:
    explicit CWMSpinButton(QWidget *parent);
    void SetOwnerObj(terminal::CWMObj *owner);

    QWidget *widget() override { return this; }
    terminal::WindowKind controlKind() const override { return terminal::WindowKind::SpinButton; }
    QString controlText() const override { return text(); }
    std::optional<int32_t> setSpinProperty(int property, int32_t value) override;
    std::optional<int32_t> spinProperty(int property) const override;
    // cwSpinButton: range, base, step and value; 1.
    std::optional<int> initSpin(const SpinRecord &record) override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A right press on the number or the arrows goes to the host's context menu; true when
    // it showed one, and the edit's own menu that the press would open then stays shut.
    bool routeRightButton(const QMouseEvent &event, QPoint at);
    terminal::CWMObj *m_owner = nullptr;
    bool m_hostMenuShown = false;
};

} // namespace remotegui::ui

// A host text window of a form or of the view (type 0): a child terminal of the session, as
// many columns wide as the terminal view and as many rows high as the host asked for, in a
// sizing frame. The window commands reach its cells through the object's terminal window;
// keys typed in it go to the host as the view's keyboard sends them.
#pragma once

#include <QFrame>
#include <QPointer>

#include <optional>

#include "remotegui/ui/HostControl.h"
#include "terminal/LogFont.h"

namespace terminal::ui {
class COrvexwsView;
class CSonWnd;
} // namespace terminal::ui

namespace remotegui::ui {

class TextWindowControl final : public QFrame, public HostControl {
public:
    // Its cells are the view's size; it draws them in the font given, none: the view's.
    TextWindowControl(terminal::ui::COrvexwsView &view, uint16_t rows, uint32_t windowNumber,
                      const std::optional<terminal::LogFont> &font, QWidget *parent);

    QWidget *widget() override { return this; }
    QWidget *focusTarget() override;
    terminal::WindowKind controlKind() const override { return terminal::WindowKind::TerminalWindow; }
    terminal::CWSWnd *terminalWindow() override;
    // The host's frame codes: 0 none, 1 a border, 2 a sizing border.
    void setFrameCode(int code) override;
    bool setScrollState(uint16_t hPos, uint16_t vPos, uint16_t hTotal, uint16_t vTotal) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<terminal::ui::CSonWnd> m_son;
};

} // namespace remotegui::ui

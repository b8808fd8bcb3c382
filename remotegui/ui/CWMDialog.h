// The host's form as a modeless dialog. The host decides when it closes: Esc and the close
// box raise Terminate and the form stays. Menu commands and the default accelerators (F1,
// Shift+F1, Alt+F4) come back as Context events, and a host that takes none is warned; a
// status bar appears with the first status text, and a menu bar grows the dialog instead of
// covering its controls.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <vector>

#include "remotegui/ui/FormBanner.h"
#include "remotegui/ui/HostControl.h"

class QMenuBar;
class QShortcut;
class QStatusBar;

namespace terminal {
class CWMObj;
}

namespace remotegui::ui {

class CWMDialog : public QDialog, public HostControl {
public:
    // The default accelerators' commands: help, context help, exit.
    static constexpr uint16_t kHelpCommand = 57670, kContextHelpCommand = 57669, kExitCommand = 57665;

    explicit CWMDialog(QWidget *parent = nullptr);
    ~CWMDialog() override;

    // Binds the form's object and offers its Terminate, MciEnd, KeyPress and Resize events.
    void SetOwnerObj(terminal::CWMObj *owner);
    terminal::CWMObj *owner() const { return m_owner; }

    // A menu command by id (fromAccelerator: it came by a key); always taken.
    void MenuCommand(uint16_t id, bool fromAccelerator);
    // A menu command that no object took: the named warning of TraceEvent and the command's
    // trace line.
    void CommandNotHandled(uint16_t id, bool fromAccelerator, bool contextMenuCommand, const terminal::CWMObj &object);
    // The named warning that the host program has no handler for the Context event of the
    // object; the user can silence it for good.
    void TraceEvent(bool contextMenuCommand, const terminal::CWMObj &object);
    // The menu bar on top: the client keeps its height and the controls stay below the bar; the
    // window grows downwards by the bar. None removes the bar.
    void AttachMenuBar(QMenuBar *bar);
    void ShowStatusBar(bool on);
    // The focused control's status text on the bar again (a menu closed); nothing without a bar.
    void ShowIdleStatus();
    QStatusBar *statusBar() const { return m_statusBar; }

    // HostControl.
    QWidget *widget() override { return this; }
    terminal::WindowKind controlKind() const override { return terminal::WindowKind::Dialog; }
    void showStatusText(const QString &text) override;
    std::optional<int> defaultButton() const override;
    void setDefaultButton(int wnr) override { m_defaultButton = wnr; }
    void setHostFont(const QFont &font) override
    {
        m_formFont = font;
        setFont(font);
    }
    std::optional<QFont> formFont() const override { return m_formFont; }
    // The side banner, made by the program's maker; none without one.
    void SetBannerMaker(BannerMaker maker) { m_bannerMaker = std::move(maker); }
    bool attachBanner(uint32_t placement) override;
    std::optional<uint32_t> bannerPlacement() const override;
    bool setBannerColour(int which, const QColor &colour) override;
    std::optional<QColor> bannerColour(int which) const override;
    bool setBannerText(bool title, const QString &text) override;
    bool setBannerIcon(const QPixmap &icon) override;
    // Kind 0: the background picture (tiled); kind 1: an icon file as the window's icon; kind 3:
    // an icon file as the side banner's icon; kind 2 changes nothing.
    std::optional<int> loadPicture(const std::filesystem::path &file, int kind) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // Tab reaches the controls' own keyboard, which follows the host's tab order.
    bool focusNextPrevChild(bool) override { return false; }

private:
    void Terminate();
    void GrowBy(int pixels);
    // A menu of the bar opens: a host that takes none of its commands hears of it.
    void MenuOpening();

    terminal::CWMObj *m_owner = nullptr;
    QPointer<QMenuBar> m_menuBar;
    // The default accelerators; a key the host's menu takes is the host's.
    std::vector<QShortcut *> m_defaultKeys;
    QStatusBar *m_statusBar = nullptr;
    QPointer<QWidget> m_previousFocus;
    int m_defaultButton = -1;
    BannerMaker m_bannerMaker;
    std::optional<QFont> m_formFont;
    std::unique_ptr<FormBanner> m_banner;
    uint32_t m_bannerPlacement = 0;
    // A user's resize ends when the sizes stop changing.
    QTimer m_resizeEnd;
};

} // namespace remotegui::ui

// The main frame's form designer: the one designer window, opened by the Form Designer
// command, and its questions before the connection ends or the program closes. The window
// keeps its settings in the program's settings store.
#pragma once

#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>

namespace designer::ui {
class CFrameDlg;
class DesignerHost;
} // namespace designer::ui

namespace app {
class CSettingsStore;
}

namespace app::ui {

class FrameDesigner {
public:
    // host: the commands, transfers and live forms of the session; it outlives the window.
    FrameDesigner(CSettingsStore &settings, designer::ui::DesignerHost &host);
    ~FrameDesigner();

    // Opens the window over the given rectangle unless the settings keep a place for it;
    // closed runs from the event loop once the window is gone, while the owner lives.
    void Open(const QRect &fallback, QObject *owner, std::function<void()> closed);
    bool IsOpen() const;
    // The connection, the host's account or the remote GUI changed: the window's commands
    // are enabled as the session now allows.
    void SessionChanged();
    designer::ui::CFrameDlg *window() const;
    // Asks about a changed resource file (with symbols, about the symbols first); unless the
    // user cancels, the window closes. True when it is closed or was not open.
    bool CloseAsking(bool symbolsToo);

private:
    class Shell;
    std::unique_ptr<Shell> m_shell;
    QPointer<designer::ui::CFrameDlg> m_window;
};

} // namespace app::ui

// The remote GUI's widgets on Qt: makes the window of each host class (the creators), places
// forms on the desktop relative to the terminal view, and gives the dialog font that fits the
// host's 8 by 16 cells. The kinds of later parts add their creators to the table here.
#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "remotegui/HostWindows.h"
#include "remotegui/ui/CWMListCtrl.h"
#include "remotegui/ui/DebugView.h"
#include "remotegui/ui/FormBanner.h"

namespace terminal::ui {
class COrvexwsView;
}

namespace remotegui::ui {

class QtHostWindows : public HostWindows {
public:
    // view: the terminal view (window 0) and the widget forms are placed by; may be none.
    QtHostWindows(terminal::CWMObj *viewObject, QWidget *viewWidget, QWidget *mainWindow);

    terminal::CWMObj *TerminalView() override { return m_viewObject; }
    std::pair<int, int> ViewCell() const override;
    std::optional<terminal::LogFont> FitCellFont(const terminal::LogFont &font, int cellWidth,
                                                 int cellHeight) const override;
    std::pair<int, int> WorkArea() const override;
    bool HasCreator(int32_t type) const override;
    std::unique_ptr<HostWindow> Create(const CreateRequest &request) override;
    std::optional<int32_t> ShowMessageBox(const MessageBoxRequest &request) override;
    std::unique_ptr<HostWindow> CreateMessageBox(const MessageBoxRequest &request, terminal::CWMObj &owner,
                                                 std::function<void(int)> pressed) override;
    void Post(std::function<void()> task) override;
    bool OpenDebugBox(terminal::CWMObj &obj, const std::string &caption, const std::string &text) override;
    void CloseDebugBox(terminal::CWMObj &obj) override;
    std::string MainWindowTitle() const override;
    int OpenEditor(std::string_view program, std::string_view title) override;

    // Where the lists keep their column options and ask the user; by default they show the
    // columns they find and never ask.
    void SetColumnChoice(ListColumnChoice *choice) { m_columnChoice = choice; }
    // The forms' side banners; without a maker a form has none.
    void SetBannerMaker(BannerMaker maker) { m_bannerMaker = std::move(maker); }

    // The controls' font: 16 pixels of cell at weight 300.
    static QFont DialogFont();
    // The fixed-pitch font of multi-line text boxes, fitted to the cell.
    static QFont FixedFont();

private:
    // The view as the session's terminal, when it is one (text windows are made on it).
    terminal::ui::COrvexwsView *terminalView() const;

    terminal::CWMObj *m_viewObject;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_mainWindow;
    ListColumnChoice *m_columnChoice = nullptr;
    BannerMaker m_bannerMaker;
    std::unique_ptr<DebugBoxes> m_debugBoxes;
};

// Whether the active window is a host form (a form dialog or a form frame): the host may read
// the clipboard then.
bool IsHostFormActive();

} // namespace remotegui::ui

// The frame's bars: the menu bar from the menu resource, the tool bar's buttons, the status
// bar's panes and their clock, and the menus whose items follow the session.
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameBackground.h"

#include "app/frame/FrameResources.h"
#include "app/frame/FrameStrings.h"
#include "app/frame/StatusTexts.h"
#include "shell/COrvexwsAppCore.h"
#include "platform/messagequeue.h"
#include "platform/resources.h"
#include "terminal/CWSWnd.h"
#include "terminal/ui/COrvexwsView.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <chrono>
#include <ctime>

namespace app::ui {

namespace {

namespace res = platform::resources;

// The extra width of the state pane from the first restore on.
constexpr int kStatePaneExtra = 100;

std::tm localNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm out{};
    localtime_r(&now, &out);
    return out;
}

// The menu text without the mnemonic mark and the shortcut, for tool buttons.
QString buttonText(std::string_view menuText)
{
    QString text = QString::fromUtf8(menuText.data(), qsizetype(menuText.size()));
    text = text.section('\t', 0, 0).remove('&');
    return text.endsWith("...") ? text.chopped(3) : text;
}

} // namespace

void CMainFrame::addMenuLines(std::span<const MenuLine> lines)
{
    QMenu *open[4] = {};
    for (const MenuLine &line : lines) {
        const QString text = QString::fromUtf8(line.text.data(), qsizetype(line.text.size()));
        if (line.depth == 0) {
            open[0] = menuBar()->addMenu(text);
            connect(open[0], &QMenu::aboutToHide, this,
                    [this] { QTimer::singleShot(0, this, [this] { KeysBackAfterMenu(); }); });
            continue;
        }
        QMenu *parent = open[line.depth - 1];
        if (line.id == -1) {
            open[line.depth] = parent->addMenu(text);
        } else if (line.id == 0 && line.text.empty()) {
            parent->addSeparator();
        } else {
            QAction *item = parent->addAction(text);
            item->setData(line.id);
            // What's This? on a command (its tool button too) names where the menus keep it.
            QStringList path;
            for (int depth = 0; depth < line.depth; ++depth)
                path << open[depth]->title().remove('&');
            path << text.section('\t', 0, 0).remove('&');
            item->setWhatsThis(path.join(" > "));
            // Held by the frame too, so that its key works while the menu bar is hidden.
            addAction(item);
            m_actions.try_emplace(line.id, item);
            const int command = line.id;
            connect(item, &QAction::triggered, this,
                    [this, command] { platform::sendMessage(id(), wm::WM_COMMAND, platform::WParam(command)); });
        }
    }
}

// A menu closed by Esc leaves the menu bar holding the keyboard with its title lit, waiting for
// a second Esc: the keys typed meanwhile would be lost to the host. The terminal takes them at
// once, unless another menu of the bar opened (the arrow keys) or a dialog the item started.
void CMainFrame::KeysBackAfterMenu()
{
    if (!m_terminalView || !menuBar()->hasFocus() || QApplication::activePopupWidget() ||
        QApplication::activeModalWidget())
        return;
    m_terminalView->setFocus(Qt::PopupFocusReason);
}

unsigned CMainFrame::GetMenuId() const
{
    return IsDiagnosticMode(m_app.m_commandLine.m_bDebug, m_app.m_model.m_wDebug) ? kDiagnosticMenu : kMainMenu;
}

void CMainFrame::createMenuBar()
{
    addMenuLines(kMenu10000);
    // A menu shows its items as things stand now (other instances' sessions count too).
    for (QAction *top : menuBar()->actions())
        if (QMenu *menu = top->menu())
            connect(menu, &QMenu::aboutToShow, this, [this] { updateCommandStates(); });
    m_windowMenu = menuBar()->actions().value(kWindowMenuPosition)->menu();
    connect(m_windowMenu, &QMenu::aboutToShow, this, [this] { BuildWindowList(*m_windowMenu); });
    for (int checkable : {cmd::kSaveAsk, cmd::kSave, cmd::kNoSave, cmd::kToolBar, cmd::kStatusBar, cmd::kMenuBar,
                          cmd::kFullScreen})
        action(checkable)->setCheckable(true);
    for (int edit : {cmd::kCopy, cmd::kPaste, cmd::kMarkText, cmd::kSelectAll})
        keepKeysWhileGreyed(action(edit));
}

void CMainFrame::createToolBar()
{
    m_toolBar = addToolBar("Tool Bar");
    m_toolBar->setObjectName("ToolBar");
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    setToolBarButtons(kToolBarIdleButtons.data(), kToolBarIdleButtons.size());
    action(cmd::kToolBar)->setChecked(true);
}

// The buttons the bar already shows stay where the new row keeps them: a button made anew
// is a widget to build, lay out and show, and each one shown under the pointer costs a round
// trip to the display.
void CMainFrame::setToolBarButtons(const int *ids, size_t count)
{
    std::vector<QAction *> wanted; // nullptr: a separator
    for (size_t i = 0; i < count; ++i) {
        if (ids[i] == 0) {
            wanted.push_back(nullptr);
            continue;
        }
        QAction *item = action(ids[i]);
        if (!item)
            continue;
        for (const MenuLine &line : kMenu10000)
            if (line.id == ids[i])
                item->setIconText(buttonText(line.text));
        wanted.push_back(item);
    }
    const QList<QAction *> shown = m_toolBar->actions();
    const auto fits = [](QAction *present, QAction *want) { return want ? present == want : present->isSeparator(); };
    // A separator is the bar's own action, made for its place.
    const auto drop = [this, &shown](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            if (shown[i]->isSeparator())
                delete shown[i];
            else
                m_toolBar->removeAction(shown[i]);
        }
    };
    qsizetype next = 0; // the first shown one not yet kept or dropped
    for (QAction *want : wanted) {
        qsizetype match = next;
        while (match < shown.size() && !fits(shown[match], want))
            ++match;
        if (match < shown.size()) {
            drop(next, match);
            next = match + 1;
            continue;
        }
        QAction *before = next < shown.size() ? shown[next] : nullptr;
        if (want)
            m_toolBar->insertAction(before, want);
        else
            m_toolBar->insertSeparator(before);
    }
    drop(next, shown.size());
}

void CMainFrame::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName("StatusBar");
    for (const PaneDef &def : kStatusPanes) {
        auto *label = new QLabel(this);
        label->setObjectName(QString("pane%1").arg(def.id));
        const std::string initial = def.fixedText.empty() ? std::string(res::text(unsigned(def.id))) : std::string(def.fixedText);
        if (def.id == pane::kMessage) {
            bar->addWidget(label, 1);
        } else {
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            const int width = label->fontMetrics().horizontalAdvance(QString::fromStdString(initial)) + 8;
            label->setMinimumWidth(width);
            m_paneWidths[def.id] = def.id == pane::kState ? width + kStatePaneExtra : width;
            bar->addPermanentWidget(label);
        }
        m_panes[def.id] = label;
    }
    setPane(pane::kMessage, std::string(res::text(kIdleMessage)));
    setPane(pane::kState, std::string(res::text(ids::kNotConnected)));
    setPane(pane::kCursor, CursorPaneText(0, 0));
    for (const PaneDef &def : kStatusPanes)
        if (!def.fixedText.empty())
            setPane(def.id, std::string(def.fixedText));
    refreshClock();
    action(cmd::kStatusBar)->setChecked(true);
    // The panes' widths do not hold the window wide: a narrow one leaves panes out instead.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
}

void CMainFrame::setPane(int paneId, const std::string &text)
{
    if (auto it = m_panes.find(paneId); it != m_panes.end())
        it->second->setText(QString::fromStdString(text));
}

void CMainFrame::refreshClock()
{
    const std::tm now = localNow();
    setPane(pane::kDate, FormatIntlDate(now, false));
    setPane(pane::kTime, FormatIntlTime(now));
    // The clock turns with the minute; the 30-second timer alone would show it up to half a
    // minute late, and more while the loop is busy.
    m_clockTurn.start(int(UntilNextMinute(std::chrono::system_clock::now()).count()));
}

void CMainFrame::UpdatePanes()
{
    unsigned column = 0, row = 0;
    if (const auto *cells = dynamic_cast<const terminal::CWSWnd *>(m_view)) {
        const terminal::CWSWnd::Pos at = cells->GetCursorPos();
        column = at.col;
        row = at.row;
    }
    setPane(pane::kCursor, CursorPaneText(column, row));
    // A selection made or dropped since the last pass changes what Copy and Paste can do.
    UpdateEditItems();
    if (m_background)
        m_background->FollowCursor();
}

QAction *CMainFrame::action(int id) const
{
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// --- menus ------------------------------------------------------------------------------------

// The diagnostics menu comes and goes with the diagnostic mode at each reload, as the menu of
// the mode loaded afresh would; it is made when first needed. Out of the bar, not only hidden:
// a hidden menu keeps its Alt key, which would take the keyboard to a bar with nothing to open.
void CMainFrame::showMenuOfMode()
{
    const bool diagnostic = GetMenuId() == kDiagnosticMenu;
    if (!m_diagnosticsMenu) {
        if (!diagnostic)
            return;
        addMenuLines(kDiagnosticsMenu);
        m_diagnosticsMenu = menuBar()->actions().back();
        connect(m_diagnosticsMenu->menu(), &QMenu::aboutToShow, this, [this] { updateCommandStates(); });
        action(diag::kTraceSwitches)->setCheckable(true);
    }
    const bool inBar = menuBar()->actions().contains(m_diagnosticsMenu);
    if (diagnostic && !inBar)
        menuBar()->addAction(m_diagnosticsMenu);
    else if (!diagnostic && inBar)
        menuBar()->removeAction(m_diagnosticsMenu);
}

void CMainFrame::ReloadMenu()
{
    showMenuOfMode();
    const CSettingsStore::MenuSwitches switches = m_app.m_settings.ReadMenuSwitches();
    m_allowed.Collect(
        *menuBar(), [&switches](std::string_view name) { return switches.IsOn(name); }, kWindowMenuPosition);
    // The session's items are set after the records, as each item's state weighs whether it
    // is allowed as well as what the session allows: set before, they would be set again.
    UpdateSessionMenu();
}

void CMainFrame::UpdateSessionMenu()
{
    UpdateDragAccept();
    // The enabling of the session items is part of the command states.
    updateCommandStates();
}


} // namespace app::ui

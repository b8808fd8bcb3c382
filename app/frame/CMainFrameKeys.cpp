// The main frame's keys and the Edit menu's selection commands: every key a menu item shows
// after its tab is that item's shortcut, the terminal keys of this desktop copy, paste and step
// the font unless the profile passes them to the host, Alt+n brings instance n to the front,
// the profile's accelerator opens the menu, and copy, select all, mark, cancel and find go to
// the terminal view.
#include "app/frame/CMainFrame.h"

#include "app/frame/FrameResources.h"
#include "app/base/FrameSession.h"

#include "platform/messagequeue.h"
#include "session/profile/CProfile.h"
#include "terminal/ui/COrvexwsView.h"

#include <QAction>
#include <QMenuBar>
#include <QShortcut>

namespace app::ui {

namespace {

// The key text after the menu text's tab, as Qt reads it ("Ctrl+Ins", "Shift+F1").
QKeySequence menuKey(std::string_view menuText)
{
    const size_t tab = menuText.find('\t');
    if (tab == std::string_view::npos)
        return {};
    const std::string_view key = menuText.substr(tab + 1);
    return QKeySequence(QString::fromUtf8(key.data(), qsizetype(key.size())), QKeySequence::PortableText);
}

} // namespace

void CMainFrame::applyCommandKeys()
{
    const session::profile::CProfile *profile = m_session ? m_session->Profile() : nullptr;
    const bool terminalKeysToHost = profile && profile->m_bTerminalKeysToHost;
    std::map<int, QList<QKeySequence>> keys;
    for (std::span<const MenuLine> menu : {std::span<const MenuLine>(kMenu10000), std::span<const MenuLine>(kDiagnosticsMenu)})
        for (const MenuLine &line : menu)
            if (const QKeySequence key = menuKey(line.text); !key.isEmpty() && line.id > 0)
                keys[line.id].append(key);
    if (!terminalKeysToHost)
        for (const CommandKey &extra : kTerminalKeys)
            keys[extra.id].append(QKeySequence(QString::fromUtf8(extra.key.data(), qsizetype(extra.key.size())),
                                               QKeySequence::PortableText));
    for (const auto &[id, item] : m_actions) {
        auto it = keys.find(id);
        item->setShortcuts(it == keys.end() ? QList<QKeySequence>() : it->second);
        // The keys work while the menu bar is hidden too.
        item->setShortcutContext(Qt::WindowShortcut);
    }
}

void CMainFrame::keepKeysWhileGreyed(QAction *item)
{
    // A greyed item's keys stay the program's and do nothing: Ctrl+Shift+C with nothing
    // selected would otherwise reach the host as Ctrl+C.
    auto *catcher = new QAction(this);
    addAction(catcher);
    const auto follow = [item, catcher] {
        catcher->setShortcuts(item->isEnabled() ? QList<QKeySequence>() : item->shortcuts());
        catcher->setShortcutContext(Qt::WindowShortcut);
    };
    connect(item, &QAction::changed, catcher, follow);
    follow();
}

void CMainFrame::createWindowKeys()
{
    // The window list names instance n (1-9) "Alt+n" and instances 10-19 "Alt+Shift+<last digit>".
    for (int n = 1; n <= cmd::kWindowLast - cmd::kWindowFirst; ++n) {
        const QString key = n < 10 ? QString("Alt+%1").arg(n) : QString("Alt+Shift+%1").arg(n % 10);
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        const int command = cmd::kWindowFirst + n - 1;
        connect(shortcut, &QShortcut::activated, this,
                [this, command] { platform::sendMessage(id(), wm::WM_COMMAND, platform::WParam(command)); });
    }
}

void CMainFrame::OpenMenuByKey()
{
    QMenuBar *bar = menuBar();
    if (bar && bar->isVisible() && !bar->actions().isEmpty()) {
        bar->setActiveAction(bar->actions().first());
        return;
    }
    // Without the menu bar the whole menu opens where it would stand.
    TrackContextMenu(mapToGlobal(QPoint(0, 0)));
}

bool CMainFrame::OnEditCommand(int id)
{
    switch (id) {
    case cmd::kPaste:
        OnEditPasteCmd();
        return true;
    case cmd::kEditClear:
        SetPasting(false);
        if (m_terminalView)
            m_terminalView->CancelSelection(true);
        return true;
    case cmd::kCopy:
        if (m_terminalView)
            m_terminalView->CopySelection();
        return true;
    case cmd::kSelectAll:
        if (m_terminalView)
            m_terminalView->SelectAll();
        return true;
    case cmd::kFind:
        if (m_terminalView)
            m_terminalView->AskFind();
        return true;
    case cmd::kMarkText:
        if (m_terminalView) {
            m_terminalView->StartSelection();
            m_terminalView->setFocus();
        }
        return true;
    default:
        return false;
    }
}

} // namespace app::ui

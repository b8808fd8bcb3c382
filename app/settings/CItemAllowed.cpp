// Allowed menu items; see CItemAllowed.h.
#include "app/settings/CItemAllowed.h"

#include "shell/CSettingsStore.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace app::ui {

namespace {

// Greys the menu items that the settings switch off and keeps one record per item for later
// queries. Collect asks isOn about each path of menu texts, and walk carries a disabled submenu's
// state down to the items below it. IsItemAllowed and Save then work from the records alone, so
// Collect has to run first.
int actionId(const QAction &action)
{
    if (action.menu())
        return -1;
    bool ok = false;
    // Data that is no number gives 0, an id that many items may share, so IsItemAllowed tells
    // those apart by name.
    const int id = action.data().toInt(&ok);
    return ok ? id : 0;
}

} // namespace

void AllowedItems::Collect(QMenuBar &bar, const IsOn &isOn, int windowMenu)
{
    m_records.clear();
    int position = 0;
    for (QAction *action : bar.actions()) {
        const std::string text = action->text().toStdString();
        if (text.empty())
            continue;
        const bool allowed = isOn(text);
        action->setEnabled(allowed);
        m_records.push_back({actionId(*action), allowed ? 1 : 0, text});
        if (action->menu() && position != windowMenu)
            walk(*action->menu(), text, !allowed, isOn);
        // Entries without text are not counted: windowMenu 2 is the third entry that has one.
        ++position;
    }
}

void AllowedItems::walk(QMenu &menu, const std::string &parent, bool parentDisabled, const IsOn &isOn)
{
    for (QAction *action : menu.actions()) {
        if (action->isSeparator() || action->text().isEmpty())
            continue;
        const std::string name = parent + "." + action->text().toStdString();
        // Below a disabled parent isOn is not asked, and the record gets 0.
        const bool allowed = !parentDisabled && isOn(name);
        // Both ways: an item allowed again (the preferences' menu page) comes back, as the items
        // of a menu loaded afresh would.
        action->setEnabled(allowed);
        m_records.push_back({actionId(*action), allowed ? 1 : 0, name});
        if (action->menu())
            walk(*action->menu(), name, !allowed, isOn);
    }
}

void AllowedItems::Save(const SetOn &setOn) const
{
    for (const CItemAllowed &record : m_records)
        setOn(record.name, IsItemAllowed(record.id, record.name) != 0);
}

int AllowedItems::IsItemAllowed(int id, std::string_view name) const
{
    for (const CItemAllowed &record : m_records) {
        if (record.id != id)
            continue;
        if (id != 0 && id != -1)
            return record.allowed;
        if (!record.name.empty() && equalsNoCase(record.name, name))
            return record.allowed;
    }
    return 1;
}

} // namespace app::ui

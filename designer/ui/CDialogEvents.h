// The events dialog: for the form and each of its controls, the events its kind offers and the
// handlers attached to them. Add and remove change the items' event slots at once; Cancel puts
// back every slot as it was when the dialog opened, OK keeps them with their change marks for
// the caller to read.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "designer/ControlRec.h"

class QListWidget;
class QPushButton;

namespace designer::ui {

class DesignerShell;

class CDialogEvents : public QDialog {
public:
    CDialogEvents(QWidget *parent, DesignerShell &shell, DesignForm &form);

    // The name of a new handler, none on Cancel: the add-handler dialog, unless replaced.
    std::function<std::optional<std::string>(const std::string &proposed, const std::string &eventName,
                                             const std::string &itemText)>
        askHandlerName;

    // The lists' selections as a user makes them, and the buttons.
    void SelectItem(int row);
    void SelectEvent(int row);
    void SelectHandler(int row);
    void Add();
    void Remove();

    void reject() override;

private:
    struct HandlerEntry {
        int listed; // its item in m_listed
        int slot;
    };
    ControlRec *SelectedItem() const;
    // The selected event's code, 0 when none is selected.
    uint32_t SelectedEvent() const;
    void FillEvents(const ControlRec &item);
    void AddHandlerEntry(int listed, int slot);

    DesignerShell &m_shell;
    std::vector<ControlRec *> m_listed; // the form first, then its controls but menus and image lists
    std::vector<HandlerEntry> m_handlerEntries;
    QListWidget *m_items, *m_events, *m_handlers;
    QPushButton *m_add, *m_remove;
    bool m_filling = false; // the lists are being filled: their signals change nothing
};

} // namespace designer::ui

// The events dialog.
#include "designer/ui/CDialogEvents.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "designer/DesignerStrings.h"
#include "designer/EventSlots.h"
#include "designer/HostNames.h"
#include "designer/ScriptTables.h"
#include "designer/ui/CDialogAddFunction.h"
#include "designer/ui/DesignerShell.h"

namespace designer::ui {

namespace {

constexpr int kCodeRole = Qt::UserRole;

std::string entryText(const ControlRec &item)
{
    return item.text.empty() ? item.name : item.name + "[" + item.text + "]";
}

// Sets the list's current row without the list's signals reaching the dialog.
struct Filling {
    bool &flag;
    bool was;
    explicit Filling(bool &f) : flag(f), was(f) { flag = true; }
    ~Filling() { flag = was; }
};

} // namespace

CDialogEvents::CDialogEvents(QWidget *parent, DesignerShell &shell, DesignForm &form)
    : QDialog(parent), m_shell(shell), m_items(new QListWidget(this)), m_events(new QListWidget(this)),
      m_handlers(new QListWidget(this)), m_add(new QPushButton(QStringLiteral("&Add..."), this)),
      m_remove(new QPushButton(QStringLiteral("&Remove"), this))
{
    setObjectName(QStringLiteral("Events"));
    setWindowTitle(QStringLiteral("Event Handlers"));
    askHandlerName = [this](const std::string &proposed, const std::string &eventName,
                            const std::string &itemText) -> std::optional<std::string> {
        CDialogAddFunction ask(this, proposed, eventName, itemText);
        if (ask.exec() != QDialog::Accepted)
            return std::nullopt;
        return ask.handlerName();
    };
    m_items->setObjectName(QStringLiteral("Items"));
    m_events->setObjectName(QStringLiteral("EventList"));
    m_handlers->setObjectName(QStringLiteral("Handlers"));
    m_add->setObjectName(QStringLiteral("ctl1003"));
    m_remove->setObjectName(QStringLiteral("ctl1004"));

    Filling filling(m_filling);
    m_listed.push_back(&form.form);
    for (ControlRec &c : form.controls)
        if (c.type != kCodeMenu && c.type != kCodeImageList)
            m_listed.push_back(&c);
    for (size_t i = 0; i < m_listed.size(); ++i) {
        ControlRec &item = *m_listed[i];
        m_items->addItem(QString::fromStdString(entryText(item)));
        for (size_t slot = 0; slot < kEventSlots; ++slot)
            if (item.events[slot].code)
                AddHandlerEntry(int(i), int(slot));
        BeginEventEdit(item);
    }
    const ControlRec *current = form.Current();
    int row = 0;
    for (size_t i = 0; i < m_listed.size(); ++i)
        if (m_listed[i] == current)
            row = int(i);
    m_items->setCurrentRow(row);
    FillEvents(*m_listed[size_t(row)]);
    m_handlers->setCurrentRow(-1);
    m_add->setEnabled(false);
    m_remove->setEnabled(false);

    connect(m_items, &QListWidget::currentRowChanged, this, [this](int r) {
        if (!m_filling)
            SelectItem(r);
    });
    connect(m_events, &QListWidget::currentRowChanged, this, [this](int r) {
        if (!m_filling)
            SelectEvent(r);
    });
    connect(m_handlers, &QListWidget::currentRowChanged, this, [this](int r) {
        if (!m_filling)
            SelectHandler(r);
    });
    connect(m_add, &QPushButton::clicked, this, [this] { Add(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { Remove(); });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("&Items:"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("&Events:"), this), 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("&Handlers:"), this), 0, 2);
    layout->addWidget(m_items, 1, 0);
    layout->addWidget(m_events, 1, 1);
    layout->addWidget(m_handlers, 1, 2);
    auto *handlerButtons = new QHBoxLayout;
    handlerButtons->addWidget(m_add);
    handlerButtons->addWidget(m_remove);
    layout->addLayout(handlerButtons, 2, 2);
    layout->addWidget(buttons, 3, 0, 1, 3);
}

ControlRec *CDialogEvents::SelectedItem() const
{
    const int row = m_items->currentRow();
    return row >= 0 && size_t(row) < m_listed.size() ? m_listed[size_t(row)] : nullptr;
}

uint32_t CDialogEvents::SelectedEvent() const
{
    const QListWidgetItem *e = m_events->currentItem();
    return e && e->isSelected() ? e->data(kCodeRole).toUInt() : 0;
}

void CDialogEvents::FillEvents(const ControlRec &item)
{
    Filling filling(m_filling);
    m_events->clear();
    for (uint32_t code : EventsOffered(item.type)) {
        auto *entry = new QListWidgetItem(QString::fromUtf8(eventName(code).data(), int(eventName(code).size())), m_events);
        entry->setData(kCodeRole, code);
    }
    m_events->setCurrentRow(-1);
}

void CDialogEvents::AddHandlerEntry(int listed, int slot)
{
    m_handlers->addItem(QString::fromStdString(m_listed[size_t(listed)]->events[size_t(slot)].handler));
    m_handlerEntries.push_back({listed, slot});
}

void CDialogEvents::SelectItem(int row)
{
    {
        Filling filling(m_filling);
        m_items->setCurrentRow(row);
        m_handlers->setCurrentRow(-1);
    }
    if (ControlRec *item = SelectedItem())
        FillEvents(*item);
    m_add->setEnabled(false);
    m_remove->setEnabled(false);
}

void CDialogEvents::SelectEvent(int row)
{
    Filling filling(m_filling);
    m_events->setCurrentRow(row);
    ControlRec *item = SelectedItem();
    const uint32_t code = SelectedEvent();
    const int slot = item && code ? FindHandlerSlot(*item, code) : -1;
    int handlerRow = -1;
    for (size_t i = 0; i < m_handlerEntries.size(); ++i)
        if (slot >= 0 && m_listed[size_t(m_handlerEntries[i].listed)] == item && m_handlerEntries[i].slot == slot)
            handlerRow = int(i);
    m_handlers->setCurrentRow(handlerRow);
    m_add->setEnabled(code && slot < 0);
    m_remove->setEnabled(code && slot >= 0);
}

void CDialogEvents::SelectHandler(int row)
{
    Filling filling(m_filling);
    m_handlers->setCurrentRow(row);
    if (row < 0 || size_t(row) >= m_handlerEntries.size()) {
        m_remove->setEnabled(false);
        m_add->setEnabled(true);
        return;
    }
    const HandlerEntry entry = m_handlerEntries[size_t(row)];
    const ControlRec &item = *m_listed[size_t(entry.listed)];
    m_items->setCurrentRow(entry.listed);
    FillEvents(item);
    const uint32_t code = item.events[size_t(entry.slot)].code;
    for (int i = 0; i < m_events->count(); ++i)
        if (m_events->item(i)->data(kCodeRole).toUInt() == code)
            m_events->setCurrentRow(i);
    m_remove->setEnabled(true);
    m_add->setEnabled(false);
}

void CDialogEvents::Add()
{
    ControlRec *item = SelectedItem();
    const uint32_t code = SelectedEvent();
    if (!item || !code)
        return;
    const std::string event(eventName(code));
    const auto name = askHandlerName(ProposeHandlerName(event, item->name), event, entryText(*item));
    if (!name)
        return;
    switch (AddHandler(*item, code, *name)) {
    case AddHandlerResult::Added: {
        AddHandlerEntry(m_items->currentRow(), FindHandlerSlot(*item, code));
        SelectHandler(m_handlers->count() - 1);
        break;
    }
    case AddHandlerResult::BadName:
        m_shell.Ask(this, DesignerStringWith(kStrBadHandlerName, *name), false);
        break;
    default:
        break; // no free slot: nothing happens
    }
}

void CDialogEvents::Remove()
{
    ControlRec *item = SelectedItem();
    const uint32_t code = SelectedEvent();
    if (!item || !code)
        return;
    const int slot = FindHandlerSlot(*item, code);
    const std::string handler = slot >= 0 ? item->events[size_t(slot)].handler : std::string();
    if (m_shell.AskYesNo(this, DesignerStringWith(kStrAskRemoveHandler, handler), true) != Answer::Yes || slot < 0)
        return;
    for (size_t i = 0; i < m_handlerEntries.size(); ++i)
        if (m_listed[size_t(m_handlerEntries[i].listed)] == item && m_handlerEntries[i].slot == slot) {
            Filling filling(m_filling);
            m_handlerEntries.erase(m_handlerEntries.begin() + std::ptrdiff_t(i));
            delete m_handlers->takeItem(int(i));
            m_handlers->setCurrentRow(-1);
            break;
        }
    RemoveHandler(*item, code);
    m_add->setEnabled(true);
    m_remove->setEnabled(false);
}

void CDialogEvents::reject()
{
    for (ControlRec *item : m_listed)
        CancelEventEdit(*item);
    QDialog::reject();
}

} // namespace designer::ui

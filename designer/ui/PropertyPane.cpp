// The property pane: item list, tool bar, filter and grid.
#include "designer/ui/PropertyPane.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "designer/ItemProperties.h"
#include "designer/ui/ImageListDialog.h"
#include "designer/ui/PropertyDelegate.h"

namespace designer::ui {

namespace {

// A string_view need not end in a null character, so its length is passed along.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Builds the two cells of one property. The value cell carries what the delegate needs to make an
// editor (kind, options, filter, suffix); the name cell's text is what ValueChanged and Describe
// use to identify the property.
QList<QStandardItem *> propertyRow(const ItemProperty &p)
{
    auto *name = new QStandardItem(qs(p.name()));
    name->setEditable(false);
    name->setToolTip(qs(DescriptorOf(p.number).description));
    auto *value = new QStandardItem(qs(p.value));
    value->setEditable(!p.readOnly);
    value->setData(p.number, PropertyPane::kNumberRole);
    value->setData(int(p.kind), PropertyPane::kKindRole);
    // The text as filled in, kept beside the editable text. ValueChanged compares the two to tell
    // a real edit, and hands this one to the command as the old value.
    value->setData(qs(p.value), PropertyPane::kShownRole);
    QStringList options;
    for (const auto &o : p.options)
        options << qs(o);
    value->setData(options, PropertyPane::kOptionsRole);
    value->setData(qs(p.filter), PropertyPane::kFilterRole);
    value->setData(qs(p.defaultSuffix), PropertyPane::kSuffixRole);
    // A colour's value cell also shows a swatch of it beside the text.
    if (p.kind == PropertyKind::Colour)
        value->setData(QColor(qs(p.value)), Qt::DecorationRole);
    if (p.readOnly) {
        name->setForeground(QPalette().brush(QPalette::Disabled, QPalette::Text));
        value->setForeground(QPalette().brush(QPalette::Disabled, QPalette::Text));
    }
    if (p.changed) {
        QFont bold = value->font();
        bold.setBold(true);
        name->setFont(bold);
        value->setFont(bold);
    }
    return {name, value};
}

} // namespace

PropertyPane::PropertyPane(PropertyPaneHost &host, DesignerShell &shell, QWidget *parent)
    : QDockWidget(QStringLiteral("Properties"), parent), m_host(host), m_shell(shell)
{
    setObjectName(QStringLiteral("PropertyPane"));
    // The pane docks on any side but is never folded away.
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    m_items = new QComboBox(body);
    m_items->setObjectName(QStringLiteral("itemList"));
    m_items->setMaxVisibleItems(12);
    // activated is sent for the user's choice only, so SyncPropertyPane can set the index without
    // coming back through ItemChosen.
    connect(m_items, &QComboBox::activated, this, [this](int i) { ItemChosen(i); });
    layout->addWidget(m_items);

    m_toolBar = new QToolBar(body);
    m_toolBar->setObjectName(QStringLiteral("propertyTools"));
    // The window's command table takes the actions that carry an id; these are the pane's own.
    m_toolBar->addAction(QStringLiteral("Expand All"), this, [this] { m_grid->expandAll(); })
        ->setObjectName(QStringLiteral("expandAll"));
    m_alphabetic = m_toolBar->addAction(QStringLiteral("A-Z"));
    m_alphabetic->setObjectName(QStringLiteral("alphabetic"));
    m_alphabetic->setCheckable(true);
    m_alphabetic->setToolTip(QStringLiteral("Alphabetical order"));
    connect(m_alphabetic, &QAction::toggled, this, [this](bool on) { SetAlphabetic(on); });
    m_toolBar->addSeparator();
    QAction *lists = m_toolBar->addAction(QStringLiteral("Image Lists..."), this, [this] { OpenImageLists(); });
    lists->setObjectName(QStringLiteral("imageLists"));
    layout->addWidget(m_toolBar);

    m_filter = new QLineEdit(body);
    m_filter->setObjectName(QStringLiteral("propertyFilter"));
    m_filter->setPlaceholderText(QStringLiteral("Filter"));
    m_filter->setClearButtonEnabled(true);
    connect(m_filter, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    layout->addWidget(m_filter);

    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    // This signal also comes from changes made by code, not just from a finished editor, hence the
    // tests at the top of ValueChanged.
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) { ValueChanged(item); });
    m_grid = new QTreeView(body);
    m_grid->setObjectName(QStringLiteral("propertyGrid"));
    m_grid->setModel(m_model);
    m_grid->header()->hide();
    m_grid->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_grid->setAlternatingRowColors(true);
    // CurrentChanged opens the editor as soon as a value cell becomes current, so moving through
    // the grid is enough to start editing.
    m_grid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_delegate = new PropertyDelegate(shell, m_grid);
    m_grid->setItemDelegateForColumn(1, m_delegate);
    layout->addWidget(m_grid, 1);
    // The chosen property's help text, below the grid.
    m_description = new QLabel(body);
    m_description->setObjectName(QStringLiteral("propertyDescription"));
    m_description->setWordWrap(true);
    m_description->setTextFormat(Qt::RichText);
    m_description->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_description->setMinimumHeight(3 * m_description->fontMetrics().lineSpacing());
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_description);
    // Connected after setModel, which gives the view a new selection model; a connection made
    // earlier would be to the old one.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &at) { Describe(at); });
    setWidget(body);
    setFocusProxy(m_grid);

    // F4 takes the keyboard to the pane, as in other form designers.
    auto *toPane = new QAction(QStringLiteral("Properties"), parent);
    toPane->setShortcut(Qt::Key_F4);
    // The action belongs to the parent, so F4 works anywhere in its window and not just inside the
    // pane. The pane therefore needs a parent that is not null.
    parent->addAction(toPane);
    connect(toPane, &QAction::triggered, this, [this] {
        show();
        raise();
        // The keyboard goes to the filter box, with its text selected so that typing replaces it,
        // though the pane's focus proxy is the grid.
        m_filter->setFocus(Qt::ShortcutFocusReason);
        m_filter->selectAll();
    });
}

// Brings the whole pane in line with the host's current dialog and may be called at any time. With
// no dialog the list is emptied and disabled along with the tool bar, and Fill leaves the grid
// empty.
void PropertyPane::SyncPropertyPane()
{
    CQhRes *res = m_host.PaneResource();
    // The item list follows the form: every item's name, sorted.
    QStringList names;
    const ControlRec *current = nullptr;
    if (res) {
        DesignForm &f = res->editor->form;
        // The form itself is an entry too, so it can be chosen like one of its controls.
        names << qs(f.form.name);
        for (const auto &c : f.controls)
            names << qs(c.name);
        current = f.Current();
    }
    names.sort(Qt::CaseInsensitive);
    QStringList shown;
    for (int i = 0; i < m_items->count(); ++i)
        shown << m_items->itemText(i);
    // The entries are rebuilt only when the sorted names differ from those shown, so a mere change
    // of selection leaves the list untouched.
    if (shown != names) {
        m_items->clear();
        m_items->addItems(names);
    }
    // Clearing or refilling the list loses or moves its index, so it is set afterwards. No current
    // item gives -1, which shows no entry.
    m_items->setCurrentIndex(current ? m_items->findText(qs(current->name)) : -1);
    m_items->setEnabled(res != nullptr);
    m_toolBar->setEnabled(res != nullptr);
    Fill();
}

// Rebuilds the grid from nothing: flat and sorted in alphabetic order, otherwise one bold parent
// row for each group. The old rows go first, so after a return without an item the grid is empty.
void PropertyPane::Fill()
{
    m_filling = true;
    m_model->removeRows(0, m_model->rowCount());
    CQhRes *res = m_host.PaneResource();
    ControlRec *item = res ? res->editor->form.Current() : nullptr;
    // Only a selected item with a kind of its own shows properties.
    if (item && item->selected() && item->type >= 0 && item->type <= kCodeForm) {
        // The item is remembered by name, not by pointer; ValueChanged looks the record up again
        // when an edit arrives.
        m_shownItem = item->name;
        const std::vector<PropertyGroup> groups = DescribeItem(*res, *item);
        if (m_alphabetic->isChecked()) {
            // These pointers reach into groups, which must stay alive and unchanged until the rows
            // are made.
            std::vector<const ItemProperty *> all;
            for (const auto &g : groups)
                for (const auto &p : g.properties)
                    all.push_back(&p);
            // A stable sort keeps properties of the same name in the order of their groups.
            std::stable_sort(all.begin(), all.end(),
                             [](const ItemProperty *a, const ItemProperty *b) { return a->name() < b->name(); });
            for (const ItemProperty *p : all)
                m_model->appendRow(propertyRow(*p));
        } else {
            for (const auto &g : groups) {
                // A group without properties must not get a row: ApplyFilter takes a top row
                // without children for a property and would match the group's name against the
                // filter.
                if (g.properties.empty())
                    continue;
                auto *name = new QStandardItem(qs(g.name()));
                QFont bold = name->font();
                bold.setBold(true);
                name->setFont(bold);
                name->setEditable(false);
                name->setEnabled(g.enabled);
                // The value column of a group row gets a cell that cannot be edited, so no editor
                // opens there.
                auto *blank = new QStandardItem;
                blank->setEditable(false);
                for (const auto &p : g.properties)
                    name->appendRow(propertyRow(p));
                m_model->appendRow({name, blank});
            }
            m_grid->expandAll();
        }
    } else {
        m_shownItem.clear();
    }
    m_filling = false;
    // The rows are new, so the old help text no longer belongs to a current row, and the filter
    // has to hide rows afresh.
    Describe({});
    ApplyFilter();
}

// Looks the property up by the name in column 0, so either cell of a row will do. An invalid index
// or a name without a descriptor clears the text. Name and description are escaped because the
// label reads rich text, where a "<" would start a tag.
void PropertyPane::Describe(const QModelIndex &at)
{
    const QString name = at.siblingAtColumn(0).data().toString();
    const PropertyDescriptor *d = at.isValid() ? FindDescriptor(name.toStdString()) : nullptr;
    m_description->setText(d ? QStringLiteral("<b>%1</b><br>%2").arg(name.toHtmlEscaped(), qs(d->description).toHtmlEscaped())
                             : QString());
}

// Hides rows without changing the model. In a group of Name and Width, the filter "wid" hides Name
// and shows Width, so the group row stays; "xyz" hides both, and the group with them. An empty
// filter matches each property.
void PropertyPane::ApplyFilter()
{
    const QString text = m_filter->text().trimmed();
    auto matches = [&](const QStandardItem *name) { return text.isEmpty() || name->text().contains(text, Qt::CaseInsensitive); };
    for (int g = 0; g < m_model->rowCount(); ++g) {
        QStandardItem *group = m_model->item(g, 0);
        // A top row without children is a property of the alphabetic order, so its own name
        // decides.
        if (!group->hasChildren()) {
            m_grid->setRowHidden(g, QModelIndex(), !matches(group));
            continue;
        }
        bool any = false;
        for (int r = 0; r < group->rowCount(); ++r) {
            const bool show = matches(group->child(r, 0));
            m_grid->setRowHidden(r, group->index(), !show);
            any = any || show;
        }
        m_grid->setRowHidden(g, QModelIndex(), !any);
    }
}

void PropertyPane::SetAlphabetic(bool on)
{
    // Changing the action's state sends toggled, which calls this method again with both states
    // equal, and that second call fills the grid. Filling here as well would do the work twice.
    if (m_alphabetic->isChecked() != on)
        m_alphabetic->setChecked(on); // toggles back here
    else
        Fill();
}

bool PropertyPane::ApplyStatusPanel()
{
    // An open editor is the widget at the current index; with none open this is null. The commit
    // goes through setModelData and ValueChanged before this returns, so a changed value has been
    // handled by then.
    if (QWidget *editor = m_grid->indexWidget(m_grid->currentIndex()))
        m_delegate->CommitAndClose(editor);
    return true;
}

void PropertyPane::ItemChosen(int index)
{
    CQhRes *res = m_host.PaneResource();
    if (!res || index < 0)
        return;
    DesignForm &f = res->editor->form;
    if (ControlRec *item = f.Find(m_items->itemText(index).toStdString())) {
        // The old selection is dropped first, so that the chosen item is the only one selected.
        f.DeselectAll();
        f.Select(*item);
    }
    // The host is told before the pane is synced. If the name was not found the selection is
    // unchanged, and the sync sets the list back to the current item.
    m_host.PaneChangedSelection();
    SyncPropertyPane();
}

// Turns an edited value cell into a PropertyCommand. The cell already holds the new text here,
// while the form's record changes only if the host runs the command.
void PropertyPane::ValueChanged(QStandardItem *value)
{
    if (m_filling || value->column() != 1)
        return;
    // Ends the call when the text is as it was filled in, such as an editor closed without an edit
    // or a change to another role of the cell.
    const QString shown = value->data(kShownRole).toString();
    if (value->text() == shown)
        return;
    CQhRes *res = m_host.PaneResource();
    ControlRec *item = res ? res->editor->form.Find(m_shownItem) : nullptr;
    // All that is needed from the cell is copied into strings here, because a later Fill deletes
    // the cell.
    const QModelIndex at = value->index();
    const std::string property = at.siblingAtColumn(0).data().toString().toStdString();
    const std::string newValue = value->text().toStdString();
    // The pane shows the records again once this change has been handled.
    QTimer::singleShot(0, this, [this] { SyncPropertyPane(); });
    // The refresh is already queued, so on this return and those below the grid drops the typed
    // text and shows the record's real value again.
    if (!item)
        return;
    if (property == kNameProperty) {
        // A refused name is reported and no command is made, so nothing reaches the undo list.
        if (NameCheck check = res->CheckRecordName(*item, newValue); check != NameCheck::Ok) {
            m_shell.Ask(this, NameRefusal(check, newValue), false);
            return;
        }
    }
    // The function is handed the target record when it is called, instead of holding the pointer
    // found above. It does hold res as a plain pointer, so the command must not be run after that
    // dialog is gone.
    auto command = std::make_unique<PropertyCommand>(
        *res->editing, item->name, property, newValue, shown.toStdString(),
        [res](DesignForm &, ControlRec &target, const std::string &name, const std::string &v) {
            return ApplyItemProperty(*res, target, name, v);
        });
    // A command that would change nothing is dropped here, so it adds no empty step to the undo
    // list.
    if (!command->changed())
        return;
    // A property without a descriptor counts as not showing on the surface.
    const PropertyDescriptor *d = FindDescriptor(property);
    m_host.RunPropertyCommand(std::move(command), d && PropertyShowsOnSurface(d->number));
}

void PropertyPane::OpenImageLists()
{
    CQhRes *res = m_host.PaneResource();
    if (!res)
        return;
    FormEditState &state = *res->editor;
    // Opens on the current item's image list, or on 0 when there is no current item; -1 is passed
    // for the image.
    const ControlRec *current = state.form.Current();
    ImageListDialog dialog(state, m_host.PaneIds(), current ? current->extra.value1 : 0, -1, m_shell, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The copies must be in the form before the host and the pane read it again. This change goes
    // through PaneChangedForm and not through a PropertyCommand.
    dialog.Commit();
    m_host.PaneChangedForm();
    SyncPropertyPane();
}

} // namespace designer::ui

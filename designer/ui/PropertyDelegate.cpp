// The grid's value editors.
#include "designer/ui/PropertyDelegate.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

#include "designer/ItemProperties.h"
#include "designer/ui/PropertyPane.h"

namespace designer::ui {

namespace {

// The value an editor holds, on the editors that are no plain input widget.
constexpr char kValue[] = "propertyValue";

PropertyKind kindOf(const QModelIndex &index)
{
    return PropertyKind(index.data(PropertyPane::kKindRole).toInt());
}

// A small button: the value column is narrow, and the colour's text must stay readable beside it.
QToolButton *button(QWidget *parent, const QString &text, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(text) + 8);
    return b;
}

} // namespace

QWidget *PropertyDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    // createEditor is const, but the handlers below emit signals through non-const methods.
    // Passing self as the context also ends the connections when the delegate is destroyed.
    auto *self = const_cast<PropertyDelegate *>(this);
    switch (kindOf(index)) {
    case PropertyKind::List:
    case PropertyKind::YesNo: {
        auto *combo = new QComboBox(parent);
        combo->addItems(index.data(PropertyPane::kOptionsRole).toStringList());
        // activated comes only from a choice by the user, so the setCurrentIndex in setEditorData
        // does not commit and close the list as it opens.
        connect(combo, &QComboBox::activated, self, [self, combo](int i) { self->Chosen(combo, combo->itemText(i)); });
        return combo;
    }
    case PropertyKind::Spin: {
        auto *spin = new QSpinBox(parent);
        spin->setRange(0, kSpinMaximum);
        return spin;
    }
    case PropertyKind::Colour: {
        auto *box = new QWidget(parent);
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The label takes the stretch, so the two buttons keep their fixed width and the text gets
        // the rest of the cell.
        layout->addWidget(new QLabel(index.data().toString(), box), 1);
        QToolButton *other = button(box, QStringLiteral("..."), QStringLiteral("Other colour"));
        other->setObjectName(QStringLiteral("other"));
        QToolButton *standard = button(box, QStringLiteral("\u21ba"), QStringLiteral("Default colour"));
        standard->setObjectName(QStringLiteral("default"));
        layout->addWidget(other);
        layout->addWidget(standard);
        // The dialog starts from the value setEditorData stored on the box, read at the click.
        // Cancelling it gives an invalid colour, and then nothing is committed and the editor
        // stays open.
        connect(other, &QToolButton::clicked, self, [self, box] {
            const QColor chosen = QColorDialog::getColor(QColor(box->property(kValue).toString()), box);
            if (chosen.isValid())
                self->Chosen(box, chosen.name());
        });
        connect(standard, &QToolButton::clicked, self, [self, box] {
            self->Chosen(box, QApplication::palette().color(QPalette::Button).name());
        });
        // Without a filled background the cell's own painted text would show through the box.
        box->setAutoFillBackground(true);
        return box;
    }
    case PropertyKind::File: {
        auto *edit = new QLineEdit(parent);
        QAction *browse = edit->addAction(edit->style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
        browse->setObjectName(QStringLiteral("browse"));
        // The title, filter and suffix are read now and captured by value, since the index may no
        // longer be valid when the button is clicked. Only the proposed path waits for the click,
        // so that text typed meanwhile is offered.
        FileChoice choice;
        choice.title = "Choose " + index.siblingAtColumn(0).data().toString().toStdString();
        choice.filter = index.data(PropertyPane::kFilterRole).toString().toStdString();
        choice.defaultSuffix = index.data(PropertyPane::kSuffixRole).toString().toStdString();
        connect(browse, &QAction::triggered, self, [self, edit, choice] {
            FileChoice c = choice;
            c.proposed = edit->text().toStdString();
            if (auto path = self->m_shell.ChooseFile(edit, c)) {
                edit->setText(QString::fromStdString(*path));
                self->CommitAndClose(edit);
            }
        });
        return edit;
    }
    // These kinds use the standard editor that the base class makes for the cell's data.
    case PropertyKind::Text:
    case PropertyKind::Font:
        break;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

// The value is stored on every editor as a property, but only the colour box is read back from it.
// That box has no input widget of its own, so nothing more is loaded for it. A list text that is
// not among the options gives index -1, an empty choice.
void PropertyDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString value = index.data(Qt::EditRole).toString();
    editor->setProperty(kValue, value);
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setCurrentIndex(combo->findText(value));
    else if (auto *spin = qobject_cast<QSpinBox *>(editor))
        spin->setValue(value.toInt());
    else if (kindOf(index) != PropertyKind::Colour)
        QStyledItemDelegate::setEditorData(editor, index);
}

void PropertyDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // With no entry chosen the model keeps its old value, rather than being overwritten with
        // an empty text.
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentText());
    } else if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
        // Digits still being typed may not have reached value() yet; this makes the spin box take
        // them first.
        spin->interpretText();
        model->setData(index, QString::number(spin->value()));
    } else if (kindOf(index) == PropertyKind::Colour) {
        model->setData(index, editor->property(kValue));
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

// The property must be set before the commit, because setModelData reads a colour from there. For
// a list the model gets the combo's current text instead.
void PropertyDelegate::Chosen(QWidget *editor, const QString &value)
{
    editor->setProperty(kValue, value);
    CommitAndClose(editor);
}

void PropertyDelegate::CommitAndClose(QWidget *editor)
{
    // The commit comes first, as closing lets the view dispose of the editor. The view answers it
    // by calling setModelData, whose change to the model then reaches PropertyPane::ValueChanged.
    emit commitData(editor);
    emit closeEditor(editor);
}

} // namespace designer::ui

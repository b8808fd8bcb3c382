// The editors of the property grid's values by the property's kind: a list to choose from
// (yes/no too), a text, a number from 0 to 1000, a colour (another one from the colour dialog,
// or the default), a file chosen with the open-file dialog.
#pragma once

#include <QStyledItemDelegate>

#include "designer/ui/DesignerShell.h"

namespace designer::ui {

class PropertyDelegate : public QStyledItemDelegate {
public:
    PropertyDelegate(DesignerShell &shell, QObject *parent) : QStyledItemDelegate(parent), m_shell(shell) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    // Ends the open editor keeping what it holds.
    void CommitAndClose(QWidget *editor);

private:
    // The value chosen: the editor's value goes into the grid at once.
    void Chosen(QWidget *editor, const QString &value);

    DesignerShell &m_shell;
};

} // namespace designer::ui

// The server list of the server dialogs: a combo box whose items each carry a found-server
// record, drawn with the server's (or COM port's) picture and greyed when it takes no
// sessions, kept in order: servers before COM ports, then by name in any case.
#pragma once

#include "connection/FoundServer.h"

#include <QStyledItemDelegate>

#include <string>

class QComboBox;

namespace connection::ui {

// The text of a list item: the name, with "[address:port]" when showAddress is set or there
// is no name, and " [major.minor]" with showVersion (2.35 for a server that gives none).
std::string FormatServerEntry(const connection::FoundServer &entry, bool showAddress, bool showVersion);
// Servers before COM ports, then the names in any case.
bool CompareServers(const connection::FoundServer &a, const connection::FoundServer &b);

class CServerComboBox : public QStyledItemDelegate {
public:
    static constexpr int kRecordRole = Qt::UserRole + 1;

    // Takes over the combo's drawing; the display flags choose what FormatServerEntry shows.
    CServerComboBox(QComboBox &combo, bool showAddress, bool showVersion);

    // Inserts a copy of the record in its sorted place; its index.
    int InsertServer(const connection::FoundServer &record);
    connection::FoundServer record(int index) const;
    int count() const;
    // Removes every item, or only the servers (the COM ports stay).
    void RemoveItems(bool all);
    QComboBox &combo() const { return m_combo; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QComboBox &m_combo;
    bool m_showAddress, m_showVersion;
};

} // namespace connection::ui

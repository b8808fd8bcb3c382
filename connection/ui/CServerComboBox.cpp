// The server list; see CServerComboBox.h.
#include "connection/ui/CServerComboBox.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QStyle>

#include <strings.h>

#include <algorithm>
#include <cstdio>

namespace connection::ui {

namespace {

// Presents found servers in a combo box by serving as its item delegate. InsertServer gives each
// item its text, its picture and the server record as bytes, and record() turns those bytes back
// for the sorting, the drawing and the dialogs. The combo box is the only store, so there is no
// second list to keep in step. Items should therefore be added through InsertServer, or they carry
// no record.
constexpr int kBitmapSize = 16;

// The COM port is tested first, so a serial entry gets its own picture whatever its kind says.
QIcon pictureOf(const connection::FoundServer &s)
{
    QStyle *style = QApplication::style();
    if (s.comPort != 0)
        return style->standardIcon(QStyle::SP_DriveHDIcon);
    if (s.kind == 3)
        return style->standardIcon(QStyle::SP_DriveNetIcon);
    return style->standardIcon(QStyle::SP_ComputerIcon);
}

// Text of blanks only becomes empty: the first erase removes everything, and the second then
// starts at npos + 1, which is 0.
std::string trimmed(std::string s)
{
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

} // namespace

std::string FormatServerEntry(const connection::FoundServer &e, bool showAddress, bool showVersion)
{
    std::string text = e.name;
    if ((showAddress || e.name.empty()) && !e.address.empty()) {
        text.append(" [").append(e.address);
        if (e.port)
            text.append(":").append(std::to_string(e.port));
        text.append("]");
    }
    if (showVersion) {
        const unsigned version = e.version ? e.version : 235;
        char v[24];
        std::snprintf(v, sizeof v, " [%u.%02u]", version / 100, version % 100);
        text += v;
    }
    return trimmed(text);
}

bool CompareServers(const connection::FoundServer &a, const connection::FoundServer &b)
{
    if ((a.comPort != 0) != (b.comPort != 0))
        return a.comPort == 0;
    return ::strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
}

CServerComboBox::CServerComboBox(QComboBox &combo, bool showAddress, bool showVersion)
    : QStyledItemDelegate(&combo), m_combo(combo), m_showAddress(showAddress), m_showVersion(showVersion)
{
    combo.setItemDelegate(this);
}

// Stops at the first entry the new one sorts before, so an equal name goes behind those already
// there. Duplicates are not looked for; callers empty the list before filling it again.
int CServerComboBox::InsertServer(const connection::FoundServer &r)
{
    int at = 0;
    while (at < m_combo.count() && !CompareServers(r, record(at)))
        ++at;
    const std::vector<uint8_t> bytes = r.record();
    m_combo.insertItem(at, pictureOf(r), QString::fromStdString(FormatServerEntry(r, m_showAddress, m_showVersion)));
    // insertItem would store user data under Qt::UserRole, so the record needs this separate step
    // for its own role.
    m_combo.setItemData(at, QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size())), kRecordRole);
    return at;
}

connection::FoundServer CServerComboBox::record(int index) const
{
    // An item without data gives empty bytes, and a record that cannot be read becomes a default
    // one, so callers always get a value.
    const QByteArray bytes = m_combo.itemData(index, kRecordRole).toByteArray();
    return connection::FoundServer::fromRecord({reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())})
        .value_or(connection::FoundServer{});
}

int CServerComboBox::count() const { return m_combo.count(); }

void CServerComboBox::RemoveItems(bool all)
{
    // Going backwards keeps the indexes still to be visited valid after a removal.
    for (int i = m_combo.count() - 1; i >= 0; --i)
        if (all || record(i).comPort == 0)
            m_combo.removeItem(i);
}

void CServerComboBox::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const connection::FoundServer r = record(index.row());
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette &pal = option.palette;
    painter->save();
    painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
    QColor text = selected ? pal.highlightedText().color() : pal.text().color();
    // A server that takes no sessions is greyed, selected or not.
    if (r.availability == 0)
        text = pal.color(QPalette::Disabled, QPalette::Text);
    pictureOf(r).paint(painter, QRect(option.rect.left() + 4, option.rect.top() + 2, kBitmapSize, kBitmapSize));
    painter->setPen(text);
    const QRect textRect = option.rect.adjusted(kBitmapSize + 8, 2, 0, 0);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    // drawRect outlines one pixel beyond the given width and height, so the frame is made smaller
    // to stay inside the item.
    if (option.state & QStyle::State_HasFocus)
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

QSize CServerComboBox::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // At least 22 pixels high: 16 for the picture, 2 above it and 4 spare.
    size.setHeight(std::max(size.height(), kBitmapSize + 2 + 4));
    return size;
}

} // namespace connection::ui

/*
 * Turns a host item list into combo box entries and reports selection moves and confirmed choices
 * to the owner object. An item without text gets no entry, so host indexes and entry numbers can
 * differ; AddEntry writes the link into controlPosition and GetSelectedItem follows it back. While
 * m_filling is set, Change stays silent and list updates are refused or skipped, so every step
 * that alters entries or selection from the host's side runs under it.
 */
#include "remotegui/ui/CWMCBox.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>

#include "remotegui/ui/ControlEvents.h"
#include "remotegui/ui/MenuControls.h"
#include "terminal/CWMObj.h"

namespace remotegui::ui {

using namespace terminal;

namespace {

constexpr int kLevelRole = Qt::UserRole + 1, kIndentPixels = 10;

// An entry's level is its indentation in the drop-down list.
class LevelDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem indented = option;
        indented.rect.adjust(index.data(kLevelRole).toInt() * kIndentPixels, 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }
};

} // namespace

CWMCBox::CWMCBox(QWidget *parent) : QComboBox(parent)
{
    setItemDelegate(new LevelDelegate(this));
    // With nothing selected GetSelectedItem gives -1, which goes out as 0xFFFF in the 16-bit
    // value.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            FireValue(m_owner, wEVENT_Change, uint16_t(GetSelectedItem()));
    });
    // Qt sends activated also when the user picks the entry that is already current, so Click can
    // come without a Change.
    connect(this, &QComboBox::activated, this, [this] { FireValue(m_owner, wEVENT_Click, uint16_t(GetSelectedItem())); });
}

void CWMCBox::SetOwnerObj(CWMObj *owner)
{
    m_owner = owner;
    if (owner)
        for (uint16_t event : {wEVENT_LostFocus, wEVENT_GotFocus, wEVENT_Change, wEVENT_Click})
            owner->EnableEvent(event, kEventNoCallback);
}

std::optional<int> CWMCBox::setItemList(ItemList list)
{
    if (m_filling)
        return -1;
    m_list = std::move(list);
    return Refill() == 1 ? 0 : -1;
}

std::optional<int> CWMCBox::storeItem(size_t index, std::optional<HostItem> &item)
{
    if (m_filling)
        return -1;
    // Old text, old position and list size choose the path below, so they are taken before
    // StoreItem changes the list.
    const HostItem *now = m_list.at(index);
    const bool appended = item && item->text && index == m_list.size();
    const int entry = now && now->text ? now->controlPosition : -1;
    const bool inPlace = item && item->text && entry >= 0 && entry < count();
    StoreItem(m_list, index, std::move(item));
    // Any other store can add or drop an entry in the middle and shift the ones after it, so the
    // whole list is built again.
    if (!appended && !inPlace)
        return Refill() == 1 ? 0 : -1;
    m_filling = true;
    if (appended) {
        // The list's kind word selects its entry once the entry is there, as after a whole fill.
        if (AddEntry(index) && count() - 1 == ItemIndex(uint16_t(m_list.kind)))
            setCurrentIndex(count() - 1);
    } else {
        HostItem &changed = *m_list.at(index);
        setItemText(entry, FromAnsi(*changed.text));
        setItemData(entry, int(changed.level), kLevelRole);
        // The stored item may be a new one, so it is given the entry number its predecessor had.
        changed.controlPosition = entry;
        changed.changed = false;
    }
    m_filling = false;
    return 0;
}

bool CWMCBox::setImageList(HostControl *imageList)
{
    UseImages(PicturesOf(imageList));
    return true;
}

void CWMCBox::ShowPictures()
{
    if (images())
        setIconSize(images()->imageSize());
    // Icons are cleared first, so an entry that no item points to does not keep a picture of the
    // former image list.
    for (int e = 0; e < count(); ++e)
        setItemIcon(e, QIcon());
    for (const std::optional<HostItem> &item : m_list.items)
        if (item && item->controlPosition >= 0 && item->controlPosition < count())
            setItemIcon(item->controlPosition, IconOf(&*item));
}

bool CWMCBox::AddEntry(size_t i)
{
    HostItem *item = m_list.at(i);
    if (!item || !item->text)
        return false;
    // The count before adding is the number the new entry gets: of three items whose second has no
    // text, the third becomes entry 1.
    item->controlPosition = count();
    addItem(FromAnsi(*item->text));
    setItemData(count() - 1, int(item->level), kLevelRole);
    setItemIcon(count() - 1, IconOf(item));
    item->changed = false;
    return true;
}

int CWMCBox::Refill()
{
    if (m_filling)
        return 1;
    // Qt selects the first entry put into an empty combo box by itself; the flag keeps that and
    // the final selection from raising Change.
    m_filling = true;
    clear();
    for (size_t i = 0; i < m_list.size(); ++i)
        AddEntry(i);
    // The list's kind word is the entry selected after a fill.
    setCurrentIndex(ItemIndex(uint16_t(m_list.kind)) < count() ? ItemIndex(uint16_t(m_list.kind)) : -1);
    m_filling = false;
    return 1;
}

int CWMCBox::GetSelectedItem() const
{
    const int entry = currentIndex();
    if (entry < 0)
        return -1;
    const std::optional<size_t> host = FindItemByPosition(m_list, entry);
    // An entry that no item claims is reported by its own number.
    return host ? int(*host) : entry;
}

std::optional<std::pair<int, int>> CWMCBox::listSelection() const { return std::pair(GetSelectedItem(), count()); }

bool CWMCBox::setListSelection(int index)
{
    // The host's own selection raises no Change, as on the host's other stations.
    m_filling = true;
    // An index at or past the end clears the selection.
    setCurrentIndex(index < count() ? index : -1);
    m_filling = false;
    return true;
}

std::optional<QString> CWMCBox::entryText(int index) const
{
    if (index < 0 || index >= count())
        return std::nullopt;
    return itemText(index);
}

void CWMCBox::keyPressEvent(QKeyEvent *e)
{
    // The owner sees the key first; when it takes it, the combo box neither moves its selection
    // nor searches its entries.
    if (!m_owner || !m_owner->OnControlChar(CWMObj::kKeyDown, VirtualKey(*e)))
        QComboBox::keyPressEvent(e);
}

void CWMCBox::focusInEvent(QFocusEvent *e)
{
    QComboBox::focusInEvent(e);
    FireGotFocus(m_owner);
}

void CWMCBox::focusOutEvent(QFocusEvent *e)
{
    QComboBox::focusOutEvent(e);
    FireLostFocus(m_owner);
}

} // namespace remotegui::ui

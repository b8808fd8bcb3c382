// The terminal colour dialog and its swatches; see CWSColorDialog.h.
#include "terminal/ui/CWSColorDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "platform/resources.h"
#include "terminal/ui/COrvexwsView.h"
#include "terminal/ui/TerminalStrings.h"

namespace terminal::ui {

// COLORREF keeps red in the low byte: 0x8080FF is red 255, green 128, blue 128.
const std::array<COLORREF, 48> kSwatchColours = {
    0x8080FF, 0xE8FFFF, 0x80FF80, 0x80FF00, 0xFFFF80, 0xFF8000, 0xC080FF, 0xFF80FF, 0x0000FF, 0x80FFFF,
    0x00FF80, 0x40FF00, 0xFFFF00, 0xC08000, 0xC08080, 0xFF00FF, 0x404080, 0x00FFFF, 0x00FF00, 0x808000,
    0x804000, 0xFF8080, 0x400080, 0x8000FF, 0x000080, 0x0080FF, 0x008000, 0x408000, 0xFF0000, 0xA00000,
    0x800080, 0xFF0080, 0x000040, 0x004080, 0x004000, 0x404000, 0x800000, 0x400000, 0x400040, 0x800040,
    0x000000, 0x008080, 0x408080, 0x808080, 0x808040, 0xC0C0C0, 0x828282, 0xFFFFFF,
};

// Expects k from 0 to 7. With k = 3, entry 6 takes colour (6 + 3) mod 8 = 1 and entry 14 its
// bright form, 1 | 8 = 9.
ColorTable PaletteRotation(int k)
{
    ColorTable t{};
    for (int i = 0; i < 8; ++i) {
        const unsigned n = unsigned((i + k) % 8);
        t[size_t(i)] = IrgbToColor(n);
        t[size_t(8 + i)] = IrgbToColor(n | 8);
    }
    return t;
}

// Compares whole tables, so a palette with a single altered colour matches no rotation and the
// dialog's combo starts with nothing selected.
std::optional<int> FindPaletteRotation(const ColorTable &palette)
{
    for (int k = 0; k < 8; ++k)
        if (PaletteRotation(k) == palette)
            return k;
    return std::nullopt;
}

// ---- Swatches ------------------------------------------------------------------------------

CColorButton::CColorButton(COLORREF colour, QWidget *parent) : QPushButton(parent), m_colour(colour)
{
    setFixedSize(22, 22);
    setFocusPolicy(Qt::StrongFocus);
}

void CColorButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, Qt::lightGray);
    // Sunken while the swatch has the focus or its colour is being dragged as a background;
    // swapping the light and dark edges gives the effect.
    const bool sunken = hasFocus() || (m_dragging && m_background);
    p.setPen(sunken ? Qt::darkGray : Qt::white);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(sunken ? Qt::white : Qt::darkGray);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.fillRect(r.adjusted(3, 3, -3, -3), QColor(GetRValue(m_colour), GetGValue(m_colour), GetBValue(m_colour)));
}

COrvexwsView *CColorButton::viewAt(QPoint global) const
{
    // The widget under the pointer may be a child of the view, so the search climbs through its
    // parents. Outside the application's windows there is no widget and the result is null.
    for (QWidget *w = QApplication::widgetAt(global); w; w = w->parentWidget())
        if (auto *view = dynamic_cast<COrvexwsView *>(w))
            return view;
    return nullptr;
}

void CColorButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    // The button pressed decides for the whole drag whether the colour goes to the background or
    // the foreground.
    m_background = event->button() == Qt::RightButton;
    m_dragging = true;
    // The grab keeps move and release events coming to this swatch while the pointer is over other
    // widgets; mouseReleaseEvent ends it.
    grabMouse(Qt::DragCopyCursor);
    update();
}

void CColorButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPoint global = event->globalPosition().toPoint();
    const COrvexwsView *view = viewAt(global);
    // Any nonzero answer from the view earns the copy cursor, and so does another swatch, although
    // a release there drops nothing.
    const bool target = (view && view->OnQueryColorDrop({m_colour, global, m_background}) != 0) ||
                        dynamic_cast<CColorButton *>(QApplication::widgetAt(global));
    // Grabbing again while already holding the mouse just changes the cursor.
    grabMouse(target ? Qt::DragCopyCursor : Qt::ForbiddenCursor);
}

void CColorButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPoint global = event->globalPosition().toPoint();
    const COrvexwsView::ColorDrop drop{m_colour, global, m_background};
    // Stricter than the cursor test: only the answer 2 leads to a drop.
    if (COrvexwsView *view = viewAt(global); view && view->OnQueryColorDrop(drop) == 2)
        view->OnColorDrop(drop);
    m_dragging = false;
    releaseMouse();
    update();
}

// ---- The dialog ----------------------------------------------------------------------------

CWSColorDialog::CWSColorDialog(COrvexwsView &view, bool attributeMode, std::function<void(bool)> setAttributeMode,
                               QWidget *parent)
    : QDialog(parent), m_view(view),
      m_setAttributeMode(std::move(setAttributeMode)), m_original(TerminalColorTables::process()),
      m_originalMode(attributeMode)
{
    // Must come before the title and colour names are looked up below.
    RegisterTerminalStrings();
    setWindowTitle(QString::fromUtf8(platform::resources::text(kColorDialogTitle).data(),
                                     int(platform::resources::text(kColorDialogTitle).size())));
    auto *layout = new QVBoxLayout(this);
    m_combo = new QComboBox(this);
    for (unsigned n = 0; n < 8; ++n) {
        const std::string_view name = platform::resources::text(kColorNameFirst + n);
        m_combo->addItem(QString::fromUtf8(name.data(), int(name.size())));
    }
    // Background entry b under rotation k shows colour (b + k) mod 8, which is also its index in
    // the combo: entry 1 with rotation 3 selects 4.
    if (const auto k = FindPaletteRotation(TerminalColorTables::process().palette))
        m_combo->setCurrentIndex((currentBackground() + *k) % 8);
    else
        m_combo->setCurrentIndex(-1);
    layout->addWidget(m_combo);
    m_check = new QCheckBox(tr("Attribute colours"), this);
    m_check->setChecked(attributeMode);
    layout->addWidget(m_check);
    auto *grid = new QGridLayout;
    // Eight swatches to a row, so the 48 fill six rows in table order. The dialog owns them as
    // their parent.
    for (size_t i = 0; i < kSwatchColours.size(); ++i)
        grid->addWidget(new CColorButton(kSwatchColours[i], this), int(i / 8), int(i % 8));
    layout->addLayout(grid);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // reject is virtual, so this connection reaches the override below and Cancel restores the
    // colours.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_combo, &QComboBox::activated, this, [this](int s) { chooseBackground(s); });
    // Connected after setChecked, so filling in the opening state does not count as a change by
    // the user.
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) { setAttributeColours(on); });
}

int CWSColorDialog::currentBackground() const
{
    // The low four bits of the attribute state pick a map entry, whose bits 4 to 6 are the
    // background. The bright bit is dropped: 0x9F gives 9 & 7 = 1.
    return (m_view.attrMap()[m_view.attrState() & 0x0F] >> 4) & 7;
}

void CWSColorDialog::chooseBackground(int s)
{
    if (s < 0 || s > 7)
        return;
    TerminalColorTables t = TerminalColorTables::process();
    // Solves (background + k) mod 8 = s for k. Adding 8 keeps a negative remainder in range:
    // background 5 and s = 2 give -3, then 5, and entry 5 then shows (5 + 5) mod 8 = 2. The other
    // tables stay as they were.
    t.palette = PaletteRotation(((s - currentBackground()) % 8 + 8) % 8);
    m_view.SetColorTables(t);
}

void CWSColorDialog::setAttributeColours(bool on)
{
    // Calling an empty std::function would throw, so the callback is optional. The mode is written
    // before the tables are handed to the view again; reject keeps the same order.
    if (m_setAttributeMode)
        m_setAttributeMode(on);
    m_view.SetColorTables(TerminalColorTables::process());
}

void CWSColorDialog::reject()
{
    // What the user tried while the dialog was open goes; the colours it found come back.
    if (m_setAttributeMode)
        m_setAttributeMode(m_originalMode);
    m_view.SetColorTables(m_original);
    QDialog::reject();
}

} // namespace terminal::ui

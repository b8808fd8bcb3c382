/*
 * Three passive controls for the host's forms, each a Qt widget with the host's calls mapped onto
 * it. The progress bar turns property numbers into Qt's range and value, the label keeps the
 * host's caption and derives rich text from it, and the separator paints itself from the palette.
 * Label and separator offer a mouse press to RouteRightButton with their owner first, and the Qt
 * base class gets it only when that returns false.
 */
#include "remotegui/ui/SimpleControls.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "remotegui/ui/Buttons.h"
#include "remotegui/ui/ControlEvents.h"
#include "terminal/CWMObj.h"

namespace remotegui::ui {

using namespace terminal;

// ---- CWMProgress ----

CWMProgress::CWMProgress(QWidget *parent) : QProgressBar(parent)
{
    setRange(0, 100);
    // A new QProgressBar stands below its minimum until it is given a value.
    setValue(0);
    setTextVisible(false);
}

void CWMProgress::SetOwnerObj(CWMObj *owner)
{
    m_owner = owner;
    if (owner)
        for (uint16_t event : {wEVENT_LostFocus, wEVENT_GotFocus})
            owner->EnableEvent(event, kEventNoCallback);
}

std::optional<int32_t> CWMProgress::setProgressProperty(int property, int32_t value)
{
    switch (property) {
    case HP_PROGRESS_MIN:
        // The host's value counts as a signed 16-bit number: 0xFFFF becomes -1.
        setRange(int16_t(value), maximum());
        return 0;
    case HP_PROGRESS_MAX:
        setRange(minimum(), int16_t(value));
        return 0;
    case HP_PROGRESS_VALUE: {
        // A position outside the range is the end it passed, as the host's progress bars keep it.
        const int position = std::clamp<int32_t>(value, minimum(), maximum());
        // Read before setValue, since the result tells whether the bar moved. With a range of 0 to
        // 100 and the bar at 100, a value of 150 is clamped to 100 and gives -1; a value of 40
        // gives 0.
        const int before = this->value();
        setValue(position);
        return before == position ? -1 : 0;
    }
    default:
        // No value means the property is not one of the progress bar's, unlike the -1 of an
        // unchanged position.
        return std::nullopt;
    }
}

std::optional<int32_t> CWMProgress::progressProperty(int property) const
{
    switch (property) {
    case HP_PROGRESS_MIN: return minimum();
    case HP_PROGRESS_MAX: return maximum();
    case HP_PROGRESS_VALUE: return value();
    default: return std::nullopt;
    }
}

// ---- CWMStatic ----

CWMStatic::CWMStatic(QWidget *parent) : QLabel(parent)
{
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextFormat(Qt::RichText);
    SetBackColour(*this, palette().color(QPalette::Button));
}

void CWMStatic::setControlText(const QString &caption)
{
    m_caption = caption;
    // "&&" is a literal '&'; a single '&' underlines the character after it.
    QString shown;
    // Each character is escaped by itself, so markup in a caption shows as plain text. "A&&B &C"
    // shows A&B C with the last C underlined; an '&' at the very end has nothing to mark and is
    // shown itself.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
            if (caption[i] != '&') {
                shown += "<u>" + QString(caption[i]).toHtmlEscaped() + "</u>";
                continue;
            }
        }
        shown += QString(caption[i]).toHtmlEscaped();
    }
    setText(shown);
}

bool CWMStatic::setTextColor(const QColor &c)
{
    SetTextColour(*this, c);
    return true;
}

bool CWMStatic::setBackColor(const QColor &c)
{
    SetBackColour(*this, c);
    return true;
}

std::optional<int> CWMStatic::alignment() const
{
    const Qt::Alignment a = QLabel::alignment() & Qt::AlignHorizontal_Mask;
    // Any horizontal alignment other than centre or right, justified included, reads as 0.
    return a & Qt::AlignHCenter ? 1 : a & Qt::AlignRight ? 2 : 0;
}

bool CWMStatic::setAlignment(int index)
{
    const Qt::Alignment h = index == 1 ? Qt::AlignHCenter : index == 2 ? Qt::AlignRight : Qt::AlignLeft;
    // QLabel holds both directions in one value, so the vertical part is carried over; the
    // horizontal flag alone would drop it.
    QLabel::setAlignment(h | (QLabel::alignment() & Qt::AlignVertical_Mask));
    return true;
}

void CWMStatic::mousePressEvent(QMouseEvent *e)
{
    if (!RouteRightButton(m_owner, *e))
        QLabel::mousePressEvent(e);
}

// ---- CWMSeparator ----

CWMSeparator::CWMSeparator(QWidget *parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void CWMSeparator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, palette().color(QPalette::Button));
    const int w = r.width(), h = r.height();
    const QColor shadow = palette().color(QPalette::Dark), light = palette().color(QPalette::Light);
    // An etched line along the longer side, 8 pixels short of either end.
    if (w < h) {
        const int x = r.left() + (w - 1) / 2;
        p.setPen(shadow);
        p.drawLine(x, r.top() + 8, x, r.top() + 8 + h - 16 - 1);
        p.setPen(light);
        p.drawLine(x + 1, r.top() + 8, x + 1, r.top() + 8 + h - 16 - 1);
    } else {
        // For 100 by 10 pixels y is 4: the shadow runs from x 8 to 91 and the light line lies
        // right below it on row 5. A square takes this branch too.
        const int y = r.top() + (h - 1) / 2;
        p.setPen(shadow);
        p.drawLine(r.left() + 8, y, r.left() + 8 + w - 16 - 1, y);
        p.setPen(light);
        p.drawLine(r.left() + 8, y + 1, r.left() + 8 + w - 16 - 1, y + 1);
    }
}

void CWMSeparator::mousePressEvent(QMouseEvent *e)
{
    if (!RouteRightButton(m_owner, *e))
        QWidget::mousePressEvent(e);
}

} // namespace remotegui::ui

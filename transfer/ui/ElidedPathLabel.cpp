/*
 * Keeps the whole path and shows as much of it as the label's present width allows, cutting it
 * anew on every new path and every resize. The size hints depend on the font, not the text.
 */
#include "transfer/ui/ElidedPathLabel.h"

#include <QResizeEvent>

namespace transfer {

namespace {

// Room for a short path whatever the pane's width.
constexpr int kLeastCharacters = 12;

} // namespace

void ElidedPathLabel::setPath(const QString &path)
{
    m_path = path;
    setToolTip(path);
    showElided();
}

QSize ElidedPathLabel::sizeHint() const { return minimumSizeHint(); }

QSize ElidedPathLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    return {fontMetrics().averageCharWidth() * kLeastCharacters + m.left() + m.right(),
            fontMetrics().height() + m.top() + m.bottom()};
}

void ElidedPathLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    showElided();
}

void ElidedPathLabel::showElided()
{
    // Cut from m_path, not from the text shown, so widening the label brings characters back.
    setText(fontMetrics().elidedText(m_path, Qt::ElideMiddle, contentsRect().width()));
}

} // namespace transfer

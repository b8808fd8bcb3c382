/*
 * Makes a child label of the window and sizes it to its text before placing it four pixels inside
 * the top right corner.
 */
#include "app/widgets/CornerMark.h"

#include <QLabel>

namespace app::ui {

QLabel *ShowCornerMark(QWidget &window, const QString &text)
{
    auto *mark = new QLabel(text, &window);
    mark->setStyleSheet("QLabel { color: white; background: #c00000; padding: 2px 6px; }");
    mark->adjustSize();
    mark->move(window.width() - mark->width() - 4, 4);
    mark->show();
    mark->raise();
    return mark;
}

} // namespace app::ui

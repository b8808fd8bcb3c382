// The arrows that step a number field; see UpDownControl.h.
#include "shell/ui/UpDownControl.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app::ui {

// Steps the number held in a separate line edit. Clicks on the two buttons and Up or Down pressed
// in the field, caught by an event filter, both end in step(), which reads the field's text afresh
// and writes the result back. The field is held by reference, so it must live as long as the
// arrows can be used.
UpDownControl::UpDownControl(QLineEdit &buddy, QWidget *parent) : QWidget(parent), m_buddy(buddy)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const auto &[arrow, by] : {std::pair{Qt::UpArrow, 1}, std::pair{Qt::DownArrow, -1}}) {
        auto *button = new QToolButton(this);
        button->setArrowType(arrow);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(button, &QToolButton::clicked, this, [this, step = by] { this->step(step); });
        layout->addWidget(button);
    }
    m_buddy.installEventFilter(this);
}

void UpDownControl::setRange(int min, int max)
{
    // Bounds given in reverse are put in order, since std::clamp needs the lower one first.
    m_min = std::min(min, max);
    m_max = std::max(min, max);
}

void UpDownControl::step(int by)
{
    bool isNumber = false;
    const int now = m_buddy.text().trimmed().toInt(&isNumber);
    // With the range 0 to 100, a typed 250 stepped down becomes 100, and "abc" becomes 0.
    const int next = isNumber ? std::clamp(now + by, m_min, m_max) : m_min;
    m_buddy.setText(QString::number(next));
}

bool UpDownControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_buddy && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? 1 : -1);
            // Consumes the key, so the line edit does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace app::ui

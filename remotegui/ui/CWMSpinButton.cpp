/*
 * Lets the host set up a spin box, by one record or by single properties, and reports what happens
 * in it to the owner object. Value changes go out through one valueChanged connection, whether the
 * user, the host or a narrowed range caused them. Right presses on the frame and on the inner edit
 * meet in routeRightButton, whose answer stays in m_hostMenuShown until a following context menu
 * event uses it up.
 */
#include "remotegui/ui/CWMSpinButton.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <utility>

#include "remotegui/ui/ControlEvents.h"
#include "terminal/CWMObj.h"

namespace remotegui::ui {

using namespace terminal;

CWMSpinButton::CWMSpinButton(QWidget *parent) : QSpinBox(parent)
{
    setRange(0, 100);
    setValue(0);
    // The inner edit receives its own mouse events, so presses on the number reach this class
    // through eventFilter.
    lineEdit()->installEventFilter(this);
    connect(this, &QSpinBox::valueChanged, this, [this] {
        if (m_owner)
            m_owner->FireEvent(wEVENT_Change, nullptr);
    });
}

void CWMSpinButton::SetOwnerObj(CWMObj *owner)
{
    m_owner = owner;
    if (owner)
        for (uint16_t event : {wEVENT_Change, wEVENT_Click, wEVENT_KeyUp, wEVENT_KeyDown, wEVENT_KeyPress,
                               wEVENT_LostFocus, wEVENT_GotFocus})
            owner->EnableEvent(event, kEventNoCallback);
}

std::optional<int32_t> CWMSpinButton::setSpinProperty(int property, int32_t value)
{
    switch (property) {
    case HP_SPIN_VALUE: {
        // Hosts take -1 for "unchanged" when they set the value they already have.
        const int before = this->value();
        // The low 16 bits count, as a signed number, and QSpinBox then clamps them: 65535 becomes
        // -1, which a range of 0 to 100 shows as 0.
        setValue(int16_t(value));
        return before == int16_t(value) ? -1 : 0;
    }
    case HP_SPIN_MIN:
        setRange(int16_t(value), maximum());
        return 0;
    case HP_SPIN_MAX:
        // QSpinBox keeps the minimum when the new maximum lies below it. To go from 0..100 to
        // -300..-200 the minimum has to be set first; otherwise the range shrinks to 0..0 and then
        // grows to -300..0.
        setRange(minimum(), int16_t(value));
        return 0;
    case HP_SPIN_STEP:
        setSingleStep(value == 0 ? 1 : value);
        return 0;
    case HP_SPIN_HEXA:
        return 0; // the base comes with the host's spin record only
    default:
        return std::nullopt;
    }
}

std::optional<int> CWMSpinButton::initSpin(const SpinRecord &r)
{
    const int16_t low = int16_t(r.minimum), high = int16_t(r.maximum);
    // The range's ends are the host's as given (the upper may be the lower); QSpinBox wants
    // them in order.
    setRange(std::min(low, high), std::max(low, high));
    setDisplayIntegerBase((r.flags & 1) ? 16 : 10);
    setSingleStep(r.step == 0 ? 1 : r.step);
    // Comes after setRange because QSpinBox clamps to the range it has at that moment. With ends
    // given as 100 and 0, the range is 0..100 and a value of 250 becomes 100.
    setValue(std::min<int32_t>(r.value, std::max(low, high)));
    return 1;
}

std::optional<int32_t> CWMSpinButton::spinProperty(int property) const
{
    switch (property) {
    // The value is read back as an unsigned word, so -1 gives 65535, while the range's ends keep
    // their sign.
    case HP_SPIN_VALUE: return uint16_t(value());
    case HP_SPIN_MIN: return minimum();
    case HP_SPIN_MAX: return maximum();
    case HP_SPIN_STEP: return singleStep();
    case HP_SPIN_HEXA: return displayIntegerBase();
    default: return std::nullopt;
    }
}

void CWMSpinButton::keyPressEvent(QKeyEvent *e)
{
    // The key reaches the edit whatever the host did with it.
    ControlKeyDown(m_owner, *e);
    // The characters a key types, control characters (Enter, Ctrl+letter) too.
    if (!e->text().isEmpty() && (e->text()[0].isPrint() || e->text()[0].unicode() < 0x20))
        FireCharacter(m_owner, e->text()[0].unicode());
    QSpinBox::keyPressEvent(e);
}

void CWMSpinButton::keyReleaseEvent(QKeyEvent *e)
{
    ControlKeyUp(m_owner, *e);
    QSpinBox::keyReleaseEvent(e);
}

void CWMSpinButton::focusInEvent(QFocusEvent *e)
{
    QSpinBox::focusInEvent(e);
    FireGotFocus(m_owner);
}

void CWMSpinButton::focusOutEvent(QFocusEvent *e)
{
    QSpinBox::focusOutEvent(e);
    FireLostFocus(m_owner);
}

bool CWMSpinButton::routeRightButton(const QMouseEvent &event, QPoint at)
{
    // A press on the edit carries the edit's coordinates, so the event is rebuilt with the
    // position in the spin button.
    const QMouseEvent onSpin(event.type(), QPointF(at), event.globalPosition(), event.button(), event.buttons(),
                             event.modifiers());
    m_hostMenuShown = RouteRightButton(m_owner, onSpin);
    return m_hostMenuShown;
}

void CWMSpinButton::mousePressEvent(QMouseEvent *e)
{
    if (!routeRightButton(*e, e->position().toPoint()))
        QSpinBox::mousePressEvent(e);
}

void CWMSpinButton::contextMenuEvent(QContextMenuEvent *e)
{
    // Reading the flag also clears it, so one host menu holds back one menu of the spin box and
    // the next opens as usual.
    if (std::exchange(m_hostMenuShown, false))
        return e->accept();
    QSpinBox::contextMenuEvent(e);
}

bool CWMSpinButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        // True keeps the press from the edit; false lets it through to place the cursor as usual.
        return routeRightButton(*press, lineEdit()->mapToParent(press->position().toPoint()));
    }
    if (watched == lineEdit() && event->type() == QEvent::ContextMenu && m_hostMenuShown) {
        m_hostMenuShown = false;
        return true;
    }
    return QSpinBox::eventFilter(watched, event);
}

} // namespace remotegui::ui

/*
 * Shows a date and time edit with an optional check box and lets the host read and set it by
 * numbered properties or by text. Year, month, day, hour, minute and second are only staged when
 * set; kDateValue then checks them together and applies them, while reads of these parts come from
 * the edit itself. Changes made for the host run inside HostChange, which silences Notify, so that
 * only the user's changes reach the owner. m_state holds the chosen parts, ApplyState puts them on
 * the widgets, and FitWidth follows when automatic resizing is on.
 */
#include "remotegui/ui/CWMDateTime.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QStyleOption>
#include <cmath>
#include <cstdlib>

#include "remotegui/ui/ControlEvents.h"
#include "terminal/CWMObj.h"

namespace remotegui::ui {

using namespace terminal;

namespace {

// The platform counts days from 30 December 1899 (Julian day 2415019); host day 0 is a day later.
constexpr qint64 kPlatformDayZero = 2415019, kHostDayZero = kPlatformDayZero + 1;
// DateOfHostDay and setDateText both refuse dates outside this range.
const QDate kFirstDate(100, 1, 1), kLastDate(9999, 12, 31);

QString dateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // A short format such as dd.MM.yy becomes dd.MM.yyyy. The test is needed because replace would
    // also double each pair in a year that already has four digits.
    if (!format.contains("yyyy"))
        format.replace("yy", "yyyy");
    return format;
}

bool twelveHours(uint32_t state)
{
    // The 24-hour bit wins over the locale bit, and with neither set the clock has twelve hours.
    // For the locale, an AM/PM marker in its short time format decides.
    if (state & DTM_TIME24H)
        return false;
    if (state & DTM_TIME24HBYLOCALE)
        return QLocale().timeFormat(QLocale::ShortFormat).contains('A', Qt::CaseInsensitive);
    return true;
}

// Qt counts Monday as 1 and Sunday as 7: here 1 gives Sunday, 2 gives Monday (1) and 7 gives
// Saturday (6).
Qt::DayOfWeek qtWeekDay(int sundayFirst) { return sundayFirst == 1 ? Qt::Sunday : Qt::DayOfWeek(sundayFirst - 1); }

// The drop-down calendar with a Today button under the month; its size makes room for it.
class TodayCalendar final : public QCalendarWidget {
public:
    TodayCalendar(QWidget *parent, QPushButton *today) : QCalendarWidget(parent), m_today(today)
    {
        setGridVisible(true);
        setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        // Either way the button becomes a child of the calendar, which then owns and deletes it.
        if (QLayout *column = layout())
            column->addWidget(today);
        else
            today->setParent(this);
        connect(today, &QPushButton::clicked, this, [this] {
            setSelectedDate(QDate::currentDate());
            // A calendar sends activated when a day is confirmed with Enter or a double click, so
            // pressing Today counts as the same confirmation and not just as a moved selection.
            emit activated(QDate::currentDate());
        });
    }
    QSize sizeHint() const override { return withButton(QCalendarWidget::sizeHint()); }
    QSize minimumSizeHint() const override { return withButton(QCalendarWidget::minimumSizeHint()); }

private:
    QSize withButton(QSize calendar) const
    {
        const QSize button = m_today->sizeHint();
        // The button sits under the month, so heights add and the wider width counts: a 250 by 180
        // calendar with an 80 by 24 button needs 250 by 204.
        return {std::max(calendar.width(), button.width()), calendar.height() + button.height()};
    }
    QPushButton *m_today;
};

} // namespace

CWMDateTime::CWMDateTime(QWidget *parent)
    : QFrame(parent), m_check(new QCheckBox(this)), m_edit(new QDateTimeEdit(QDateTime::currentDateTime(), this)),
      m_today(new QPushButton(QStringLiteral("Today")))
{
    const QDateTime now = m_edit->dateTime();
    // The staged fields start from the time the edit shows, so a host that stages only some of
    // them gets a complete date and time.
    m_year = now.date().year(), m_month = now.date().month(), m_day = now.date().day();
    m_hour = now.time().hour(), m_minute = now.time().minute(), m_second = now.time().second();
    // Qt's 7 for Sunday becomes 1, its 1 for Monday becomes 2 and its 6 for Saturday becomes 7.
    m_firstWeekDay = QLocale().firstDayOfWeek() % 7 + 1;

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(m_check);
    row->addWidget(m_edit, 1);
    setFocusProxy(m_edit);
    m_check->setChecked(true);
    // The check box takes no focus, so keys and focus changes come from the edit alone, where the
    // event filter sees them.
    m_check->setFocusPolicy(Qt::NoFocus);

    m_edit->setCalendarPopup(true);
    m_edit->setCalendarWidget(new TodayCalendar(m_edit, m_today));

    m_edit->installEventFilter(this);
    connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, [this] { Notify(); });
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
        m_edit->setEnabled(on);
        Notify();
    });
    // Runs last because it needs the layout, both widgets and the toggled connection in place to
    // show the initial m_state.
    ApplyState();
}

void CWMDateTime::SetOwnerObj(CWMObj *owner)
{
    m_owner = owner;
    if (owner)
        for (uint16_t event : {wEVENT_LostFocus, wEVENT_GotFocus, wEVENT_KeyDown, wEVENT_KeyUp, wEVENT_Click,
                               wEVENT_Change})
            owner->EnableEvent(event, kEventNoCallback);
}

std::optional<QDate> CWMDateTime::DateOfHostDay(int32_t day)
{
    // Day 1 is 1 January 1900 and day 36525 is 1 January 2000; HostDayOf is the inverse and does
    // no range check.
    const QDate date = QDate::fromJulianDay(kHostDayZero + day);
    if (date < kFirstDate || date > kLastDate)
        return std::nullopt;
    return date;
}

int32_t CWMDateTime::HostDayOf(const QDate &date) { return int32_t(date.toJulianDay() - kHostDayZero); }

template <class Change>
void CWMDateTime::HostChange(Change change)
{
    // The former value is put back instead of false, so a nested call leaves an outer one still
    // silent.
    const bool before = m_hostChanging;
    m_hostChanging = true;
    change();
    m_hostChanging = before;
}

void CWMDateTime::Notify()
{
    if (m_hostChanging)
        return;
    FireButtonClick(m_owner, checkState());
}

QString CWMDateTime::controlText() const { return m_edit->text(); }

bool CWMDateTime::setTextColor(const QColor &colour)
{
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Text, colour);
    m_edit->setPalette(palette);
    return true;
}

bool CWMDateTime::setBackColor(const QColor &colour)
{
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, colour);
    m_edit->setPalette(palette);
    return true;
}

int CWMDateTime::checkState() const { return m_check->isChecked() ? 1 : 0; }

QWidget *CWMDateTime::focusTarget() { return m_edit; }

uint32_t CWMDateTime::GetState() const
{
    // The user can toggle the check box without m_state being touched, so the checked bit is taken
    // from the box and the other bits from m_state.
    return (m_state & ~DTM_CHECKED) | (m_check->isChecked() ? DTM_CHECKED : 0);
}

void CWMDateTime::ApplyState()
{
    HostChange([this] {
        // A format without a time would drop the time the field holds.
        const QDateTime held = m_edit->dateTime();
        m_check->setVisible(m_state & DTM_CHECKBOX);
        m_check->setChecked(m_state & DTM_CHECKED);
        // Must follow setChecked, whose toggled handler enables or disables the edit by the check
        // alone. Without a check box the field is enabled even when the checked bit is clear.
        m_edit->setEnabled(!(m_state & DTM_CHECKBOX) || (m_state & DTM_CHECKED));
        QStringList parts;
        // The date is also shown when neither part is chosen, so the display format is never
        // empty. With both parts the date comes first, then a space and the time.
        if ((m_state & DTM_DATE) || !(m_state & DTM_TIME))
            parts << dateFormat();
        if (m_state & DTM_TIME)
            parts << (twelveHours(m_state) ? QStringLiteral("h:mm:ss AP") : QStringLiteral("HH:mm:ss"));
        m_edit->setDisplayFormat(parts.join(' '));
        m_edit->setDateTime(held);
        m_edit->setCalendarPopup(m_state & DTM_DROPCALENDAR);
        m_edit->setButtonSymbols((m_state & (DTM_SPIN | DTM_DROPCALENDAR)) ? QAbstractSpinBox::UpDownArrows
                                                                           : QAbstractSpinBox::NoButtons);
    });
    if (m_autoResize)
        FitWidth();
}

void CWMDateTime::FitWidth()
{
    // The edit's own size hint keeps the width of the first format it had. With the calendar
    // it is drawn as a combo box, else as a spin box.
    const QSize text(m_edit->fontMetrics().horizontalAdvance(m_edit->text() + QStringLiteral("  ")), m_edit->height());
    int width = 0;
    if (m_edit->calendarPopup()) {
        QStyleOptionComboBox option;
        option.initFrom(m_edit);
        option.editable = true;
        width = m_edit->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, m_edit).width();
    } else {
        QStyleOptionSpinBox option;
        option.initFrom(m_edit);
        option.buttonSymbols = m_edit->buttonSymbols();
        option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp |
                             QStyle::SC_SpinBoxDown;
        width = m_edit->style()->sizeFromContents(QStyle::CT_SpinBox, &option, text, m_edit).width();
    }
    // Asks whether the check box itself was hidden; isVisible would also be false while the form
    // is not yet shown, and the width of the box would be missed.
    if (!m_check->isHidden())
        width += m_check->sizeHint().width() + layout()->spacing();
    resize(width, height());
}

std::optional<int32_t> CWMDateTime::setDateProperty(int property, int32_t value)
{
    // Redrawn at once, whether or not the value was accepted.
    const int32_t done = SetDateProperty(property, value);
    repaint();
    return done;
}

std::optional<int32_t> CWMDateTime::dateProperty(int property) const { return GetDateProperty(property); }

int32_t CWMDateTime::SetDateProperty(int property, int32_t value)
{
    // Staging checks nothing, since a field can be valid only together with others not yet set.
    // Year 2023, month 2 and day 30 each return 0, and the following kDateValue returns -1.
    auto stage = [](int &field, int32_t v) {
        field = v;
        return 0;
    };
    switch (property) {
    case kDateValue: {
        // The value argument is not used here. The staged fields stay after being applied and do
        // not follow the user's edits, so a later kDateValue uses the last staged number of each
        // field not staged again.
        const QDateTime staged(QDate(m_year, m_month, m_day), QTime(m_hour, m_minute, m_second));
        if (!staged.isValid() || staged.date() < m_edit->minimumDate() || staged.date() > m_edit->maximumDate())
            return -1;
        HostChange([&] { m_edit->setDateTime(staged); });
        return 0;
    }
    case kDateMinimum: case kDateMaximum: {
        const std::optional<QDate> date = DateOfHostDay(value);
        if (!date)
            return -1;
        // Qt pulls the current date into the new range and moves the other limit if the two would
        // cross, so this can change the shown date and has to be silent.
        HostChange([&] {
            if (property == kDateMinimum)
                m_edit->setMinimumDate(*date);
            else
                m_edit->setMaximumDate(*date);
        });
        return 0;
    }
    case kDateState: {
        const uint32_t chosen = uint32_t(value) & 0xFF, to = uint32_t(value) >> 8 & 0xFF;
        // Only chosen bits change: 0x4048 chooses 0x48 and sets it to 0x40, which checks the field
        // and removes its check box. Starting from GetState keeps a check the user made when the
        // host does not choose that bit.
        m_state = (GetState() & ~chosen) | (to & chosen);
        ApplyState();
        return 0;
    }
    case kDateFirstWeekDay:
        // Kept as the host gives it, 1 for Sunday; it reads the day back counted from 0.
        if (value < 1 || value > 7)
            return -1;
        m_firstWeekDay = value;
        m_edit->calendarWidget()->setFirstDayOfWeek(qtWeekDay(m_firstWeekDay));
        return 0;
    case kDateAutoResize:
        // Turning it on fits the width now, and from then on ApplyState fits it after each change
        // of state.
        m_autoResize = value != 0;
        if (m_autoResize)
            FitWidth();
        return 0;
    case kDateSeconds: {
        if (value < 0 || value >= 24 * 3600)
            return -1;
        // The date stays as it is and only the time changes: 3725 gives 1:02:05. The last value
        // accepted is 86399, which is 23:59:59.
        const QTime time(value / 3600, value % 3600 / 60, value % 60);
        HostChange([&] { m_edit->setTime(time); });
        return 0;
    }
    case kDateDay: return stage(m_day, value);
    case kDateHour: return stage(m_hour, value);
    case kDateMinute: return stage(m_minute, value);
    case kDateMonth: return stage(m_month, value);
    case kDateSecond: return stage(m_second, value);
    case kDateYear: return stage(m_year, value);
    case kDateTodayButton:
        m_todayShown = value != 0;
        // The button is greyed, not removed, and keeps its room in the calendar.
        m_today->setEnabled(m_todayShown);
        return 0;
    // Day of week and day of year also end here: they follow from the date and can only be read.
    default:
        return -1;
    }
}

int32_t CWMDateTime::GetDateProperty(int property) const
{
    // Fields that are staged but not yet applied do not show in what is read here.
    const QDateTime at = m_edit->dateTime();
    switch (property) {
    case kDateValue: return HostDayOf(at.date());
    case kDateMinimum: return HostDayOf(m_edit->minimumDate());
    case kDateMaximum: return HostDayOf(m_edit->maximumDate());
    case kDateState: return int32_t(GetState());
    case kDateFirstWeekDay: return m_firstWeekDay - 1;
    case kDateAutoResize: return m_autoResize ? 1 : 0;
    // Seconds since midnight, 0 to 86399, the same number that the set takes.
    case kDateSeconds: return QTime(0, 0).secsTo(at.time());
    case kDateDay: return at.date().day();
    case kDateWeekDay: return at.date().dayOfWeek() % 7 + 1; // 1 Sunday to 7 Saturday
    case kDateYearDay: return at.date().dayOfYear();
    case kDateHour: return at.time().hour();
    case kDateMinute: return at.time().minute();
    case kDateMonth: return at.date().month();
    case kDateSecond: return at.time().second();
    case kDateYear: return at.date().year();
    case kDateTodayButton: return m_todayShown ? 1 : 0;
    default: return -1;
    }
}

// The text forms carry the platform's own date value, not the host's day number: the whole
// days since 30 December 1899, and for a set a fraction of a day as the time.
void CWMDateTime::setDateText(int property, const std::string &text)
{
    char *end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Text that does not start with a number is ignored, while anything after the number is not
    // looked at. Infinite, NaN and very large values must be stopped before the cast to an
    // integer, which could not hold them.
    if (end == text.c_str() || !std::isfinite(value) || std::fabs(value) > 3e6)
        return;
    // The whole part is cut towards zero and the fraction counts forward without its sign: 2.5 is
    // noon on 1 January 1900, and -1.25 is 6:00 on 29 December 1899.
    const double days = std::trunc(value);
    const QDate date = QDate::fromJulianDay(kPlatformDayZero + qint64(days));
    if (date < kFirstDate || date > kLastDate)
        return;
    HostChange([&] {
        switch (property) {
        case kDateValue:
            // The fraction is rounded to a second, so 0.75 gives 18:00:00. Minimum and maximum use
            // the day alone.
            m_edit->setDateTime(QDateTime(date, QTime(0, 0).addSecs(int(std::fabs(value - days) * 86400.0 + 0.5))));
            break;
        case kDateMinimum: m_edit->setMinimumDate(date); break;
        case kDateMaximum: m_edit->setMaximumDate(date); break;
        default: break;
        }
    });
    repaint();
}

std::optional<std::string> CWMDateTime::dateText(int property) const
{
    QDate date;
    switch (property) {
    case kDateValue: date = m_edit->date(); break;
    case kDateMinimum: date = m_edit->minimumDate(); break;
    case kDateMaximum: date = m_edit->maximumDate(); break;
    default: return std::nullopt;
    }
    // Only whole days are given, also for the value: 1 January 2000 reads as 36526, one more than
    // its host day number.
    return std::to_string(date.toJulianDay() - kPlatformDayZero);
}

bool CWMDateTime::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Tab leaves the field for the next control in the host's tab order, as it leaves the
        // desktop's date picker; the editor itself would step through its day, month and year.
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        // The owner is asked first so that it hears of Tab too; a true result keeps the key from
        // the editor.
        return ControlKeyDown(m_owner, *key) || tab;
    }
    case QEvent::KeyRelease:
        return ControlKeyUp(m_owner, *static_cast<QKeyEvent *>(event));
    case QEvent::FocusIn:
        // Focus events are only reported; returning false lets the edit handle them as usual.
        FireGotFocus(m_owner);
        return false;
    case QEvent::FocusOut:
        FireLostFocus(m_owner);
        return false;
    default:
        return false;
    }
}

} // namespace remotegui::ui

// The host's date and time field: a date-time edit with its spin buttons or calendar drop-down
// and a check box in front as the check part, the parts chosen by the host. The host reads and
// writes it by numbered properties; a date crosses as a day number (day 0 is 31 December
// 1899), and a date and time can be staged field by field and then applied at once.
#pragma once

#include <QDateTime>
#include <QFrame>

#include "remotegui/ui/HostControl.h"

class QCheckBox;
class QDateTimeEdit;
class QPushButton;

namespace terminal {
class CWMObj;
}

namespace remotegui::ui {

// The parts and states of the field (property kDateState: low byte the bits to change, high
// byte their new values).
inline constexpr uint32_t DTM_SPIN = 0x01, DTM_DATE = 0x02, DTM_TIME = 0x04, DTM_CHECKBOX = 0x08,
                          DTM_DROPCALENDAR = 0x10, DTM_TIME24H = 0x20, DTM_CHECKED = 0x40,
                          DTM_TIME24HBYLOCALE = 0x80;

// The host's property numbers of the field.
enum DateProperty : int {
    kDateValue = 97, kDateMinimum, kDateMaximum, kDateState, kDateFirstWeekDay, kDateAutoResize, kDateSeconds,
    kDateDay, kDateWeekDay, kDateYearDay, kDateHour, kDateMinute, kDateMonth, kDateSecond, kDateYear,
    kDateTodayButton,
};

class CWMDateTime final : public QFrame, public HostControl {
public:
    explicit CWMDateTime(QWidget *parent);
    void SetOwnerObj(terminal::CWMObj *owner);

    QWidget *widget() override { return this; }
    terminal::WindowKind controlKind() const override { return terminal::WindowKind::DateTime; }
    QString controlText() const override;
    bool setTextColor(const QColor &colour) override;
    bool setBackColor(const QColor &colour) override;
    int checkState() const override;
    QWidget *focusTarget() override;
    std::optional<int32_t> setDateProperty(int property, int32_t value) override;
    std::optional<int32_t> dateProperty(int property) const override;
    void setDateText(int property, const std::string &text) override;
    std::optional<std::string> dateText(int property) const override;

    // Host day numbers: the platform's date value less one. Dates outside the years 100 to
    // 9999 have none.
    static std::optional<QDate> DateOfHostDay(int32_t day);
    static int32_t HostDayOf(const QDate &date);

    uint32_t GetState() const;
    QDateTimeEdit *editor() const { return m_edit; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // 0 when done, -1 when not.
    int32_t SetDateProperty(int property, int32_t value);
    int32_t GetDateProperty(int property) const;
    void ApplyState();
    // Automatic resizing: as wide as the parts shown need.
    void FitWidth();
    // The user changed the date, the time or the check: Click with the check state, else Change.
    void Notify();
    // The host's own changes raise nothing.
    template <class Change>
    void HostChange(Change change);

    QCheckBox *m_check;
    QDateTimeEdit *m_edit;
    QPushButton *m_today;
    terminal::CWMObj *m_owner = nullptr;
    uint32_t m_state = DTM_DATE | DTM_DROPCALENDAR | DTM_CHECKED | DTM_TIME24HBYLOCALE;
    bool m_autoResize = false;
    int m_firstWeekDay; // 1 Sunday to 7 Saturday, the locale's until the host sets it
    bool m_todayShown = true;
    bool m_hostChanging = false;
    // What the host staged; the construction's local date and time until it stages.
    int m_year, m_month, m_day, m_hour, m_minute, m_second;
};

} // namespace remotegui::ui

// Host date and time fields on real widgets (offscreen), built and read through the DWM test
// host's commands: the host's day numbers against GNU date, every property set and read back,
// the staged date and time, the text forms, the user's changes as the host's events, and the
// calendar with its Today button. Each form's picture is saved under <build>/grabs/.
#include "HostFormsFixture.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "remotegui/ui/CWMDateTime.h"
#include "tests/common/testprocess.h"

namespace remotegui::test {
namespace {

using dwmhost::Command;
using dwmhost::Longs;
using dwmhost::Words;
using namespace terminal;

constexpr int kForm = 1;

// GNU date's answer to a fixed command of the test, without its line end.
std::string GnuDate(const std::string &arguments)
{
    std::string out = orvextest::run("LC_ALL=C date -u " + arguments + " 2>/dev/null");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

TEST(HostDays, DayNumbersAreTheDaysAfter31December1899AsGnuDateCountsThem)
{
    if (GnuDate("-d '1899-12-31 UTC' +%Y-%m-%d") != "1899-12-31")
        GTEST_SKIP() << "GNU date is not installed";
    // The first and last dates the field takes, the 1900 leap question, the epoch, a leap day.
    for (int day : {-657435, -1, 0, 1, 59, 60, 61, 25568, 45350, 2958464}) {
        char offset[32];
        std::snprintf(offset, sizeof offset, "%+d days", day);
        const std::string expected = GnuDate("-d '1899-12-31 UTC " + std::string(offset) + "' +%Y-%m-%d");
        const std::optional<QDate> date = ui::CWMDateTime::DateOfHostDay(day);
        ASSERT_TRUE(date) << day;
        EXPECT_EQ(date->toString("yyyy-MM-dd").toStdString(), expected) << "host day " << day;
        EXPECT_EQ(ui::CWMDateTime::HostDayOf(*date), day);
    }
    // Outside the years 100 to 9999 a day number has no date.
    EXPECT_EQ(GnuDate("-d '1899-12-31 UTC -657436 days' +%Y-%m-%d"), "0099-12-31");
    EXPECT_FALSE(ui::CWMDateTime::DateOfHostDay(-657436));
    EXPECT_FALSE(ui::CWMDateTime::DateOfHostDay(2958465));
}

// A form with a date and time field, read and written by property number.
class DateForm : public HostForms {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Run(Command(2, Words({kForm, 10, 3, 36, 6, wCLASS_FORM, 0, -1, 0}))).header.rc, 0);
        before = QDateTime::currentDateTime();
        ASSERT_EQ(New(2, 1, 30, 1, wCLASS_DATE_TIME, kForm), kField);
        after = QDateTime::currentDateTime();
        field = WidgetOf<ui::CWMDateTime>(kField);
        ASSERT_TRUE(field);
    }
    int32_t Property(int code, int value, int action, int window = kField)
    {
        return Run(Command(106, Longs({window, code, value, action}))).header.rc;
    }
    int32_t Get(int code) { return Property(code, 0, 0); }
    int32_t Set(int code, int value) { return Property(code, value, 1); }
    // cwSetCaption and cwGetCaption by property number.
    int32_t SetCaption(int code, const std::string &text)
    {
        return Run(Command(114, Words({kField, 0, code, 0, 1})), {text}).header.rc;
    }
    std::string GetCaption(int code)
    {
        EXPECT_EQ(Run(Command(114, Words({kField, 0, code, 0, 0}))).header.rc, 0);
        const auto data = m_link->out.Next();
        return data ? std::string(data->body.begin(), data->body.end()) : std::string("(no data)");
    }
    // The check box in front and the calendar's Today button, as the user finds them.
    QCheckBox *CheckPart() const { return field->findChild<QCheckBox *>(); }
    QPushButton *TodayButton() const
    {
        for (QPushButton *b : field->findChildren<QPushButton *>())
            if (b->text() == "Today")
                return b;
        return nullptr;
    }

    static constexpr int kField = 2;
    ui::CWMDateTime *field = nullptr;
    QDateTime before, after;
};

TEST_F(DateForm, TabLeavesTheFieldInsteadOfSteppingThroughItsParts)
{
    ASSERT_EQ(New(2, 3, 10, 1, wCLASS_BUTTON, kForm), 3);
    QApplication::setActiveWindow(field->window());
    field->editor()->setFocus();
    ASSERT_TRUE(field->editor()->hasFocus());
    const QDateTime shown = field->editor()->dateTime();
    QTest::keyClick(field->editor(), Qt::Key_Tab);
    EXPECT_TRUE(WidgetOf<QPushButton>(3)->hasFocus()) << "the day, month and year are no stops of their own";
    QTest::keyClicks(QApplication::focusWidget(), "1999");
    EXPECT_EQ(field->editor()->dateTime(), shown);
    QTest::keyClick(WidgetOf<QPushButton>(3), Qt::Key_Backtab);
    EXPECT_TRUE(field->editor()->hasFocus());
}

TEST_F(DateForm, EveryPropertySetIsReadBack)
{
    using namespace ui;
    if (GnuDate("-d '2024-02-29 UTC' +%s").empty())
        GTEST_SKIP() << "GNU date is not installed";
    // The leap day staged field by field and applied at once.
    for (auto [code, value] : {std::pair{kDateYear, 2024}, {kDateMonth, 2}, {kDateDay, 29}, {kDateHour, 13},
                               {kDateMinute, 14}, {kDateSecond, 15}})
        EXPECT_EQ(Set(code, value), 0) << code;
    EXPECT_EQ(field->editor()->date(), QDate::currentDate()) << "staged values wait until they are applied";
    ASSERT_EQ(Set(kDateValue, 0), 0);
    EXPECT_EQ(field->editor()->dateTime(), QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15)));
    const int epochDays = std::stoi(GnuDate("-d '2024-02-29 UTC' +%s")) / 86400;
    EXPECT_EQ(Get(kDateValue), epochDays + 25568) << "1 January 1970 is host day 25568";
    const std::pair<int, int> reads[] = {
        {kDateYear, 2024}, {kDateMonth, 2}, {kDateDay, 29}, {kDateHour, 13}, {kDateMinute, 14}, {kDateSecond, 15},
        {kDateSeconds, 13 * 3600 + 14 * 60 + 15},
        {kDateWeekDay, std::stoi(GnuDate("-d 2024-02-29 +%w")) + 1},
        {kDateYearDay, std::stoi(GnuDate("-d 2024-02-29 +%j"))},
    };
    for (auto [code, expected] : reads)
        EXPECT_EQ(Get(code), expected) << code;

    // 30 February cannot be applied; the field keeps its date.
    EXPECT_EQ(Set(kDateDay, 30), 0);
    EXPECT_EQ(Set(kDateValue, 0), -1);
    EXPECT_EQ(Get(kDateDay), 29);
    EXPECT_EQ(Set(kDateWeekDay, 3), -1) << "the week day is read only";
    EXPECT_EQ(Set(kDateYearDay, 3), -1);

    EXPECT_EQ(Set(kDateSeconds, 3723), 0);
    EXPECT_EQ(field->editor()->time(), QTime(1, 2, 3));
    EXPECT_EQ(Get(kDateHour), 1);
    EXPECT_EQ(Set(kDateSeconds, 24 * 3600), -1);

    EXPECT_EQ(Set(kDateMinimum, 0), 0);
    EXPECT_EQ(field->editor()->minimumDate(), QDate(1899, 12, 31));
    EXPECT_EQ(Get(kDateMinimum), 0);
    EXPECT_EQ(Set(kDateMaximum, 2958464), 0);
    EXPECT_EQ(Get(kDateMaximum), 2958464);
    EXPECT_EQ(Set(kDateMaximum, 2958465), -1) << "past 9999";

    // The first day of the week is kept as the host gives it (1 Sunday) and read back less one.
    struct WeekDay {
        int set, answer, read;
        Qt::DayOfWeek shown;
    };
    for (const WeekDay &w : {WeekDay{2, 0, 1, Qt::Monday}, WeekDay{1, 0, 0, Qt::Sunday}, WeekDay{7, 0, 6, Qt::Saturday},
                             WeekDay{0, -1, 6, Qt::Saturday}, WeekDay{8, -1, 6, Qt::Saturday}}) {
        SCOPED_TRACE(w.set);
        EXPECT_EQ(Set(kDateFirstWeekDay, w.set), w.answer);
        EXPECT_EQ(Get(kDateFirstWeekDay), w.read);
        EXPECT_EQ(field->editor()->calendarWidget()->firstDayOfWeek(), w.shown);
    }
    EXPECT_EQ(Set(kDateAutoResize, 1), 0);
    EXPECT_EQ(Get(kDateAutoResize), 1);
    EXPECT_EQ(Set(kDateTodayButton, 0), 0);
    EXPECT_EQ(Get(kDateTodayButton), 0);
    EXPECT_FALSE(TodayButton()->isEnabled());
    EXPECT_EQ(Set(kDateTodayButton, 1), 0);
    EXPECT_TRUE(TodayButton()->isEnabled());

    // Parts and states: the low byte chooses, the high byte gives the new values.
    EXPECT_EQ(Set(kDateState, 0x0010), 0);
    EXPECT_FALSE(field->editor()->calendarPopup());
    EXPECT_EQ(Get(kDateState) & DTM_DROPCALENDAR, 0);
    EXPECT_EQ(Set(kDateState, 0x1010), 0);
    EXPECT_TRUE(field->editor()->calendarPopup());
    EXPECT_EQ(Set(kDateState, 0x2424), 0);
    EXPECT_EQ(field->editor()->time(), QTime(1, 2, 3)) << "the time set while it was not shown";
    EXPECT_TRUE(field->editor()->displayFormat().endsWith("HH:mm:ss")) << field->editor()->displayFormat().toStdString();
    EXPECT_EQ(Set(kDateState, 0x00A0), 0);
    EXPECT_TRUE(field->editor()->displayFormat().endsWith("h:mm:ss AP")) << "neither 24 hours nor the locale's";
    EXPECT_EQ(Set(kDateState, 0x8080), 0);
    EXPECT_EQ(Set(kDateState, 0x0808), 0);
    EXPECT_FALSE(CheckPart()->isHidden());
    EXPECT_EQ(Set(kDateState, 0x0040), 0);
    EXPECT_FALSE(CheckPart()->isChecked());
    EXPECT_FALSE(field->editor()->isEnabled()) << "an unchecked field takes no date";
    EXPECT_EQ(Get(kDateState), int(DTM_DATE | DTM_TIME | DTM_CHECKBOX | DTM_DROPCALENDAR | DTM_TIME24HBYLOCALE));
    EXPECT_EQ(Set(kDateState, 0x4040), 0);
    EXPECT_TRUE(field->editor()->isEnabled());

    EXPECT_EQ(Property(kDateValue, 0, 0, kForm), -2) << "a form has no date";
    EXPECT_TRUE(Events().empty()) << "the host's own changes raise nothing";
    QApplication::processEvents();
    SaveGrab(*WidgetOf<QWidget>(kForm), "remotegui_date_time");
}

TEST_F(DateForm, ApplyingWithoutStagingGivesTheDateAndTimeOfTheFieldsMaking)
{
    ASSERT_EQ(Set(ui::kDateSeconds, 0), 0);
    ASSERT_EQ(Set(ui::kDateValue, 0), 0);
    const QDateTime shown = field->editor()->dateTime();
    EXPECT_GE(shown, before.addMSecs(-before.time().msec()));
    EXPECT_LE(shown, after);
}

TEST_F(DateForm, TheTextFormsCarryThePlatformsDateValue)
{
    // 45351 days after 30 December 1899 is the leap day of 2024, host day 45350.
    EXPECT_EQ(SetCaption(ui::kDateValue, "45351"), 0);
    EXPECT_EQ(field->editor()->date(), QDate(2024, 2, 29));
    EXPECT_EQ(Get(ui::kDateValue), 45350);
    EXPECT_EQ(GetCaption(ui::kDateValue), std::string("45351", 6));
    EXPECT_EQ(SetCaption(ui::kDateMinimum, "2"), 0);
    EXPECT_EQ(Get(ui::kDateMinimum), 1);
    EXPECT_EQ(GetCaption(ui::kDateMinimum), std::string("2", 2));
    EXPECT_EQ(SetCaption(ui::kDateValue, "soon"), 0) << "not a number: nothing changes";
    EXPECT_EQ(field->editor()->date(), QDate(2024, 2, 29));
}

TEST_F(DateForm, TheUsersChangesReachTheHostAsClickWithTheCheckState)
{
    ASSERT_EQ(Set(ui::kDateState, 0x0808), 0);
    Listen(kField, wEVENT_Click);
    QTest::mouseClick(CheckPart(), Qt::LeftButton);
    auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, wEVENT_Click);
    EXPECT_EQ(events[0].wParam1, 0) << "unchecked";
    QTest::mouseClick(CheckPart(), Qt::LeftButton);
    events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].wParam1, 1);

    // The arrow steps the day; a host that takes KeyDown takes a typed digit before the field.
    QApplication::setActiveWindow(WidgetOf<QWidget>(kForm));
    field->editor()->setFocus();
    field->editor()->setCurrentSection(QDateTimeEdit::DaySection);
    const QDate start = field->editor()->date();
    QTest::keyClick(field->editor(), Qt::Key_Up);
    EXPECT_EQ(field->editor()->date(), start.addDays(1));
    events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, wEVENT_Click);
    Listen(kField, wEVENT_KeyDown);
    QTest::keyClick(field->editor(), Qt::Key_2);
    EXPECT_EQ(field->editor()->date(), start.addDays(1));
    events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, wEVENT_KeyDown);
    EXPECT_EQ(events[0].wParam1, '2');

    // Without a Click listener the change is Change.
    ASSERT_EQ(New(2, 3, 30, 1, wCLASS_DATE_TIME, kForm), 3);
    Listen(3, wEVENT_Change);
    WidgetOf<ui::CWMDateTime>(3)->editor()->setFocus();
    QTest::keyClick(WidgetOf<ui::CWMDateTime>(3)->editor(), Qt::Key_Down);
    events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, wEVENT_Change);
    EXPECT_EQ(events[0].window, 3);
}

TEST_F(DateForm, TheCalendarDropsDownWithItsTodayButton)
{
    ASSERT_EQ(Set(ui::kDateTodayButton, 0), 0);
    QDateTimeEdit *editor = field->editor();
    QApplication::setActiveWindow(WidgetOf<QWidget>(kForm));
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(editor->width() - 6, editor->height() / 2));
    QWidget *popup = editor->calendarWidget()->window();
    ASSERT_TRUE(popup->isVisible()) << "the arrow opens the calendar";
    EXPECT_FALSE(TodayButton()->isEnabled());
    EXPECT_TRUE(TodayButton()->isVisible());
    QApplication::processEvents();
    SaveGrab(*popup, "remotegui_date_time_calendar");
    popup->hide();
}

} // namespace
} // namespace remotegui::test

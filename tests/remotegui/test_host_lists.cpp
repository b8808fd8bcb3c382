// Host lists, trees and spin buttons on real widgets (offscreen), built and read
// through the DWM test host's commands: entries, selections and the host's columns, sorting and
// editing in place, appends at any size, warnings, pictures of the image lists, and the events
// the user's choices raise. Each form's picture is saved under <build>/grabs/.
#include "HostFormsFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <time.h>

#include "remotegui/PropertyNames.h"
#include "remotegui/ui/CQuilledit.h"
#include "remotegui/ui/CWMCBox.h"
#include "remotegui/ui/CWMListCtrl.h"
#include "remotegui/ui/CWMSpinButton.h"
#include "remotegui/ui/CWMTreeCtrl.h"
#include "remotegui/ui/PictureBoxControl.h"
#include "remotegui/ui/SimpleControls.h"
#include "tests/common/testprocess.h"

namespace remotegui::test {
namespace {

using dwmhost::Bytes;
using dwmhost::Longs;
using dwmhost::Words;
using dwmhost::Command;
using namespace terminal;

// The form every case opens.
constexpr int kForm = 1;

class FruitForm : public HostForms {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Run(Command(2, Words({kForm, 10, 3, 30, 8, wCLASS_FORM, 0, -1, 0}))).header.rc, 0);
        ASSERT_EQ(New(2, 1, 20, 6, wCLASS_COMBO_BOX, kForm), kCombo);
        box = WidgetOf<ui::CWMCBox>(kCombo);
        ASSERT_TRUE(box);
    }

    using HostForms::SetList;
    int32_t SetList(uint16_t kind, const std::vector<std::string> &texts) { return SetList(kCombo, kind, texts); }
    Sel Selection(int window = kCombo) { return HostForms::Selection(window); }
    std::optional<std::string> Item(int index, int window = kCombo) { return HostForms::Item(index, window); }

    static constexpr int kCombo = 2;
    ui::CWMCBox *box = nullptr;
};

TEST_F(FruitForm, TheListsItemsBecomeEntriesAndTheSelectionIsTheHostIndex)
{
    // The second host item has no text: entries 0, 1, 2 are host items 0, 2, 3.
    ASSERT_EQ(SetList(2, {"#I1;Apples", "", "#+1;Pears", "#C0x1F;Plums"}), 0);
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), "Apples");
    EXPECT_EQ(box->itemText(2), "Plums") << "nothing of the hexadecimal number stays";
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_EQ(Selection(), Sel(3, 3));
    EXPECT_EQ(Run(Command(83, Words({kCombo, 1}))).header.rc, 0);
    EXPECT_EQ(box->currentIndex(), 1);
    EXPECT_EQ(Selection(), Sel(2, 3));
    EXPECT_EQ(Run(Command(83, Words({kCombo, -1}))).header.rc, 0);
    EXPECT_EQ(Selection(), Sel(-1, 3)) << "none selected";
    EXPECT_EQ(Item(1), std::string("Pears", 6));
    EXPECT_EQ(Item(7), std::nullopt);
    EXPECT_TRUE(Events().empty()) << "the host's own selection raises nothing";
}

TEST_F(FruitForm, SetItemReplacesAppendsAndDeletes)
{
    ASSERT_EQ(SetList(0, {"Apples", "Pears", "Plums"}), 0);
    auto setItem = [this](int index, const std::string &text) {
        return Run(Command(85, Words({kCombo, index})), {text}).header.rc;
    };
    EXPECT_EQ(setItem(3, "Cherries"), 0) << "index = count appends";
    EXPECT_EQ(box->count(), 4);
    EXPECT_EQ(setItem(5, "Figs"), -1) << "past the end";
    EXPECT_EQ(box->count(), 4);
    EXPECT_EQ(setItem(1, "#-2;Quinces"), 0);
    EXPECT_EQ(box->itemText(1), "Quinces");
    EXPECT_EQ(box->itemData(1, Qt::UserRole + 1).toInt(), 2) << "the level indents";
    EXPECT_EQ(setItem(0, ""), 0) << "an empty text deletes";
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), "Quinces");
    // A label has no items.
    ASSERT_EQ(New(2, 4, 10, 1, wCLASS_LABEL, kForm, "x"), 3);
    EXPECT_EQ(Run(Command(85, Words({3, 0})), {"y"}).header.rc, -1);
    EXPECT_EQ(Run(Command(86, Words({3, 0}))).header.rc, -1);
}

TEST_F(FruitForm, TheUsersChoiceReachesTheHostAsChangeAndClick)
{
    ASSERT_EQ(SetList(0, {"Apples", "", "Pears", "Plums"}), 0);
    Listen(kCombo, wEVENT_Change);
    Listen(kCombo, wEVENT_Click);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    const auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, wEVENT_Change);
    EXPECT_EQ(events[0].wParam1, 2) << "entry 1 is host item 2";
    EXPECT_EQ(events[1].event, wEVENT_Click);
    EXPECT_EQ(events[1].wParam1, 2);
    box->showPopup();
    QApplication::processEvents();
    SaveGrab(*WidgetOf<QWidget>(kForm), "remotegui_combo_box");
    if (QWidget *popup = box->view()->window())
        SaveGrab(*popup, "remotegui_combo_box_list");
    box->hidePopup();
}

TEST_F(FruitForm, AListShowsRuleRowsAndTheHostsColumns)
{
    ASSERT_EQ(New(2, 3, 26, 5, wCLASS_LIST_BOX, kForm), 3);
    auto *list = WidgetOf<ui::CWMListCtrl>(3);
    ASSERT_TRUE(list);
    ASSERT_EQ(SetList(3, 0xFFFF, {"Apples", "-----", "Pears", "=====", "Plums"}), 0);
    ASSERT_EQ(list->topLevelItemCount(), 5);
    EXPECT_EQ(list->topLevelItem(1)->text(0), "---");
    EXPECT_EQ(ui::CWMListCtrl::RuleKind(*list->topLevelItem(3)), 2);
    EXPECT_EQ(Selection(3), Sel(-1, 5)) << "none selected is -1, not row 0";
    EXPECT_TRUE(list->isHeaderHidden());
    // The arrow keys step over rule rows; the user's row reaches the host.
    Listen(3, wEVENT_Change);
    Listen(3, wEVENT_Click);
    list->setFocus();
    ASSERT_EQ(Run(Command(83, Words({3, 0}))).header.rc, 0);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(2));
    EXPECT_EQ(Selection(3), Sel(2, 5));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(4)).center());
    EXPECT_EQ(Selection(3), Sel(4, 5));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(3)).center());
    EXPECT_EQ(Selection(3), Sel(4, 5)) << "a rule row takes no click";
    std::vector<std::pair<uint16_t, uint16_t>> got;
    for (const auto &e : Events())
        got.push_back({e.event, e.wParam1});
    const std::vector<std::pair<uint16_t, uint16_t>> want = {
        {wEVENT_Change, 1}, {wEVENT_Change, 2}, {wEVENT_Change, 4}, {wEVENT_Click, 4}};
    EXPECT_EQ(got, want);
    SaveGrab(*WidgetOf<QWidget>(kForm), "remotegui_list_rules");

    // Column items (flag 4) name the columns by their level; plain items of column 1 fill
    // the last row.
    ASSERT_EQ(SetList(3, 1, {"#F0x0C;#+0;Fruit", "#F0x24;#+1;Price", "Apples", "#+1;1.20", "Pears", "#+1;0.95"}),
              0);
    ASSERT_EQ(list->columnCount(), 2);
    EXPECT_FALSE(list->isHeaderHidden());
    EXPECT_EQ(list->headerItem()->text(1), "Price");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(1), "0.95");
    EXPECT_EQ(list->topLevelItem(1)->textAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(Selection(3), Sel(-1, 2));
    ASSERT_EQ(Run(Command(83, Words({3, 1}))).header.rc, 0);
    EXPECT_EQ(Selection(3), Sel(4, 2)) << "row 1 is host item 4";
    EXPECT_EQ(Item(4, 3).value_or(""), std::string("Pears", 6));
    QApplication::processEvents();
    SaveGrab(*WidgetOf<QWidget>(kForm), "remotegui_list_columns");
}

// HP_LIST_SORT_COL and HP_LIST_SORTBY sort the rows by a column and key, the host's indexes
// staying with their rows and the sort staying over a new list; HP_LIST_EDIT lets the user
// edit a column's cells, which become the items' texts and raise Change.
TEST_F(FruitForm, AListSortsByTheHostsColumnAndKeyAndEditsACellInPlace)
{
    ASSERT_EQ(New(2, 3, 26, 5, wCLASS_LIST_BOX, kForm), 3);
    auto *list = WidgetOf<ui::CWMListCtrl>(3);
    ASSERT_TRUE(list);
    const std::vector<std::string> fruit = {"#F0x0C;#+0;Fruit", "#F0x24;#+1;Price", "Pears", "#+1;10.5",
                                            "apples", "#+1;9", "Plums", "#+1;100"};
    ASSERT_EQ(SetList(3, 0xFFFF, fruit), 0);
    auto property = [this](int code, int value, int action) {
        return Run(Command(106, Longs({3, code, value, action}))).header.rc;
    };
    auto column = [&](int c) {
        std::vector<std::string> shown;
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            shown.push_back(list->topLevelItem(r)->text(c).toStdString());
        return shown;
    };
    using Texts = std::vector<std::string>;
    struct Case {
        const char *what;
        int sortColumn, key;
        Texts fruitShown;
    };
    const Case cases[] = {
        {"by name", 1, 0, {"apples", "Pears", "Plums"}},
        {"by name, descending", 1, 1, {"Plums", "Pears", "apples"}},
        {"by price as text", 2, 0, {"Pears", "Plums", "apples"}},
        {"by price as a number", 2, 2, {"apples", "Pears", "Plums"}},
        {"by price as a number, descending", 2, 3, {"Plums", "Pears", "apples"}},
        {"the host's order", 0, 0, {"Pears", "apples", "Plums"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(property(HP_LIST_SORTBY, c.key, 1), 0);
        ASSERT_EQ(property(HP_LIST_SORT_COL, c.sortColumn, 1), 0);
        EXPECT_EQ(property(HP_LIST_SORT_COL, 0, 0), c.sortColumn);
        EXPECT_EQ(column(0), c.fruitShown);
        // The host's index of a row is the item's, wherever the row went.
        const auto at = std::find(c.fruitShown.begin(), c.fruitShown.end(), "Plums") - c.fruitShown.begin();
        list->setCurrentItem(list->topLevelItem(int(at)));
        EXPECT_EQ(Selection(3).first, 6);
    }
    EXPECT_EQ(property(HP_LIST_SORT_COL, 3, 1), -1) << "a column the list has not";
    // The host's sort stays over a new list.
    ASSERT_EQ(property(HP_LIST_SORTBY, 2, 1), 0);
    ASSERT_EQ(property(HP_LIST_SORT_COL, 2, 1), 0);
    ASSERT_EQ(SetList(3, 0xFFFF, fruit), 0);
    EXPECT_EQ(column(0), (Texts{"apples", "Pears", "Plums"}));

    // The price of the second row, edited by the user: its item is host item 3.
    Listen(3, wEVENT_Change);
    EXPECT_EQ(Events().size(), 0u);
    QTreeWidgetItem *pears = list->topLevelItem(1);
    list->setCurrentItem(pears);
    Events();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F2);
    EXPECT_FALSE(qobject_cast<QLineEdit *>(QApplication::focusWidget())) << "no column may be edited yet";
    ASSERT_EQ(property(HP_LIST_EDIT, 2, 1), 0);
    EXPECT_EQ(property(HP_LIST_EDIT, 0, 0), 2);
    QTest::keyClick(list, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "11.25");
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands its text over once the key's event is done.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pears->text(1) == "11.25"; }));
    const auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, wEVENT_Change);
    EXPECT_EQ(events[0].wParam1, 3) << "the item of the edited cell";
    EXPECT_EQ(Item(3, 3).value_or(""), std::string("11.25", 6));
    SaveGrab(*WidgetOf<QWidget>(kForm), "remotegui_list_sorted");
}

// What a list shows: the header's names, then each row's cells with their alignment.
std::vector<std::string> ShownRows(const ui::CWMListCtrl &list)
{
    std::vector<std::string> shown;
    std::string header = list.isHeaderHidden() ? "(no header)" : "";
    for (int c = 0; c < list.columnCount() && !list.isHeaderHidden(); ++c)
        header += list.headerItem()->text(c).toStdString() + "|";
    shown.push_back(header);
    for (int r = 0; r < list.topLevelItemCount(); ++r) {
        const QTreeWidgetItem *row = list.topLevelItem(r);
        std::string cells = std::to_string(ui::CWMListCtrl::RuleKind(*row)) + ":";
        for (int c = 0; c < list.columnCount(); ++c)
            cells += row->text(c).toStdString() + "@" +
                     std::to_string(int(row->textAlignment(c) & Qt::AlignHorizontal_Mask)) + "|";
        shown.push_back(cells);
    }
    return shown;
}

TEST_F(FruitForm, RowsAppendedToAListWithColumnsShowAsAWholeFillShowsThem)
{
    ASSERT_EQ(New(2, 3, 26, 5, wCLASS_LIST_BOX, kForm), 3);
    auto *list = WidgetOf<ui::CWMListCtrl>(3);
    ASSERT_TRUE(list);
    struct Case {
        const char *name;
        std::vector<std::string> head, rows;
    };
    const Case cases[] = {
        {"host columns", {"#F0x0C;#+0;Fruit", "#F0x24;#+1;Price"},
         {"Apples", "#+1;1.20", "Pears", "#+1;0.95", "-----", "Watermelon", "#+1;12.50", "Figs"}},
        {"text columns", {"[Fruit       Price]", "Apples        1.20"},
         {"Pears         0.95", "-----", "Watermelon   12.50", "Figs          3.05", "Plums"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> all = c.head;
        all.insert(all.end(), c.rows.begin(), c.rows.end());
        ASSERT_EQ(SetList(3, 0xFFFF, all), 0);
        const std::vector<std::string> whole = ShownRows(*list);
        ASSERT_EQ(Run(Command(83, Words({3, int(all.size()) - 2}))).header.rc, 0);
        const Sel selectedWhole = Selection(3);

        ASSERT_EQ(SetList(3, 0xFFFF, c.head), 0);
        for (size_t i = 0; i < c.rows.size(); ++i)
            ASSERT_EQ(Run(Command(85, Words({3, int(c.head.size() + i)})), {c.rows[i]}).header.rc, 0) << i;
        // The rows appended join the view a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ShownRows(*list) == whole; }));
        EXPECT_EQ(ShownRows(*list), whole);
        ASSERT_EQ(Run(Command(83, Words({3, int(all.size()) - 2}))).header.rc, 0);
        EXPECT_EQ(Selection(3), selectedWhole);
        // Every cell fits its column.
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            for (int col = 0; col < list->columnCount(); ++col)
                EXPECT_GE(list->columnWidth(col), list->fontMetrics().horizontalAdvance(list->topLevelItem(r)->text(col)));
    }
}

TEST_F(FruitForm, AppendingToAListWithColumnsCostsTheSameAtAnySize)
{
    ASSERT_EQ(New(2, 3, 26, 5, wCLASS_LIST_BOX, kForm), 3);
    ASSERT_EQ(SetList(3, 0xFFFF, {"#F0x0C;#+0;Fruit", "#F0x24;#+1;Price"}), 0);
    // 10,000 rows of two cells, timed in laps of 1,000 rows; a whole fill per row would
    // make the last lap thousands of times the first. The events run between the host's
    // commands, as they do in the program (the view lays its rows out then).
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::vector<Clock::duration> laps;
    auto lapStart = start;
    for (int row = 0; row < 10000; ++row) {
        const int index = 2 + 2 * row;
        ASSERT_EQ(Run(Command(85, Words({3, index})), {"Fruit " + std::to_string(row)}).header.rc, 0);
        ASSERT_EQ(Run(Command(85, Words({3, index + 1})), {"#+1;" + std::to_string(row % 97) + ".50"}).header.rc, 0);
        QApplication::processEvents();
        ASSERT_LT(Clock::now() - start, std::chrono::seconds(60)) << "after " << row + 1 << " rows";
        if ((row + 1) % 1000 == 0) {
            laps.push_back(Clock::now() - lapStart);
            lapStart = Clock::now();
        }
    }
    // The rows appended join the view a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return WidgetOf<ui::CWMListCtrl>(3)->topLevelItemCount() == 10000; }));
    EXPECT_LT(laps.back(), 3 * laps.front() + std::chrono::milliseconds(500));
}

// Processor time of this process so far (the view's work included, wherever it runs).
std::chrono::nanoseconds ProcessorTime()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// 20,000 rows appended to a list sorted by the host or by the user's click on its header: each
// costs the same however many came before, they end at their sorted places with their host
// indexes, and a new sort key over all of them is quick.
TEST_F(FruitForm, AppendingToASortedListCostsTheSameAtAnySizeAndKeepsTheOrder)
{
    struct Case {
        const char *what;
        bool headerClick;
        int key; // the host's sort key: 1 descending
    };
    const Case cases[] = {{"sorted by the host, descending", false, 1}, {"sorted by a header click", true, 0}};
    int window = 3;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(New(2, 3, 26, 5, wCLASS_LIST_BOX, kForm), window);
        auto *list = WidgetOf<ui::CWMListCtrl>(window);
        ASSERT_TRUE(list);
        auto property = [&](int code, int value) { return Run(Command(106, Longs({window, code, value, 1}))).header.rc; };
        ASSERT_EQ(SetList(window, 0xFFFF, {"#F0x0C;#+0;Fruit", "Fruit 0"}), 0);
        if (c.headerClick) {
            ASSERT_FALSE(list->isHeaderHidden());
            const QHeaderView *header = list->header();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        } else {
            ASSERT_EQ(property(HP_LIST_SORTBY, c.key), 0);
            ASSERT_EQ(property(HP_LIST_SORT_COL, 1), 0);
        }
        ASSERT_EQ(Run(Command(106, Longs({window, HP_LIST_SORT_COL, 0, 0}))).header.rc, 1) << "the list is sorted";
        // Texts in a scrambled order, timed in laps of 1,000 rows; a whole sort per row makes
        // the last lap many times the first.
        constexpr int kRows = 20000;
        std::vector<std::chrono::nanoseconds> laps;
        auto lapStart = ProcessorTime();
        const auto wallStart = std::chrono::steady_clock::now();
        for (int row = 1; row <= kRows; ++row) {
            const std::string text = (row % 3 ? "fruit " : "Fruit ") + std::to_string(row * 7919 % 100003);
            ASSERT_EQ(Run(Command(85, Words({window, row + 1})), {text}).header.rc, 0) << row;
            QApplication::processEvents();
            ASSERT_LT(std::chrono::steady_clock::now() - wallStart, std::chrono::seconds(120)) << "after " << row;
            if (row % 1000 == 0) {
                laps.push_back(ProcessorTime() - lapStart);
                lapStart = ProcessorTime();
            }
        }
        // The quickest of the first laps against the quickest of the last: a lap that another
        // process slowed (its caches, its memory bus) does not decide.
        const auto firstLaps = *std::min_element(laps.begin(), laps.begin() + 3);
        const auto lastLaps = *std::min_element(laps.end() - 3, laps.end());
        EXPECT_LE(lastLaps, 2 * firstLaps) << "first laps " << firstLaps.count() / 1000000 << " ms, last "
                                           << lastLaps.count() / 1000000 << " ms";
        // The rows appended join the view a moment later, in order.
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->topLevelItemCount() == kRows + 1; }));
        bool descending = !c.headerClick && (c.key & 1);
        auto inOrder = [&] {
            for (int r = 1; r < list->topLevelItemCount(); ++r) {
                const QString a = list->topLevelItem(r - 1)->text(0), b = list->topLevelItem(r)->text(0);
                const int order = QString::compare(a, b, Qt::CaseInsensitive);
                if (descending ? order < 0 : order > 0)
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(inOrder());
        // Each row is its own host item's: a row chosen tells the host the item of its text.
        for (int r : {0, 1, kRows / 2, kRows}) {
            list->setCurrentItem(list->topLevelItem(r));
            const int host = Selection(window).first;
            EXPECT_EQ(Item(host, window).value_or("?").c_str(), list->topLevelItem(r)->text(0).toStdString()) << r;
        }
        // Another sort key over all the rows costs about what Qt's own sort of a list of the same
        // rows costs: as much in a build without sanitizers, several times more with them (they
        // check our code, not Qt's); a sort row by row would cost thousands of times more.
        // Processor time, so that a loaded machine does not count against either.
        QTreeWidget plainList;
        plainList.setGeometry(list->geometry());
        QList<QTreeWidgetItem *> plainRows;
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            plainRows.push_back(new QTreeWidgetItem(QStringList{list->topLevelItem(r)->text(0)}));
        plainList.addTopLevelItems(plainRows);
        plainList.show();
        const auto plainStart = ProcessorTime();
        plainList.sortItems(0, descending ? Qt::AscendingOrder : Qt::DescendingOrder);
        const auto plainCost = ProcessorTime() - plainStart;
        const auto sortStart = ProcessorTime();
        ASSERT_EQ(property(HP_LIST_SORTBY, c.headerClick ? 1 : 0), 0);
        if (c.headerClick) {
            ASSERT_EQ(property(HP_LIST_SORT_COL, 1), 0);
        }
        const auto sortCost = ProcessorTime() - sortStart;
        std::printf("sort key changed over %d rows in %.3f s of processor time, Qt's sort of them %.3f s\n",
                    kRows + 1, std::chrono::duration<double>(sortCost).count(),
                    std::chrono::duration<double>(plainCost).count());
        EXPECT_LT(sortCost, 10 * plainCost + std::chrono::milliseconds(100));
        descending = !descending;
        EXPECT_TRUE(inOrder()) << "in the new order";
        ++window;
    }
}

TEST_F(FruitForm, ASpinButtonTakesItsPropertiesAndRaisesChange)
{
    ASSERT_EQ(New(2, 3, 8, 1, wCLASS_SPIN_BUTTON, kForm), 3);
    auto *spin = WidgetOf<ui::CWMSpinButton>(3);
    ASSERT_TRUE(spin);
    auto property = [this](int window, int code, int value, int action) {
        return Run(Command(106, Longs({window, code, value, action}))).header.rc;
    };
    EXPECT_EQ(property(3, HP_SPIN_MIN, -5, 1), 0);
    EXPECT_EQ(property(3, HP_SPIN_MAX, 300, 1), 0);
    EXPECT_EQ(property(3, HP_SPIN_STEP, 0, 1), 0);
    EXPECT_EQ(property(3, HP_SPIN_STEP, 0, 0), 1) << "a step of 0 is 1";
    EXPECT_EQ(property(3, HP_SPIN_VALUE, 42, 1), 0);
    EXPECT_EQ(property(3, HP_SPIN_VALUE, 42, 1), -1) << "the value it already has";
    EXPECT_EQ(property(3, HP_SPIN_VALUE, 0, 0), 42);
    EXPECT_EQ(property(3, HP_SPIN_MIN, 0, 0), -5);
    EXPECT_EQ(property(3, HP_SPIN_MAX, 0, 0), 300);
    EXPECT_EQ(property(3, HP_SPIN_HEXA, 0, 0), 10);
    EXPECT_EQ(spin->text(), "42");
    EXPECT_EQ(property(kCombo, HP_SPIN_VALUE, 0, 0), -2) << "a combo box has no spin value";
    Listen(3, wEVENT_Change);
    Listen(3, wEVENT_KeyDown);
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(spin->value(), 43);
    const auto events = Events();
    // An arrow is a navigation key: no KeyDown, only the change of the number.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, wEVENT_Change);

    // The characters typed into the number are KeyPress, Enter's too; the edit's own
    // navigation characters (Backspace) are not.
    Listen(3, wEVENT_KeyPress);
    const struct {
        Qt::Key key;
        std::vector<uint16_t> characters;
    } typed[] = {{Qt::Key_5, {'5'}}, {Qt::Key_Return, {13}}, {Qt::Key_Backspace, {}}};
    for (const auto &t : typed) {
        SCOPED_TRACE(t.key);
        QTest::keyClick(spin, t.key);
        std::vector<uint16_t> characters;
        for (const auto &e : Events())
            if (e.event == wEVENT_KeyPress)
                characters.push_back(e.wParam1);
        EXPECT_EQ(characters, t.characters);
    }
    SaveGrab(*WidgetOf<QWidget>(kForm), "remotegui_spin_button");
}

// A tree list under the combo box, filled item by item with cwSetTree and as a whole with
// cwSetList.
class TreeForm : public FruitForm {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Run(Command(2, Words({kForm, 10, 3, 32, 12, wCLASS_FORM, 0, -1, 0}))).header.rc, 0);
        ASSERT_EQ(New(2, 1, 20, 6, wCLASS_COMBO_BOX, kForm), kCombo);
        ASSERT_EQ(New(2, 3, 26, 7, wCLASS_TREE_LIST, kForm), kTree);
        box = WidgetOf<ui::CWMCBox>(kCombo);
        tree = WidgetOf<ui::CWMTreeCtrl>(kTree);
        ASSERT_TRUE(box && tree);
    }
    static constexpr int kTree = 3;
    ui::CWMTreeCtrl *tree = nullptr;
};

TEST_F(HostForms, ALabelOnTheRowAboveAListEndsWhereTheListBegins)
{
    ASSERT_EQ(Run(Command(2, Words({1, 10, 3, 32, 12, wCLASS_FORM, 0, -1, 0}))).header.rc, 0);
    ASSERT_EQ(New(2, 2, 20, 1, wCLASS_LABEL, 1, "&Fruit:"), 2);
    ASSERT_EQ(New(2, 3, 26, 6, wCLASS_LIST_BOX, 1), 3);
    ASSERT_EQ(SetList(3, 0, {"Apples", "Pears"}), 0);
    auto *label = WidgetOf<QWidget>(2);
    auto *list = WidgetOf<ui::CWMListCtrl>(3);
    ASSERT_TRUE(label && list);
    EXPECT_LE(label->geometry().bottom(), list->geometry().top() - 1) << "none of the list's first row under it";
    EXPECT_GE(label->height(), label->fontMetrics().ascent()) << "the label's text still shows";
    QApplication::processEvents();
    SaveGrab(*WidgetOf<QWidget>(1), "remotegui_label_above_list");
}

TEST_F(TreeForm, ATreeIsBuiltFromTheHostsItemsAndReadBack)
{
    // cwSetTree: index, level, image number, flags, then the text.
    auto setTree = [this](int index, int level, int image, int flags, const std::string &text) {
        return Run(Command(167, Words({kTree, index, level, image, flags})), {text}).header.rc;
    };
    // Levels 0, 1, 2, 1, 0: a root with a child that has a child, a second child, a second root.
    EXPECT_EQ(setTree(0, 0, -1, 2, "Fruit"), 0);
    EXPECT_EQ(setTree(1, 1, 3, 0, "Apples"), 0);
    EXPECT_EQ(setTree(2, 2, -1, 0, "Cox"), 0);
    EXPECT_EQ(setTree(3, 1, -1, 0, "Pears"), 0);
    EXPECT_EQ(setTree(4, 0, -1, 0, "Nuts"), 0);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem *fruit = tree->topLevelItem(0);
    ASSERT_EQ(fruit->childCount(), 2);
    EXPECT_EQ(fruit->child(0)->text(0), "Apples");
    ASSERT_EQ(fruit->child(0)->childCount(), 1);
    EXPECT_EQ(fruit->child(0)->child(0)->text(0), "Cox");
    EXPECT_EQ(fruit->child(1)->text(0), "Pears");
    EXPECT_TRUE(fruit->isExpanded()) << "flag 2 starts it expanded";
    EXPECT_FALSE(fruit->child(0)->isExpanded());
    EXPECT_TRUE(m_host.trace.find("DWM warning") == std::string::npos) << m_host.trace;

    // cwGetTree: level, image number and flags in the reply, the texts in the data answer.
    auto answer = Run(Command(168, Words({kTree, 1, 0, 0, 0})));
    ASSERT_EQ(answer.header.rc, 0);
    ASSERT_GE(answer.body.size(), 10u);
    auto word = [&](size_t at) { return int16_t(answer.body[at - 16] | answer.body[at - 15] << 8); };
    EXPECT_EQ(word(20), 1);
    EXPECT_EQ(word(22), 3);
    EXPECT_EQ(word(24), 0);
    auto data = m_link->out.Next();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->body, (Bytes{'A', 'p', 'p', 'l', 'e', 's', 0, 0}));
    answer = Run(Command(168, Words({kTree, 0, 0, 0, 0})));
    EXPECT_EQ(word(22), -1) << "no image";
    EXPECT_EQ(word(24), 2);
    m_link->out.Next();
    EXPECT_EQ(Run(Command(168, Words({kTree, 9, 0, 0, 0}))).header.rc, -1);
    EXPECT_EQ(Item(3, kTree), std::string("Pears", 6));

    // Level 2 right after level 0 goes under that item, with a warning.
    EXPECT_EQ(setTree(5, 2, -1, 0, "Walnut"), 0);
    ASSERT_EQ(tree->topLevelItem(1)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(0), "Walnut");
    EXPECT_NE(m_host.trace.find("DWM_WARNING **********\nThe tree item \"Walnut\" of level 2"), std::string::npos)
        << m_host.trace;
    // Past the end the list grows; an empty text deletes; far past the end nothing is stored.
    EXPECT_EQ(setTree(8, 0, -1, 0, "Seeds"), 0);
    EXPECT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(Selection(kTree), Sel(0, 7)) << "the list's kind word 0 selects the first item after a fill";
    EXPECT_EQ(setTree(8, 0, -1, 0, ""), 0);
    EXPECT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(setTree(20, 0, -1, 0, ""), -1);
    ASSERT_FALSE(m_host.reports.empty());
    EXPECT_NE(m_host.reports.back().find("not stored at index 20"), std::string::npos) << m_host.reports.back();
    EXPECT_EQ(Run(Command(167, Words({kCombo, 0, 0, -1, 0})), {"Figs"}).header.rc, 0)
        << "a combo box's items are set as well";
    EXPECT_EQ(box->itemText(0), "Figs");
    SaveGrab(*WidgetOf<QWidget>(kForm), "remotegui_tree");
}

// Every warning text is a report of its own: "not again" on one silences that text (whatever
// its case) while other texts and the command's own reports still show.
TEST_F(TreeForm, NotAgainOnAWarningSilencesThatWarningAlone)
{
    m_host.remoteGuiOptions = kDwmShowErrors | kDwmShowWarnings;
    auto setTree = [this](int index, int level, const std::string &text) {
        return Run(Command(167, Words({kTree, index, level, -1, 0})), {text}).header.rc;
    };
    auto boxesNaming = [this](const std::string &text) {
        return std::count_if(m_host.reports.begin(), m_host.reports.end(),
                             [&](const std::string &r) { return r.find("\"" + text + "\"") != std::string::npos; });
    };
    ASSERT_EQ(setTree(0, 0, "Fruit"), 0);
    m_host.reportAnswer = ReportAnswer::NotAgain;
    ASSERT_EQ(setTree(1, 2, "Walnut"), 0);
    ASSERT_EQ(boxesNaming("Walnut"), 1);
    EXPECT_TRUE(m_host.notAgainOffered.back());
    m_host.reportAnswer = ReportAnswer::Ok;
    ASSERT_EQ(setTree(2, 2, "Hazel"), 0);
    EXPECT_EQ(boxesNaming("Hazel"), 1);
    ASSERT_EQ(setTree(3, 2, "WALNUT"), 0);
    EXPECT_EQ(boxesNaming("WALNUT"), 0) << "the same warning in other capitals";
    // A whole fill places every item again: Walnut's warning is traced, not shown; Hazel's,
    // answered OK, comes again.
    const size_t traced = m_host.trace.size();
    ASSERT_EQ(SetList(kTree, 0, {"Fruit", "#+2;Walnut", "#+2;Hazel"}), 0);
    EXPECT_EQ(boxesNaming("Walnut"), 1);
    EXPECT_EQ(boxesNaming("Hazel"), 2);
    EXPECT_NE(m_host.trace.find("DWM_WARNING **********\nThe tree item \"Walnut\"", traced), std::string::npos);
    EXPECT_EQ(setTree(20, 0, ""), -1);
    ASSERT_FALSE(m_host.reports.empty());
    EXPECT_NE(m_host.reports.back().find("not stored at index 20"), std::string::npos) << "the command still reports";
}

// A list's column warning is told once its command is done, once per command.
TEST_F(FruitForm, AListsColumnWarningIsToldAfterItsCommandAndCanBeSilenced)
{
    m_host.remoteGuiOptions = kDwmShowErrors | kDwmShowWarnings;
    ASSERT_EQ(New(2, 3, 26, 5, wCLASS_LIST_BOX, kForm), 3);
    const std::vector<std::string> twice = {"#F0x0C;#+0;Fruit", "#F0x0C;#+0;Kind", "Apples"};
    m_host.reportAnswer = ReportAnswer::NotAgain;
    ASSERT_EQ(SetList(3, 1, twice), 0);
    ASSERT_EQ(m_host.reports.size(), 1u);
    EXPECT_NE(m_host.reports[0].find("named again by item 1"), std::string::npos) << m_host.reports[0];
    m_host.reportAnswer = ReportAnswer::Ok;
    ASSERT_EQ(SetList(3, 1, twice), 0);
    EXPECT_EQ(m_host.reports.size(), 1u) << "silenced";
    ASSERT_EQ(SetList(3, 1, {"#F0x0C;#+0;Fruit", "#F0x0C;#+0;Sort", "Pears"}), 0);
    ASSERT_EQ(m_host.reports.size(), 2u);
    EXPECT_NE(m_host.reports[1].find("\"Sort\""), std::string::npos) << m_host.reports[1];
}

TEST_F(TreeForm, TreeItemsShowTheImageListsPicturesOnTheirLines)
{
    const std::filesystem::path host = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "treepics";
    std::filesystem::create_directories(host);
    int status = 0;
    orvextest::run("cd '" + host.string() + "' && convert -size 16x16 xc:red -fill white -draw \"point 0,0\" BMP3:red.bmp && "
                   "convert -size 16x16 xc:blue -fill white -draw \"point 0,0\" BMP3:blue.bmp 2>&1", &status);
    if (status != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    FolderTransfer transfer(host);
    m_host.transfer = &transfer;
    const int32_t images = New(0, 0, 0, 0, wCLASS_IMAGE_LIST, kForm);
    ASSERT_GT(images, 0);
    ASSERT_EQ(SetList(images, 0, {"/pics/red.bmp", "/pics/blue.bmp"}), 0);
    EXPECT_EQ(Run(Command(87, Words({kTree, images}))).header.rc, 0);
    auto setTree = [this](int index, int level, int image, const std::string &text) {
        return Run(Command(167, Words({kTree, index, level, image, 2})), {text}).header.rc;
    };
    ASSERT_EQ(setTree(0, 0, 0, "Fruit"), 0);
    ASSERT_EQ(setTree(1, 1, 1, "Apples"), 0);
    ASSERT_EQ(setTree(2, 1, 1, "Pears"), 0);
    ASSERT_EQ(setTree(3, 0, -1, "Nuts"), 0);
    EXPECT_EQ(tree->NodeOf(0)->icon(0).pixmap(16, 16).toImage().pixel(8, 8), qRgb(255, 0, 0));
    EXPECT_EQ(tree->NodeOf(1)->icon(0).pixmap(16, 16).toImage().pixel(8, 8), qRgb(0, 0, 255));
    EXPECT_TRUE(tree->NodeOf(3)->icon(0).isNull()) << "image -1: none";

    // The lines: the root's line runs down past its children to the next root.
    const QImage shown = tree->viewport()->grab().toImage();
    const QRect apples = tree->visualItemRect(tree->NodeOf(1));
    const int rootLine = tree->indentation() / 2;
    int grey = 0;
    for (int y = apples.top(); y <= apples.bottom(); ++y)
        grey += shown.pixel(rootLine, y) == qRgb(128, 128, 128);
    EXPECT_GT(grey, 2) << "a dotted line in the root's column";
    SaveGrab(*WidgetOf<QWidget>(kForm), "remotegui_tree_lines_pictures");
    // The image list going takes the pictures.
    EXPECT_EQ(Run(Command(3, Words({images}))).header.rc, 0);
    EXPECT_TRUE(tree->NodeOf(0)->icon(0).isNull());
}

TEST_F(FruitForm, ListRowsShowTheImageListsPictures)
{
    const std::filesystem::path host = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "listpics";
    std::filesystem::create_directories(host);
    int status = 0;
    orvextest::run("cd '" + host.string() + "' && convert -size 16x16 xc:red -fill white -draw \"point 0,0\" BMP3:red.bmp && "
                   "convert -size 16x16 xc:blue -fill white -draw \"point 0,0\" BMP3:blue.bmp 2>&1", &status);
    if (status != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    FolderTransfer transfer(host);
    m_host.transfer = &transfer;
    ASSERT_EQ(New(2, 3, 26, 5, wCLASS_LIST_BOX, kForm), 3);
    auto *list = WidgetOf<ui::CWMListCtrl>(3);
    ASSERT_TRUE(list);
    const int32_t images = New(0, 0, 0, 0, wCLASS_IMAGE_LIST, kForm);
    ASSERT_GT(images, 0);
    ASSERT_EQ(SetList(images, 0, {"/pics/red.bmp", "/pics/blue.bmp"}), 0);
    EXPECT_EQ(Run(Command(87, Words({3, images}))).header.rc, 0);
    ASSERT_EQ(SetList(3, 0xFFFF, {"#I0;Apples", "#I1;Plums", "Pears"}), 0);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Apples");
    EXPECT_EQ(list->topLevelItem(0)->icon(0).pixmap(16, 16).toImage().pixel(8, 8), qRgb(255, 0, 0));
    EXPECT_EQ(list->topLevelItem(1)->icon(0).pixmap(16, 16).toImage().pixel(8, 8), qRgb(0, 0, 255));
    EXPECT_TRUE(list->topLevelItem(2)->icon(0).isNull()) << "no image number: no picture";
    // The combo box's entries too, and pictures given after the fill.
    ASSERT_EQ(SetList(kCombo, 0xFFFF, {"Pears", "#I1;Plums"}), 0);
    EXPECT_EQ(Run(Command(87, Words({kCombo, images}))).header.rc, 0);
    EXPECT_TRUE(box->itemIcon(0).isNull());
    EXPECT_EQ(box->itemIcon(1).pixmap(16, 16).toImage().pixel(8, 8), qRgb(0, 0, 255));
    EXPECT_EQ(Run(Command(3, Words({images}))).header.rc, 0);
    EXPECT_TRUE(list->topLevelItem(0)->icon(0).isNull()) << "the image list going takes the pictures";
    EXPECT_TRUE(box->itemIcon(1).isNull());
}

TEST_F(TreeForm, TheTreesSelectionAndTheUsersChoicesReachTheHost)
{
    Listen(kTree, wEVENT_Change);
    Listen(kTree, wEVENT_Click);
    Listen(kTree, wEVENT_KeyPress);
    // The list's kind word selects Cox after the fill, and the fill raises nothing.
    ASSERT_EQ(SetList(kTree, 2, {"#-0;Fruit", "#+1;Apples", "#+2;Cox", "#+1;Pears", "Nuts"}), 0);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->child(0)->text(0), "Cox");
    EXPECT_EQ(Selection(kTree), Sel(2, 5));
    EXPECT_TRUE(Events().empty());

    QApplication::setActiveWindow(WidgetOf<QWidget>(kForm));
    box->setFocus();
    const QRect empty(0, tree->viewport()->height() - 4, tree->viewport()->width(), 4);
    ASSERT_FALSE(tree->itemAt(empty.center())) << "room below the items";
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, empty.center());
    EXPECT_EQ(Selection(kTree), Sel(2, 5));
    EXPECT_FALSE(tree->hasFocus()) << "the empty area takes no focus";

    QTreeWidgetItem *pears = tree->NodeOf(3);
    ASSERT_TRUE(pears);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(pears).center());
    EXPECT_TRUE(tree->hasFocus());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(pears).center());
    QTest::keyClicks(tree, "x");
    EXPECT_EQ(Run(Command(83, Words({kTree, 4}))).header.rc, 0);
    EXPECT_EQ(Selection(kTree), Sel(4, 5));
    std::vector<std::pair<uint16_t, uint16_t>> got;
    for (const auto &e : Events())
        got.push_back({e.event, e.wParam1});
    const std::vector<std::pair<uint16_t, uint16_t>> want = {
        {wEVENT_Change, 3}, {wEVENT_Click, 3}, {wEVENT_KeyPress, 'x'}, {wEVENT_Change, 4}};
    EXPECT_EQ(got, want);
    SaveGrab(*WidgetOf<QWidget>(kForm), "remotegui_tree_selection");
}

TEST_F(FruitForm, TextBoxStyleAndMousePointerReachTheirControls)
{
    ASSERT_EQ(New(2, 4, 12, 1, wCLASS_TEXT_BOX, kForm), 3);
    auto *text = WidgetOf<ui::CQuilledit>(3);
    ASSERT_TRUE(text);

    // cwTextBox: the style word and the limit.
    EXPECT_EQ(Run(Command(89, Words({3, ui::CQuilledit::kPassword | ui::CQuilledit::kAutoHScroll, 6, 0}))).header.rc, 0);
    ASSERT_TRUE(text->lineEdit());
    EXPECT_EQ(text->lineEdit()->echoMode(), QLineEdit::Password);
    // The limit stops the user's typing, not the host's text.
    QLineEdit *line = text->lineEdit();
    text->setControlText("abcdefghij");
    EXPECT_EQ(line->text(), "abcdefghij");
    line->setFocus();
    line->end(false);
    QTest::keyClicks(line, "k");
    EXPECT_EQ(line->text(), "abcdefghij");
    QTest::keyClick(line, Qt::Key_Backspace);
    EXPECT_EQ(line->text(), "abcdefghi") << "a text past the limit can still be shortened";
    text->setControlText("ab");
    line->end(false);
    QTest::keyClicks(line, "cdefgh");
    EXPECT_EQ(line->text(), "abcdef");
    text->setControlText("");
    EXPECT_EQ(Run(Command(89, Words({kCombo, 0, 0, 0}))).header.rc, -1) << "only a text box";
    // A box of several lines keeps the limit too, for what the user types.
    EXPECT_EQ(Run(Command(89, Words({3, ui::CQuilledit::kMultiLine, 6, 0}))).header.rc, 0);
    auto *lines = text->findChild<QPlainTextEdit *>();
    ASSERT_TRUE(lines);
    lines->setFocus();
    QTest::keyClicks(lines, "ab");
    QTest::keyClick(lines, Qt::Key_Return);
    QTest::keyClicks(lines, "cdefgh");
    EXPECT_EQ(lines->toPlainText(), "ab\ncde");

    // cwMousePointer: the host's pointer over the control; 0xFFFF gives the control its own.
    QWidget *comboWidget = WidgetOf<QWidget>(kCombo);
    EXPECT_EQ(Run(Command(94, Words({kCombo, 4}))).header.rc, 0);
    EXPECT_EQ(comboWidget->cursor().shape(), Qt::PointingHandCursor) << "wMP_HAND";
    EXPECT_EQ(Run(Command(94, Words({kCombo, 0xFFFF}))).header.rc, 0);
    EXPECT_FALSE(comboWidget->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(Run(Command(94, Words({kCombo, 99}))).header.rc, -1) << "an unknown pointer";
    EXPECT_EQ(Run(Command(94, Words({77, 4}))).header.rc, -1) << "a missing window";

    // cwGetWindow: the form the host made last is the active object.
    EXPECT_EQ(Run(Command(15)).header.rc, kForm);
}

} // namespace
} // namespace remotegui::test

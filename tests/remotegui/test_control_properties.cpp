// The controls' values through the host's commands on real widgets (offscreen): every HP_
// property set and read back by cwProperty on a form with one control of each kind, the spin
// record of cwSpinButton, an icon of the host's icon table on a push button, and the columns
// a list finds in its texts, with their header row or label and the user's Yes or No.
#include "HostFormsFixture.h"
#include "ShownWidgets.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <set>

#include "platform/bytes.h"

#include "remotegui/HostIcons.h"
#include "remotegui/PropertyNames.h"
#include "remotegui/ui/ColumnsQuestion.h"
#include "remotegui/ui/CQuilledit.h"
#include "remotegui/ui/CWMCBox.h"
#include "remotegui/ui/CWMDialog.h"
#include "remotegui/ui/CWMListCtrl.h"
#include "remotegui/ui/CWMSpinButton.h"
#include "remotegui/ui/SimpleControls.h"
#include "remotegui/widgets/CwmMsgBox.h"

namespace remotegui::test {
namespace {

// The form's id is chosen by the caller and sent in its own command. The others are the ids New
// hands out in order of creation, which SetUp checks one by one, so a control added between two
// others shifts the ids after it. Add new ones at the end, as kNotes is.
enum : int { kForm = 1, kLabel = 2, kBox = 3, kCheck = 4, kList = 5, kCombo = 6, kSpin = 7, kProgress = 8, kOk = 9,
             kNotes = 10 };

// Eleven texts in a list six cells high leave room to scroll, so the scroll-top row can ask for
// item 3. The last text is 44 characters in a list 20 cells wide, which leaves room for the scroll
// to the left.
const std::vector<std::string> kFruit = {"Apples", "Pears", "Plums", "Figs", "Kiwis", "Limes", "Mangos",
                                         "Nuts", "Olives", "Peaches", "Passion fruit from the far side of the world"};

// What the form's banner was given.
struct FakeBanner final : ui::FormBanner {
    // Indexed by the number the form passes, so valid values are 0 to 2. The three banner colour
    // rows read back what they set here.
    QColor colours[3];
    QString title, caption;
    QPixmap icon;
    // -1 means that setIcon has not been called yet.
    int iconPlacement = -1;
    QColor colour(int which) const override { return colours[which]; }
    void setColour(int which, const QColor &c) override { colours[which] = c; }
    void setTitle(const QString &t) override { title = t; }
    void setCaption(const QString &c) override { caption = c; }
    void setIcon(const QPixmap &i, int placement) override { icon = i, iconPlacement = placement; }
};

// Builds a fresh form with known contents for each test, so what one test changes does not reach
// the next. Tests talk to it through Property or raw commands and then look at the widgets, or at
// the banner the form asked for.
class ControlForm : public HostForms {
protected:
    void SetUp() override
    {
        // Set before any command runs, because the form asks for its banner when HP_BANNER is set.
        // The caller of the maker takes the ownership; the fixture keeps a plain pointer to look
        // at, and a later banner would replace that pointer.
        m_widgets.SetBannerMaker([this](QWidget &, int, int) {
            auto made = std::make_unique<FakeBanner>();
            banner = made.get();
            return made;
        });
        // The window's id comes first, then left, top, width and height in cells, then the class.
        // The -1 near the end stands where a control names its father, so this is a window of its
        // own.
        ASSERT_EQ(Run(Command(2, Words({kForm, 10, 3, 60, 16, wCLASS_FORM, 0, -1, 0}))).header.rc, 0);
        // A failed ASSERT in SetUp keeps the test body from running, so no test works on a form
        // with ids other than those of the enum.
        ASSERT_EQ(New(2, 1, 10, 1, wCLASS_LABEL, kForm, "Fruit"), kLabel);
        ASSERT_EQ(New(12, 1, 20, 1, wCLASS_TEXT_BOX, kForm, "Apples"), kBox);
        ASSERT_EQ(New(2, 3, 12, 1, wCLASS_CHECK, kForm, "Ripe"), kCheck);
        ASSERT_EQ(New(2, 5, 20, 6, wCLASS_LIST_BOX, kForm), kList);
        ASSERT_EQ(New(24, 5, 16, 6, wCLASS_COMBO_BOX, kForm), kCombo);
        ASSERT_EQ(New(42, 5, 8, 1, wCLASS_SPIN_BUTTON, kForm), kSpin);
        ASSERT_EQ(New(2, 12, 20, 1, wCLASS_PROGRESS, kForm), kProgress);
        ASSERT_EQ(New(44, 12, 10, 2, wCLASS_BUTTON, kForm, "OK"), kOk);
        ASSERT_EQ(New(24, 8, 16, 3, wCLASS_TEXT_BOX, kForm, "first\r\nsecond"), kNotes);
        // 0xFFFF is -1 as a signed 16-bit value: the list is filled with no item selected.
        ASSERT_EQ(SetList(kList, 0xFFFF, kFruit), 0);
        ASSERT_EQ(SetList(kCombo, 0xFFFF, {"Red", "Green", "Blue"}), 0);
    }

    // A get gives its value in rc, and many properties also write it into the packet at offset 24.
    // That is offset 8 of the body, since the header takes the first 16 bytes.
    struct Answer {
        int32_t rc;
        int32_t at24;
    };
    // Sends four 32-bit values: window, property code, value and action, where 1 sets and 0 gets.
    // The answer's value at 24 is in the place the request's value had. A body of fewer than 12
    // bytes gives 0 for it, as there is nothing to load.
    Answer Property(int window, uint32_t code, int32_t value, uint32_t action)
    {
        const auto answer = Run(Command(106, Longs({window, int32_t(code), value, int32_t(action)})));
        const uint8_t *b = answer.body.data();
        return {answer.header.rc, answer.body.size() >= 12 ? int32_t(platform::loadLe32(b + 8)) : 0};
    }
    // Null until HP_BANNER has made the form ask for a banner, so tests set that property before
    // they use the pointer. The object is not owned here.
    FakeBanner *banner = nullptr;
};

// Sets and reads the properties row by row on one form, then looks at the widgets for what the
// answers alone can't show. The checks after the loop depend on the state the last rows left.
TEST_F(ControlForm, EveryPropertyIsSetAndReadBackThroughCwProperty)
{
    // An empty at24 means that the test makes no check on that offset. A getRc that differs from
    // value tells that the set was answered but is not what a get returns: caption length is set
    // to 9 and still reads 5, the length of "Fruit".
    struct Row {
        const char *what;
        int window;
        uint32_t code;
        int32_t value;  // set with this
        int32_t setRc;
        int32_t getRc;
        std::optional<int32_t> at24; // what a get also writes at offset 24
    };
    // The same answer is given for a read-only property and for a property that the window's class
    // does not have.
    constexpr int32_t kNotSettable = -2;
    // Order matters, as the rows share their controls. Update is switched off and then on, the
    // progress range 10 to 200 is in place before the value 80, and the banner is made before its
    // colours, texts and icon. Some rows read back the state and not the value sent: the combo
    // still has 3 items after a refused 9, and a spin base set to 1 reads as 10.
    const Row rows[] = {
        {"status", kLabel, HP_STATUS, 1, kNotSettable, 0, {}},
        {"top", kProgress, HP_TOP, 13, 0, 13, 13},
        {"left", kProgress, HP_LEFT, 3, 0, 3, 3},
        {"width", kProgress, HP_WIDTH, 18, 0, 18, 18},
        {"height", kProgress, HP_HEIGHT, 1, 0, 1, 1},
        {"form", kCheck, HP_FORM, 1, kNotSettable, kForm, {}},
        {"check", kCheck, HP_SET_CHECK, 1, 0, 1, {}},
        {"class", kCheck, HP_CLASS, 1, kNotSettable, wCLASS_CHECK, wCLASS_CHECK},
        {"tag of the user", kLabel, HP_TAG_USER, 5, 0, 0, {}},
        {"list index", kList, HP_INDEX, 2, 0, 2, 2},
        {"combo index", kCombo, HP_INDEX, 1, 0, 1, 1},
        {"items", kCombo, HP_NUM_ITEMS, 9, kNotSettable, 3, 3},
        {"caption", kLabel, HP_CAPTION, 1, 0, 0, {}},
        {"clip", kLabel, HP_CLIP, 1, 0, 0, {}},
        {"update", kLabel, HP_UPDATE, 0, 0, 0, 0},
        {"update on", kLabel, HP_UPDATE, 1, 0, 1, 1},
        {"max number", kLabel, HP_MAX_NUMBER, 1, 0, 0, {}},
        {"caption length", kLabel, HP_CAPTION_LEN, 9, 0, 5, 5},
        {"tag", kLabel, HP_TAG, 1, 0, 0, {}},
        {"caption alignment", kLabel, HP_CAPTION_ALIGN, 2, 0, 2, 2},
        {"vertical alignment", kLabel, HP_CAPTION_VALIGN, 1, 0, 0, {}},
        {"status line", kLabel, HP_STATUS_LINE, 1, 0, 0, {}},
        {"top icon", kLabel, HP_TOP_ICON, 1, 0, 0, {}},
        {"left icon", kLabel, HP_LEFT_ICON, 1, 0, 0, {}},
        {"spin value", kSpin, HP_SPIN_VALUE, 7, 0, 7, {}},
        {"spin minimum", kSpin, HP_SPIN_MIN, -5, 0, -5, {}},
        {"spin maximum", kSpin, HP_SPIN_MAX, 300, 0, 300, {}},
        {"spin step", kSpin, HP_SPIN_STEP, 3, 0, 3, {}},
        {"spin base", kSpin, HP_SPIN_HEXA, 1, 0, 10, {}},
        {"father", kCheck, HP_FATHER, 2, kNotSettable, kForm, {}},
        {"context", kLabel, HP_CONTEXT, 1, 0, 1, {}},
        {"cursor shape", kLabel, HP_CURSOR_SHAPE, 1, 0, 0, {}},
        {"busy", kLabel, HP_BUSY, 1, 0, 0, {}},
        {"keyboard cursor", kLabel, HP_SET_KB_CURSOR, 1, 0, 0, {}},
        {"cursor status", kLabel, HP_CURSOR_STATUS, 1, 0, 0, {}},
        {"default button", kOk, HP_BUTTON_DEFAULT, 1, 0, 0, kOk},
        {"modal", kLabel, HP_MODAL, 1, 0, 0, {}},
        {"frame", kLabel, HP_FRAME, 1, 0, 0, {}},
        {"picture selection", kLabel, HP_DIB_SEL, 1, 0, 0, {}},
        {"picture palette", kLabel, HP_DIB_PAL, 1, 0, 0, {}},
        {"picture depth", kLabel, HP_DIB_BPP, 1, 0, 0, {}},
        {"picture width", kLabel, HP_DIB_WIDTH, 1, 0, 0, {}},
        {"picture height", kLabel, HP_DIB_HEIGHT, 1, 0, 0, {}},
        {"caret column", kBox, HP_CURSOR_COL, 3, 0, 3, 3},
        {"caret line", kNotes, HP_CURSOR_ROW, 1, 0, 1, 1},
        {"scroll top", kList, HP_DROP_TOP, 3, 0, 3, {}},
        {"scroll left in cells", kList, HP_DROP_LEFT, 2, 0, 2, {}},
        {"drop state", kList, HP_DROP_STAT, 1, 0, 0, {}},
        {"tool enable", kLabel, HP_TB_ENABLE, 1, 0, 0, {}},
        {"tool disable", kLabel, HP_TB_DISABLE, 1, 0, 0, {}},
        {"tool pressed", kLabel, HP_TB_PRESSED, 1, 0, 0, {}},
        {"tool checked", kLabel, HP_TB_CHECKED, 1, 0, 0, {}},
        {"picture", kOk, HP_BITMAP, 38, 0, 0, {}},
        {"picture alignment", kOk, HP_BITMAP_ALIGN, 1, 0, 1, {}},
        {"tooltip", kOk, HP_TOOLTIP, 1, 0, 0, {}},
        {"sort column", kList, HP_LIST_SORT_COL, 1, 0, 1, 1},
        {"sort by", kList, HP_LIST_SORTBY, 3, 0, 3, 3},
        {"list edit", kList, HP_LIST_EDIT, 1, 0, 1, 1},
        {"calculator", kBox, HP_EDIT_CALCULATOR, 1, 0, 1, 1},
        {"file browse", kBox, HP_EDIT_FILE, 1, 0, 1, 1},
        {"folder browse", kBox, HP_EDIT_FOLDER, 1, 0, 1, 1},
        {"custom browse off", kBox, HP_EDIT_CUSTOM, 0, 0, 0, 0},
        {"edit mask", kBox, HP_EDIT_MASK, 1, 0, 0, {}},
        {"edit literal", kBox, HP_EDIT_LIT, 1, 0, 0, {}},
        {"edit character", kBox, HP_EDIT_CHAR, 1, 0, 0, {}},
        {"style", kLabel, HP_STYLE, 1, 0, 0, {}},
        {"banner", kForm, HP_BANNER, 0x0122, 0, 0x0122, {}},
        {"banner colour 1", kForm, HP_BANNER_CL1, 0x0000FF, 0, 0x0000FF, 0x0000FF},
        {"banner colour 2", kForm, HP_BANNER_CL2, 0x00FF00, 0, 0x00FF00, 0x00FF00},
        {"banner edge colour", kForm, HP_BANNER_EDGECL, 0x123456, 0, 0x123456, 0x123456},
        {"banner caption", kForm, HP_BANNER_CAPTION, 1, 0, 0, {}},
        {"banner title", kForm, HP_BANNER_TITLE, 1, 0, 0, {}},
        {"banner icon", kForm, HP_BANNER_ICON, 38, 0, 0, {}},
        {"tool bar", kForm, HP_TOOLBAR, 1, 0, 0, {}},
        {"edit font", kBox, HP_EDIT_FONT, 1, 0, 0, 0},
        {"progress minimum", kProgress, HP_PROGRESS_MIN, 10, 0, 10, {}},
        {"progress maximum", kProgress, HP_PROGRESS_MAX, 200, 0, 200, {}},
        {"progress value", kProgress, HP_PROGRESS_VALUE, 80, 0, 80, {}},
        // Events last: it disables the check box.
        {"events", kCheck, HP_EVENTS, 0, 0, 0, 0},
    };
    // These two have no row because a get of them changes the form: it answers 1 and restores the
    // window, so set and get would not compare like the others.
    std::set<uint32_t> covered = {HP_MINIMIZED, HP_MAXIMIZED}; // below, on the form
    for (const Row &r : rows) {
        // A set, so a code with two rows, as HP_UPDATE has, counts once.
        covered.insert(r.code);
        EXPECT_EQ(Property(r.window, r.code, r.value, 1).rc, r.setRc) << r.what << ": set";
        // No row expects -7, so a get that stored or echoed the value it was sent would show up in
        // the comparison.
        const Answer got = Property(r.window, r.code, -7, 0);
        EXPECT_EQ(got.rc, r.getRc) << r.what << ": get";
        if (r.at24) {
            EXPECT_EQ(got.at24, *r.at24) << r.what << ": the value at 24";
        }
    }
    // Compared in both directions: a property added to kPropertyNames fails here until it has a
    // row, and so does a row whose code is not in that table.
    std::set<uint32_t> all;
    for (const PropertyName &p : kPropertyNames)
        all.insert(p.code);
    EXPECT_EQ(covered, all) << "every property of the table has a row";

    EXPECT_FALSE(WidgetOf<QWidget>(kCheck)->isEnabled()) << "events off disables the window";
    // The qualified call reads QLabel's own alignment, whatever the subclass declares under that
    // name. The mask drops the vertical part, and 2 from the caption alignment row is right.
    EXPECT_EQ(WidgetOf<ui::CWMStatic>(kLabel)->QLabel::alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_FALSE(WidgetOf<QPushButton>(kOk)->icon().isNull()) << "icon 38 of the table is on the button";
    // The row that turns the custom button off follows the calculator, file and folder rows on the
    // same box, so its effect is what is left.
    EXPECT_EQ(BrowseButtonOf(*WidgetOf<ui::CQuilledit>(kBox)), nullptr) << "the custom browse button went off";
    // Index 2 counted from 0 in kFruit. The scroll, sort and edit rows that ran after the
    // selection must not have moved it.
    EXPECT_EQ(WidgetOf<ui::CWMListCtrl>(kList)->currentItem()->text(0), "Plums");
    // A property of another kind's is a wrong class; a set of a read-only one is refused.
    EXPECT_EQ(Property(kLabel, HP_SPIN_VALUE, 0, 0).rc, kNotSettable);
    EXPECT_EQ(Property(kLabel, HP_INDEX, 0, 0).rc, kNotSettable);
    // Cleared so that the one report counted below belongs to the next set and not to the refused
    // ones before it.
    m_host.reports.clear();
    EXPECT_EQ(Property(kLabel, HP_BITMAP, 1, 1).rc, kNotSettable) << "pictures go on push buttons";
    ASSERT_EQ(m_host.reports.size(), 1u);
    // The expected part names the property, the window (kLabel is 2), its class in hexadecimal,
    // and the action and value both ways. What comes before it in the report is left open.
    EXPECT_NE(m_host.reports[0].find("HP_BITMAP): window 2 is of class 0x410, not wCLASS_BUTTON. [action=1 (0x0001), "
                                     "value=1 (0x0001)]"),
              std::string::npos)
        << m_host.reports[0];
    // The last icon is 415, so 416 is the first index outside. The answer is -1 and not -2 because
    // the button's class does fit; it is the value that does not.
    EXPECT_EQ(Property(kOk, HP_BITMAP, 416, 1).rc, -1) << "past the icon table";
    // An ASSERT, because the lines below read through the pointer. The HP_BANNER row is what made
    // it.
    ASSERT_TRUE(banner);
    EXPECT_FALSE(banner->icon.isNull()) << "icon 38 of the table is on the banner";
    // The set carried the icon's index and no placement, so the 1 is supplied by the form; -1
    // would mean that setIcon was not reached.
    EXPECT_EQ(banner->iconPlacement, 1);
    EXPECT_EQ(Property(kForm, HP_BANNER_ICON, 416, 1).rc, -1) << "past the icon table: nothing";
    // A form's picture of kind 3 is the banner's icon, in the banner's placement.
    banner->icon = QPixmap();
    const std::optional<std::filesystem::path> iconFile = HostIconFile(38);
    ASSERT_TRUE(iconFile);
    EXPECT_EQ(WidgetOf<ui::CWMDialog>(kForm)->loadPicture(*iconFile, 3), 0);
    // The icon was emptied just before, so a pixmap here can only have come from loadPicture.
    EXPECT_FALSE(banner->icon.isNull()) << "the icon file is on the banner";
    EXPECT_EQ(banner->iconPlacement, 1);
    // An unknown window answers -1, apart from the -2 of a known window with the wrong class.
    EXPECT_EQ(Property(99, HP_TOP, 0, 0).rc, -1) << "no such window";
    SaveGrab(*WidgetOf<QWidget>(kForm), "remotegui_properties");
}

TEST_F(ControlForm, CaptionPropertiesAreSetAndReadThroughCwSetCaption)
{
    // The third word is the property and the fifth tells a set (1) from a read (0). A set sends
    // its text in a second packet after the command, as cwTitle does; a read sends the command
    // alone.
    auto caption = [this](int window, uint32_t code, std::optional<std::string> text) {
        const Bytes p = Words({window, 0, int(code), 0, text ? 1 : 0});
        return text ? Run(Command(114, p), {*text}).header.rc : Run(Command(114, p)).header.rc;
    };
    // A read that finds text answers rc 0 and then a second packet with the data. That packet is
    // taken out here, so that it is not still waiting when the next command runs. Any other rc
    // means that no data is expected.
    auto read = [&](int window, uint32_t code) -> std::optional<std::string> {
        if (caption(window, code, std::nullopt) != 0)
            return std::nullopt;
        const auto data = m_link->out.Next();
        return data ? std::optional(std::string(data->body.begin(), data->body.end())) : std::nullopt;
    };
    EXPECT_EQ(caption(kLabel, HP_CAPTION, "Kiwi"), 0);
    // The data includes the closing zero byte: 5 bytes for the 4 letters of "Kiwi", and below 13
    // for the 12 characters of "Pick a fruit".
    EXPECT_EQ(read(kLabel, HP_CAPTION), std::string("Kiwi", 5));
    EXPECT_EQ(read(kList, HP_STATUS_LINE), std::nullopt) << "no status text: no data answer";
    EXPECT_EQ(caption(kList, HP_STATUS_LINE, "Pick a fruit"), 0);
    EXPECT_EQ(read(kList, HP_STATUS_LINE), std::string("Pick a fruit", 13));
    EXPECT_EQ(caption(kOk, HP_TOOLTIP, "Order now"), 0);
    EXPECT_EQ(WidgetOf<QWidget>(kOk)->toolTip(), "Order now");
    EXPECT_EQ(caption(kBox, HP_EDIT_FILE, "*.txt"), 0);
    // For a browse property the rc of a read tells whether that button is there: 1 for the file
    // button just set, 0 for the folder one. That is why these call caption directly and not read,
    // which takes a nonzero rc as no text.
    EXPECT_EQ(caption(kBox, HP_EDIT_FILE, std::nullopt), 1);
    EXPECT_EQ(caption(kBox, HP_EDIT_FOLDER, std::nullopt), 0);
    EXPECT_NE(BrowseButtonOf(*WidgetOf<ui::CQuilledit>(kBox)), nullptr);
    EXPECT_EQ(caption(kBox, HP_EDIT_FILE, ""), 0) << "an empty text takes the button away";
    EXPECT_EQ(BrowseButtonOf(*WidgetOf<ui::CQuilledit>(kBox)), nullptr);
    EXPECT_EQ(caption(kLabel, HP_EDIT_FILE, std::nullopt), -1) << "a label has no browse button";
    EXPECT_EQ(caption(kBox, HP_EDIT_MASK, "##"), 0);
    // The banner's texts are refused until HP_BANNER has made a banner, so this check has to come
    // before the next line sets it.
    EXPECT_EQ(caption(kForm, HP_BANNER_TITLE, "Fruit"), -1) << "the form has no banner yet";
    ASSERT_EQ(Property(kForm, HP_BANNER, 0x0022, 1).rc, 0);
    EXPECT_EQ(caption(kForm, HP_BANNER_TITLE, "Fruit"), 0);
    EXPECT_EQ(caption(kForm, HP_BANNER_CAPTION, "Fresh today"), 0);
    EXPECT_EQ(banner->title, "Fruit");
    EXPECT_EQ(banner->caption, "Fresh today");
    // Unlike the refusals above, a code that stands for no text is answered with 0 and the text is
    // dropped.
    EXPECT_EQ(caption(kLabel, HP_FORM, "x"), 0) << "no caption property";
}

// cwTitle carries the text's alignment at 26; -1 leaves the one the label has.
TEST_F(ControlForm, ATitleSetsTheLabelsAlignmentWithItsText)
{
    // One label goes through the cases in order. The -1 case proves something only because it
    // follows the centred one: "Kept" must still be centred, which is not the alignment a label
    // would get from 0.
    const struct {
        // The sixth 16-bit word of the body, so bytes 10 and 11, which is offset 26 after the
        // 16-byte header.
        int16_t alignment;
        const char *text;
        Qt::Alignment shown;
    } cases[] = {
        {1, "Centre", Qt::AlignHCenter}, {-1, "Kept", Qt::AlignHCenter}, {2, "Right", Qt::AlignRight},
        {0, "Left", Qt::AlignLeft},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Run(Command(13, Words({kLabel, 0, 0, 0, 0, c.alignment})), {c.text}).header.rc, 0);
        const auto *label = WidgetOf<ui::CWMStatic>(kLabel);
        EXPECT_EQ(label->text(), c.text);
        EXPECT_EQ(label->QLabel::alignment() & Qt::AlignHorizontal_Mask, c.shown);
    }
}

// Reading the state has a side effect: the get that finds the form maximised or minimised answers
// 1 and puts it back to normal, so the next get answers 0.
TEST_F(ControlForm, AFormFoundMinimisedOrMaximisedIsShownNormallyAgain)
{
    QWidget *form = WidgetOf<QWidget>(kForm);
    for (uint32_t code : {HP_MAXIMIZED, HP_MINIMIZED}) {
        EXPECT_EQ(Property(kForm, code, 1, 1).rc, 0);
        // Lets the window-state change reach the widget before it is asked about; the same is
        // needed after the restore.
        QApplication::processEvents();
        EXPECT_EQ(Property(kForm, code, 0, 0).rc, 1) << GetPropertyName(code);
        QApplication::processEvents();
        EXPECT_FALSE(form->isMaximized() || form->isMinimized());
        EXPECT_EQ(Property(kForm, code, 0, 0).rc, 0) << GetPropertyName(code) << " after the restore";
    }
    EXPECT_EQ(Property(kLabel, HP_MAXIMIZED, 1, 1).rc, -1) << "a control has no window state";
}

// The record is checked both in the widget and through cwProperty, which must agree on range,
// base, step and value.
TEST_F(ControlForm, TheSpinRecordSetsRangeBaseStepAndValue)
{
    // The window is a 16-bit word and the five values follow as 32-bit ones without padding:
    // value, minimum, maximum, base and step.
    auto spinRecord = [this](int window, std::vector<int32_t> values) {
        Bytes p = Words({window});
        for (int32_t v : values)
            dwmhost::PutU32(p, uint32_t(v));
        return Run(Command(130, p)).header.rc;
    };
    auto *spin = WidgetOf<ui::CWMSpinButton>(kSpin);
    // Value 15 in the range 0 to 10, with base and step 0. The value is cut to 10 and the step
    // becomes 1, so zeros in the record are usable input.
    EXPECT_EQ(spinRecord(kSpin, {15, 0, 10, 0, 0}), 0);
    EXPECT_EQ(spin->value(), 10) << "a value over the range is the upper end";
    EXPECT_EQ(Property(kSpin, HP_SPIN_STEP, 0, 0).rc, 1) << "step 0 is 1";
    EXPECT_EQ(spinRecord(kSpin, {0x1F, 0, 0xFF, 16, 1}), 0);
    EXPECT_EQ(Property(kSpin, HP_SPIN_HEXA, 0, 0).rc, 16);
    EXPECT_EQ(spin->text().toLower(), "1f") << "hexadecimal";
    // In base 16 with step 1 one step moves the value by 0x10, so 31 becomes 47 (0x2F) and not 32.
    spin->stepBy(1);
    EXPECT_EQ(Property(kSpin, HP_SPIN_VALUE, 0, 0).rc, 0x2F);
    EXPECT_EQ(spinRecord(kLabel, {1, 0, 5, 1, 0}), -1) << "a label takes no spin record";
    SaveGrab(*WidgetOf<QWidget>(kForm), "remotegui_spin_hex");
}

// The user's answer to the columns question, scripted.
struct ScriptedChoice final : ui::ListColumnChoice {
    // Starts with columns shown and the question allowed. SetOptions stores what the widgets write
    // back, so a test can read how the user's answer was remembered.
    uint32_t options = kShowColumns | kAskColumns;
    // Yes first, then whether to ask no more. A test that wants another answer changes this before
    // it fills the list, since the fill is what asks.
    Answer answer{true, false};
    int asked = 0;
    uint32_t Options() const override { return options; }
    void SetOptions(uint32_t o) override { options = o; }
    // Counts the calls, so a test can tell that no question was asked or that it was not asked
    // twice. Each list that gets this far in these tests has two columns.
    std::optional<Answer> Ask(int columns, bool) override
    {
        ++asked;
        EXPECT_EQ(columns, 2);
        return answer;
    }
};

class ColumnList : public HostForms {
protected:
    // Called by each test and not from SetUp, because the label's text decides how the list's
    // columns are named. The form is window 1, so the label becomes 2 and the list 3. The label
    // stands over the list with the same left edge and width, which lets it serve as a header.
    void MakeForm(const std::string &label)
    {
        m_widgets.SetColumnChoice(&choice);
        ASSERT_EQ(Run(Command(2, Words({kForm, 10, 3, 40, 12, wCLASS_FORM, 0, -1, 0}))).header.rc, 0);
        ASSERT_EQ(New(2, 1, 30, 1, wCLASS_LABEL, kForm, label), 2);
        ASSERT_EQ(New(2, 3, 30, 6, wCLASS_LIST_BOX, kForm), 3);
        list = WidgetOf<ui::CWMListCtrl>(3);
        ASSERT_TRUE(list);
    }
    // Counts rows as they stand on the screen, which after a header row or a sort is not the
    // host's item number. The row must exist.
    QStringList Row(int row) const
    {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(row)->text(c);
        return cells;
    }
    ScriptedChoice choice;
    ui::CWMListCtrl *list = nullptr;
    // The prices start at character 12 in each text, which is what makes a second column.
    const std::vector<std::string> rows = {"Apples      1.20", "Pears       0.95", "Granny      3.10"};
};

TEST_F(ColumnList, TextsInColumnsWithoutANameStayAsTheyAre)
{
    MakeForm("Choose");
    ASSERT_EQ(SetList(3, 0, rows), 0);
    // The texts do line up, but "Choose" is one name for two columns and there is no bracketed
    // text, so the list stays in one column.
    EXPECT_TRUE(list->isHeaderHidden());
    EXPECT_EQ(list->columnCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Apples      1.20");
    // A font of fixed width keeps the prices under each other while each text is one cell.
    EXPECT_EQ(list->font().family(), ui::QtHostWindows::FixedFont().family());
    EXPECT_EQ(choice.asked, 0) << "nothing to ask about";
}

TEST_F(ColumnList, ABracketedHeaderNamesTheColumnsAfterTheUsersYes)
{
    MakeForm("Choose");
    std::vector<std::string> texts = {"[Fruit       Price]"};
    texts.insert(texts.end(), rows.begin(), rows.end());
    ASSERT_EQ(SetList(3, 0, texts), 0);
    EXPECT_EQ(choice.asked, 1);
    ASSERT_EQ(list->columnCount(), 2);
    EXPECT_FALSE(list->isHeaderHidden());
    EXPECT_EQ(list->headerItem()->text(0), "Fruit");
    EXPECT_EQ(list->headerItem()->text(1), "Price");
    ASSERT_EQ(list->topLevelItemCount(), 3) << "the header row is no row";
    EXPECT_EQ(Row(1), (QStringList{"Pears", "0.95"}));
    // The host still counts the header text as item 0, so its item 1 is Apples, shown in row 0.
    // Selection translates back and reports 1.
    ASSERT_EQ(Run(Command(83, Words({3, 1}))).header.rc, 0);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0)) << "host item 1 is the first row";
    EXPECT_EQ(Selection(3), Sel(1, 3));
    QApplication::processEvents();
    SaveGrab(*WidgetOf<QWidget>(kForm), "remotegui_list_text_columns");
    // Asked once per list: a second fill keeps the answer.
    ASSERT_EQ(SetList(3, 0, texts), 0);
    EXPECT_EQ(choice.asked, 1);
}

TEST_F(ColumnList, NoKeepsTheTextsWithTheBracketedItem)
{
    // No, and ask no more. Set before the fill, which asks the question.
    choice.answer = {false, true};
    MakeForm("Choose");
    std::vector<std::string> texts = {"[Fruit       Price]"};
    texts.insert(texts.end(), rows.begin(), rows.end());
    ASSERT_EQ(SetList(3, 0, texts), 0);
    EXPECT_TRUE(list->isHeaderHidden());
    // The bracketed text stays as an ordinary item before the three rows, so host items and rows
    // have the same numbers.
    ASSERT_EQ(list->topLevelItemCount(), 4);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "[Fruit       Price]");
    EXPECT_EQ(choice.options & ui::ListColumnChoice::kAskColumns, 0u) << "the user asked not to be asked again";
    EXPECT_EQ(choice.options & ui::ListColumnChoice::kShowColumns, 0u) << "and the answer stays No";
    // Another list asks no more.
    ASSERT_EQ(New(2, 9, 30, 2, wCLASS_LIST_BOX, kForm), 4);
    // With the asking option cleared the stored No is used for this list, so the count stays at 1.
    ASSERT_EQ(SetList(4, 0, texts), 0);
    EXPECT_EQ(choice.asked, 1);
}

TEST_F(ColumnList, ALabelAboveTheListNamesTheColumnsAndHides)
{
    // Two names set apart by several blanks, as many as the texts have columns; a label with
    // another count, like "Choose", is not used.
    MakeForm("Fruit   Price");
    ASSERT_EQ(SetList(3, 0xFFFF, rows), 0);
    ASSERT_EQ(list->columnCount(), 2);
    EXPECT_EQ(list->headerItem()->text(1), "Price");
    EXPECT_FALSE(WidgetOf<QWidget>(2)->isVisible()) << "the label serves as the header";
    EXPECT_EQ(Row(0), (QStringList{"Apples", "1.20"}));
    EXPECT_EQ(Selection(3), Sel(-1, 3));
    // No text was taken as a header here, so host item 0 is row 0, where the bracketed list starts
    // at 1.
    ASSERT_EQ(Run(Command(83, Words({3, 0}))).header.rc, 0);
    EXPECT_EQ(Selection(3), Sel(0, 3)) << "without a header row the rows are the host items";
    QApplication::processEvents();
    SaveGrab(*WidgetOf<QWidget>(kForm), "remotegui_list_label_columns");
    // Texts without columns give the label back.
    ASSERT_EQ(SetList(3, 0, {"Apples", "Pears"}), 0);
    // The label was hidden by the earlier fill, so a fill that finds no columns has to show it
    // again or the form would lose its text.
    EXPECT_TRUE(WidgetOf<QWidget>(2)->isVisible());
    EXPECT_TRUE(list->isHeaderHidden());
}

TEST_F(ColumnList, AClickOnAColumnsHeaderSortsTheRowsAndTheHostIndexesStayWithThem)
{
    MakeForm("Fruit   Price");
    ASSERT_EQ(SetList(3, 0xFFFF, rows), 0);
    ASSERT_FALSE(list->isHeaderHidden());
    // The click goes to the header's viewport, because that is the widget that receives the mouse
    // in a scroll area. It lands 4 pixels inside the column's left edge, at half the height.
    auto clickHeader = [this](int column) {
        const QPoint at(list->header()->sectionViewportPosition(column) + 4, list->header()->height() / 2);
        QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {}, at);
    };
    // Sorted by price upwards: 0.95, 1.20, 3.10, so Pears, Apples, Granny.
    clickHeader(1);
    EXPECT_EQ(Row(0), (QStringList{"Pears", "0.95"}));
    EXPECT_EQ(Row(2), (QStringList{"Granny", "3.10"}));
    ASSERT_EQ(Run(Command(83, Words({3, 0}))).header.rc, 0);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1)) << "host item 0 (Apples) is now the second row";
    EXPECT_EQ(Selection(3), Sel(0, 3));
    QApplication::processEvents();
    SaveGrab(*WidgetOf<QWidget>(kForm), "remotegui_sorted_list");
    clickHeader(1);
    EXPECT_EQ(Row(0), (QStringList{"Granny", "3.10"})) << "a second click sorts the other way";
    // The selection is reported in the host's numbering, so it is still Apples, item 0, whichever
    // way the rows are turned.
    EXPECT_EQ(Selection(3), Sel(0, 3));
    // A fill gives the host's order back.
    ASSERT_EQ(SetList(3, 0xFFFF, rows), 0);
    EXPECT_EQ(Row(0), (QStringList{"Apples", "1.20"}));
}

TEST_F(ColumnList, ColumnItemsNamedTwiceOrMissingAreWarnedAbout)
{
    MakeForm("Choose");
    // Column 0 named twice; rows use column 2, which no column item defines.
    ASSERT_EQ(SetList(3, 0xFFFF, {"#F0x0C;#+0;Fruit", "#F0x0C;#+0;Kind", "#F0x24;#+1;Price", "Apples", "#+1;1.20",
                                  "#+2;kg"}),
              0);
    // The items name their columns themselves, so nothing has to be guessed from the texts and the
    // user is left alone.
    EXPECT_EQ(choice.asked, 0) << "the host's columns need no question";
    // Column 2 is used by "kg" without having been defined. The list makes room for it, and the
    // mistake is told in the trace while the fill still succeeds.
    EXPECT_EQ(list->columnCount(), 3);
    EXPECT_EQ(list->headerItem()->text(0), "Kind") << "the later name holds";
    EXPECT_NE(m_host.trace.find("List column 0, named \"Fruit\", is named again by item 1: \"Kind\"."),
              std::string::npos)
        << m_host.trace;
    // Fruit and Kind share column 0, so with Price 2 columns are defined; the highest used is 2,
    // which makes 3.
    EXPECT_NE(m_host.trace.find("The list defines 2 columns but uses 3 (item 5: \"kg\")."), std::string::npos);
}

TEST_F(HostForms, TheColumnsQuestionIsYesOrNoWithABoxThatStopsIt)
{
    struct Case {
        bool yesDefault;
        int press;
        bool tick;
    };
    // The two cases differ in default button, pressed button and tick, so an answer that ignored
    // one of them would fail in one case.
    for (const Case c : {Case{true, kAnsYes, false}, Case{false, kAnsNo, true}}) {
        bool seen = false;
        // Must be armed before the question is asked, as AskShowColumns does not return until the
        // box is closed. The timer fires inside the box's own event loop. An ASSERT in the lambda
        // leaves just the lambda, so seen is checked after the call.
        QTimer::singleShot(0, [&] {
            auto *box = dynamic_cast<CwmMsgBox *>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            seen = true;
            EXPECT_EQ(ShownButtons(*box), (std::vector<int>{kAnsYes, kAnsNo}));
            EXPECT_EQ(DefaultButton(*box), c.yesDefault ? kAnsYes : kAnsNo);
            // Ticked before the button is pressed, since the press closes the box and settles the
            // answer.
            box->findChild<QCheckBox *>()->setChecked(c.tick);
            SaveGrab(*box, "remotegui_columns_question");
            box->button(c.press)->click();
        });
        const auto answer = ui::AskShowColumns(3, c.yesDefault, nullptr);
        EXPECT_TRUE(seen);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->yes, c.press == kAnsYes);
        EXPECT_EQ(answer->askNoMore, c.tick);
    }
}

} // namespace
} // namespace remotegui::test

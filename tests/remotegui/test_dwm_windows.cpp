// The executor's windows without widgets: numbers and fathers of new windows, their pixel
// rectangles from the host's cells, option rings, closing one or all, and the window
// commands that read back what the host set (status, size, text), through the DWM test host.
#include "DwmFixture.h"
#include "FakeWindows.h"

#include "remotegui/CommandTable.h"
#include "remotegui/FrameInsets.h"

namespace remotegui::test {
namespace {

using dwmhost::Bytes;
using dwmhost::Longs;
using dwmhost::Words;
using dwmhost::Command;
using namespace terminal;

// Sends host commands to the executor and checks both ends: the answer that goes back and what was
// asked of the windows below, which are fakes. Run puts a command on the in-memory link, lets CDwm
// take it and returns the first answer; a command that also returns data leaves a second packet,
// to be taken with DataAnswer before the next Run, which would otherwise return it. FakeWindows
// keeps the requests, the living windows and the message boxes, and the recording host the
// reports. Window 0 is the terminal view, so the first window cwNew makes has number 1.
class DwmWindows : public ::testing::Test {
protected:
    DwmWindows()
    {
        m_host.windows = &m_fake;
        auto link = std::make_unique<MemoryLink>();
        // The raw pointer stays good after the move because m_dwm owns the link for as long as the
        // fixture lives.
        m_link = link.get();
        m_dwm = std::make_unique<CDwm>(m_host, m_media, std::move(link), false);
    }

    // Texts in second make a two-packet command sent in one batch. Without an answer the test
    // fails but goes on with a default packet.
    dwmhost::Packet Run(const Bytes &command, const Bytes &second = {})
    {
        Bytes all = command;
        if (!second.empty()) {
            all[2] |= 0x01; // WAIT_FOR_OTHER: the texts follow
            all.insert(all.end(), second.begin(), second.end());
        }
        m_link->in.insert(m_link->in.end(), all.begin(), all.end());
        bool error = false;
        // With no bytes passed in, the executor reads them from the link, as many as
        // GetAvailableBytes reports.
        m_dwm->AssembleCmd(size_t(m_dwm->GetAvailableBytes(error)), nullptr);
        auto answer = m_link->out.Next();
        EXPECT_TRUE(answer);
        return answer.value_or(dwmhost::Packet{});
    }
    std::optional<dwmhost::Packet> DataAnswer() { return m_link->out.Next(); }

    // cwNew: left, top, width, height, type, father.
    int32_t New(int left, int top, int width, int height, int type, int father)
    {
        // cwNew answers the number it gave the window, or -1 when it made none.
        return Run(Command(131, Longs({left, top, width, height, type, father}))).header.rc;
    }
    // Here the host picks the number, which comes back in the first two bytes of the body. A
    // refused number shows there as -1, while header.rc stays 0.
    dwmhost::Packet Create(int win, int col, int row, int width, int height, int type, int father)
    {
        return Run(Command(2, Words({win, col, row, width, height, type, 0, father, 0})));
    }
    // Null for a free number and for an object whose widget is no FakeWindow, such as one inserted
    // without a widget.
    FakeWindow *WindowOf(int32_t number)
    {
        CWMObj *obj = m_dwm->windows().Find(number);
        return obj ? dynamic_cast<FakeWindow *>(obj->GetWnd()) : nullptr;
    }

    // Members are destroyed from the last up: m_dwm goes first, while the media, host and windows
    // it was given still exist.
    NoMediaCommands m_media;
    RecordingHost m_host;
    FakeWindows m_fake;
    MemoryLink *m_link = nullptr;
    std::unique_ptr<CDwm> m_dwm;
};

TEST_F(DwmWindows, NewWindowsTakeTheFirstFreeNumbersAfterTheTerminalView)
{
    EXPECT_EQ(New(10, 5, 40, 15, wCLASS_FORM, -1), 1);
    EXPECT_EQ(New(2, 1, 10, 1, wCLASS_LABEL, 1), 2);
    EXPECT_EQ(Run(Command(3, Words({1}))).header.rc, 0); // the form and its label go
    EXPECT_EQ(m_dwm->windows().count(), 1u);
    // The count of 1 is the terminal view; number 1 is free again and is given out before any
    // higher one.
    EXPECT_EQ(New(10, 5, 40, 15, wCLASS_FORM, -1), 1);
}

TEST_F(DwmWindows, CreateAnswersTheNumberAndReplacesAWindowInUse)
{
    auto first = Create(7, 10, 5, 40, 15, wCLASS_FORM, -1);
    EXPECT_EQ(first.header.rc, 0);
    EXPECT_EQ(first.body[0] | first.body[1] << 8, 7);
    FakeWindow *old = WindowOf(7);
    ASSERT_TRUE(old);
    auto second = Create(7, 1, 1, 20, 10, wCLASS_FORM, -1);
    EXPECT_EQ(second.header.rc, 0);
    EXPECT_EQ(m_fake.alive.size(), 1u) << "the old window is closed first";
    EXPECT_NE(WindowOf(7), nullptr);
}

TEST_F(DwmWindows, NumbersThatWouldFreeTheViewTheFatherOrAnAncestorAreRefused)
{
    ASSERT_EQ(New(10, 5, 40, 15, wCLASS_FORM, -1), 1);
    ASSERT_EQ(Create(2, 1, 1, 20, 5, wCLASS_FRAME, 1).header.rc, 0);
    // A number in use is freed by closing its window with everything under it, so 1 under 2 would
    // close form 1, frame 2 with it, and leave no father. 0 is the terminal view and -5 no valid
    // number.
    struct Case {
        int number, father;
    } cases[] = {{0, 1}, {1, 1}, {1, 2}, {2, 2}, {-5, 1}};
    for (const Case &c : cases) {
        m_host.reports.clear();
        auto answer = Create(c.number, 2, 2, 4, 1, wCLASS_BUTTON, c.father);
        // The command answers 0; the host reads the failure from the number.
        EXPECT_EQ(answer.header.rc, 0) << c.number << " under " << c.father;
        // The cast gives the 16-bit number its sign: 0xFFFF is -1, not 65535.
        EXPECT_EQ(int16_t(answer.body[0] | answer.body[1] << 8), -1) << c.number << " under " << c.father;
        EXPECT_EQ(m_host.reports.size(), 1u);
    }
    EXPECT_NE(WindowOf(1), nullptr);
    EXPECT_NE(WindowOf(2), nullptr);
    EXPECT_EQ(m_dwm->windows().Find(0), &m_fake.view);
}

TEST_F(DwmWindows, RefusalsAnswerMinusOneAndReport)
{
    ASSERT_EQ(New(10, 5, 40, 15, wCLASS_FORM, -1), 1);
    m_fake.refuse = wCLASS_LABEL;
    // The far edge is the near edge plus the size: 5 and -2 give right 3, left of 5. 2147483600 +
    // 100 and -2147483647 - 10 leave the 32-bit range, and the reports show them unwrapped, so the
    // sum needs a wider type. 40000 fits 32 bits but not a signed 16-bit cell.
    struct Case {
        const char *what;
        int left, top, width, height, type, father;
        std::string reportHas;
    } cases[] = {
        {"scroll bars are not made", 1, 1, 5, 1, wCLASS_HSCROLL, 1, "cannot be made"},
        {"an inverted rectangle", 5, 1, -2, 1, wCLASS_CHECK, 1, "left 5, right 3"},
        {"a missing father", 1, 1, 5, 1, wCLASS_BUTTON, 9, "father window 9"},
        {"a creator that fails", 1, 1, 5, 1, wCLASS_LABEL, 1, "could not be made"},
        {"cells past 16 bits", 40000, 1, 5, 1, wCLASS_CHECK, 1, "left 40000"},
        {"a place past 16 bits", INT32_MIN, 0, 2, 2, wCLASS_CHECK, 1, "left -2147483648"},
        // The host's fields are 32 bits: a far corner past their range is a bad rectangle too.
        {"a right edge past the range", 2147483600, 1, 100, 1, wCLASS_CHECK, 1, "left 2147483600, right 2147483700"},
        {"a bottom edge past the range", 1, -2147483647, 5, -10, wCLASS_IMAGE_LIST, 1, "bottom -2147483657"},
    };
    for (const Case &c : cases) {
        m_host.reports.clear();
        EXPECT_EQ(New(c.left, c.top, c.width, c.height, c.type, c.father), -1) << c.what;
        ASSERT_EQ(m_host.reports.size(), 1u) << c.what;
        EXPECT_NE(m_host.reports[0].find(c.reportHas), std::string::npos) << m_host.reports[0];
        EXPECT_NE(m_host.reports[0].find("Cmd#=131(0x0083)->cwNew"), std::string::npos) << m_host.reports[0];
    }
    // Only the view and the form: no refused window left an object behind.
    EXPECT_EQ(m_dwm->windows().count(), 2u);
}

// cwError shows the host's own error as it stands: no command or window beside it.
TEST_F(DwmWindows, AHostErrorIsReportedWithoutTheCommandsContext)
{
    // Code 2 has a text and answers 0; 77 has none, so it is shown as a number in decimal and hex
    // and answers -1.
    const struct {
        int code, rc;
        std::string text;
    } cases[] = {{2, 0, "The window does not exist."}, {77, -1, "Host error 77 (0x004d)."}};
    for (const auto &c : cases) {
        m_host.reports.clear();
        EXPECT_EQ(Run(Command(14, Words({c.code}))).header.rc, c.rc) << c.code;
        ASSERT_EQ(m_host.reports.size(), 1u) << c.code;
        EXPECT_TRUE(m_host.reports[0].starts_with(c.text + "\n\n")) << m_host.reports[0];
    }
}

TEST_F(DwmWindows, ControlsArePlacedByTheirCellsInsetsAndTheFormsOrigin)
{
    ASSERT_EQ(New(10, 5, 40, 15, wCLASS_FORM, -1), 1);
    ASSERT_EQ(New(2, 1, 10, 1, wCLASS_LABEL, 1), 2);
    // Cells (2,1)-(12,2): 16,16-96,32 pixels; the label's insets (0,6,0,-2), the form's origin (0,8).
    const CellRect label = m_fake.requests.back().pixels;
    // The top inset is taken off and the bottom one added: 16 - 6 + 8 is 18, and 32 - 2 + 8 is 38.
    // The left and right insets are 0.
    EXPECT_EQ((std::array{label.left, label.top, label.right, label.bottom}), (std::array{16, 18, 96, 38}));
    ASSERT_EQ(New(0, 0, 1, 1, wCLASS_BUTTON, 1), 3);
    // Edges at 0 get no insets; a push button is at least 2 units wide.
    const CellRect button = m_fake.requests.back().pixels;
    // Width 1 became 2, so the right edge is 16 pixels. The top at 0 gets the origin's 8 alone;
    // the bottom at 16 ends at 28, the origin's 8 and 4 more.
    EXPECT_EQ((std::array{button.left, button.top, button.right, button.bottom}), (std::array{0, 8, 16, 28}));
    const CellRect *cells = m_dwm->windows().Find(3)->GetCellRectPtr();
    ASSERT_TRUE(cells);
    EXPECT_EQ(cells->right - cells->left, 2);
}

TEST_F(DwmWindows, AfterAFormByCwCreateControlsByCwCreateAreInScreenCells)
{
    ASSERT_EQ(Create(1, 10, 5, 40, 15, wCLASS_FORM, -1).header.rc, 0);
    const CellRect form = m_fake.requests.back().pixels;
    ASSERT_EQ(Create(2, 12, 6, 10, 1, wCLASS_LABEL, 1).header.rc, 0);
    // Screen cells (12,6)-(22,7), the label's insets, the form's client, half a cell, the origin.
    const CellRect label = m_fake.requests.back().pixels;
    // Column 12 is pixel 96, less the form's left edge; the 4 is half of an 8-pixel cell.
    EXPECT_EQ(label.left, 96 - form.left + 4);
    // Row 6 is pixel 96, less the label's top inset of 6; the 8 is the form's origin.
    EXPECT_EQ(label.top, 90 - form.top + 8);
    EXPECT_EQ(label.right - label.left, 80);
    // cwNew places by the father, and so does every cwCreate after it.
    ASSERT_EQ(New(12, 6, 10, 1, wCLASS_LABEL, 1), 3);
    const CellRect byFather = m_fake.requests.back().pixels;
    EXPECT_NE(byFather.left, label.left);
    // Labels 2 and 4 are the same command under the same form, yet land apart: the choice is kept
    // by the executor and changed by the cwNew between them, not stored with the form.
    ASSERT_EQ(Create(4, 12, 6, 10, 1, wCLASS_LABEL, 1).header.rc, 0);
    const CellRect again = m_fake.requests.back().pixels;
    EXPECT_EQ((std::array{again.left, again.top, again.right, again.bottom}),
              (std::array{byFather.left, byFather.top, byFather.right, byFather.bottom}));
}

// With the step traces on, a form made by cwCreate asks whether its controls take screen cells,
// until the host asks for a window's status; No places them by their father, as cwNew does.
TEST_F(DwmWindows, TheStepTracesAskForScreenCellsUntilAStatusIsAsked)
{
    m_host.options = kOptTraceSteps;
    ASSERT_EQ(New(10, 5, 40, 15, wCLASS_FORM, -1), 1);
    ASSERT_EQ(New(12, 6, 10, 1, wCLASS_LABEL, 1), 2);
    // The place cwNew gives these cells is the measure for the cwCreate below, whose form has the
    // same size and place.
    const CellRect byFather = m_fake.requests.back().pixels;
    m_host.answerNo = true;
    ASSERT_EQ(Create(3, 10, 5, 40, 15, wCLASS_FORM, -1).header.rc, 0);
    ASSERT_EQ(m_host.questions.size(), 1u);
    EXPECT_EQ(m_host.questions[0], "Use Screen Coordinates for DWM Create() function ?");
    ASSERT_EQ(Create(4, 12, 6, 10, 1, wCLASS_LABEL, 1).header.rc, 0);
    const CellRect placed = m_fake.requests.back().pixels;
    EXPECT_EQ((std::array{placed.left, placed.top}), (std::array{byFather.left, byFather.top}));
    // Zero words wanted means no data answer, so nothing is left on the link for the next Run.
    Run(Command(42, Words({1, 0, 0, 0, 0})));
    ASSERT_EQ(Create(5, 10, 5, 40, 15, wCLASS_FORM, -1).header.rc, 0);
    EXPECT_EQ(m_host.questions.size(), 1u) << "not asked once a status was asked";
}

TEST_F(DwmWindows, UnitsInsetsAndOrigins)
{
    const CellRect r = ConvertUnits({1, 1, 2, 2}, 8, 16, nullptr);
    EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}), (std::array{8, 16, 16, 32}));
    const CellRect before = GetClassFrameInsets(wCLASS_FRAME, false, false);
    // The last flag changes only the left inset of a frame, from 6 to 2.
    const CellRect after = GetClassFrameInsets(wCLASS_FRAME, false, true);
    EXPECT_EQ((std::array{before.left, before.top, before.right, before.bottom}), (std::array{6, 18, 2, 12}));
    EXPECT_EQ((std::array{after.left, after.top, after.right, after.bottom}), (std::array{2, 18, 2, 12}));
    for (bool asked : {false, true}) {
        const Point origin = GetClassFrameOrigin(wCLASS_FORM, false, asked);
        EXPECT_EQ(origin.x, 0);
        EXPECT_EQ(origin.y, 8);
    }
    // 17 pixels at 8 and 33 at 16 both come to 2 units; one pixel over starts no new unit.
    const CellRect units = ScaleRectToUnits({0, 0, 17, 33}, 8, 16);
    EXPECT_EQ(units.right, 2);
    EXPECT_EQ(units.bottom, 2);
}

TEST_F(DwmWindows, OptionButtonsOfOneFatherShareARingAndTheFirstStartsTheGroup)
{
    ASSERT_EQ(New(10, 5, 40, 15, wCLASS_FORM, -1), 1);
    for (int row = 1; row <= 3; ++row)
        ASSERT_EQ(New(2, row, 10, 1, wCLASS_OPTION, 1), row + 1);
    ASSERT_EQ(m_fake.requests.size(), 4u);
    // Request 0 is the form, so the buttons are 1 to 3. Only the first opens the group, while each
    // is a tab stop.
    EXPECT_TRUE(m_fake.requests[1].group && m_fake.requests[1].tabStop);
    EXPECT_TRUE(!m_fake.requests[2].group && m_fake.requests[2].tabStop);
    EXPECT_TRUE(!m_fake.requests[3].group && m_fake.requests[3].tabStop);
    // groupPrev of the first leads to the last: 2, 4, 3 and back to 2, so three steps prove the
    // ring closed.
    CWMObj *first = m_dwm->windows().Find(2);
    // One ring of the three, in the order they came.
    EXPECT_EQ(first->groupPrev(), m_dwm->windows().Find(4));
    EXPECT_EQ(first->groupPrev()->groupPrev(), m_dwm->windows().Find(3));
    EXPECT_EQ(first->groupPrev()->groupPrev()->groupPrev(), first);
}

TEST_F(DwmWindows, CloseAndFinish)
{
    EXPECT_EQ(Run(Command(3, Words({0}))).header.rc, 0) << "window 0 stays";
    EXPECT_EQ(Run(Command(3, Words({5}))).header.rc, -1) << "a free number";
    ASSERT_EQ(New(10, 5, 40, 15, wCLASS_FORM, -1), 1);
    ASSERT_EQ(New(2, 1, 10, 1, wCLASS_BUTTON, 1), 2);
    ASSERT_EQ(New(10, 5, 40, 15, wCLASS_FORM, -1), 3);
    // cwFinish closes every window but the view, and numbering starts at 1 again.
    EXPECT_EQ(Run(Command(1)).header.rc, 0);
    EXPECT_EQ(m_dwm->windows().count(), 1u);
    EXPECT_EQ(m_dwm->windows().Find(0), &m_fake.view);
    EXPECT_TRUE(m_fake.alive.empty());
    ASSERT_EQ(New(10, 5, 40, 15, wCLASS_FORM, -1), 1);
    // 0xFFFF is -1 as a 16-bit number and closes all windows, as cwFinish does.
    EXPECT_EQ(Run(Command(3, Bytes{0xFF, 0xFF})).header.rc, 0);
    EXPECT_EQ(m_dwm->windows().count(), 1u);
}

TEST_F(DwmWindows, AWindowGoesUnderNoneOfItsOwnDescendants)
{
    // 1, 2 under 1, 3 under 2; then each of them asked to go under itself or a descendant.
    ASSERT_EQ(New(10, 5, 40, 15, wCLASS_FORM, -1), 1);
    ASSERT_EQ(New(1, 1, 30, 10, wCLASS_FRAME, 1), 2);
    ASSERT_EQ(New(1, 1, 20, 5, wCLASS_FRAME, 2), 3);
    // Rows 1 under 2 and 2 under 3 meet the window as the direct father; 1 under 3 is found only
    // by walking up from 3 over 2 to 1. 0 under 1 would hang the terminal view below a form.
    struct Case {
        int child, father;
    } cycles[] = {{1, 1}, {1, 2}, {2, 3}, {1, 3}, {0, 1}};
    for (const Case &c : cycles) {
        m_host.reports.clear();
        EXPECT_EQ(Run(Command(57, Words({c.child, c.father}))).header.rc, -1) << c.child << " under " << c.father;
        ASSERT_EQ(m_host.reports.size(), 1u);
        EXPECT_NE(m_host.reports[0].find("cannot go under"), std::string::npos) << m_host.reports[0];
        // The report names the command and dumps the window it found last.
        EXPECT_NE(m_host.reports[0].find("Cmd#=57(0x0039)->cwChild"), std::string::npos) << m_host.reports[0];
        EXPECT_NE(m_host.reports[0].find("\n--------------\nwnr=" + std::to_string(c.father) + " "),
                  std::string::npos)
            << m_host.reports[0];
    }
    EXPECT_EQ(Run(Command(57, Words({3, 1}))).header.rc, 0) << "a move up the tree is no cycle";
    // Window 3 now hangs under 1 directly and still goes with it; closing follows the new father.
    EXPECT_EQ(Run(Command(3, Words({1}))).header.rc, 0);
    EXPECT_EQ(m_dwm->windows().count(), 1u);
    EXPECT_TRUE(m_fake.alive.empty());
}

TEST_F(DwmWindows, ADeepTreeIsClosedWithoutRecursionAndNestsNoDeeperThanTheLimit)
{
    int32_t father = -1;
    size_t made = 0;
    // 20 levels past the limit are tried, so a table without a limit would make more than
    // kMaxDepth windows and fail the count.
    for (size_t level = 0; level < WindowTable::kMaxDepth + 20; ++level) {
        const int32_t number = New(0, 0, 2, 2, level == 0 ? wCLASS_FORM : wCLASS_FRAME, father);
        // Stopping here keeps father from becoming -1, which would put the next frame outside the
        // tree.
        if (number < 0)
            break;
        father = number;
        ++made;
    }
    EXPECT_EQ(made, WindowTable::kMaxDepth);
    EXPECT_EQ(Run(Command(3, Words({1}))).header.rc, 0);
    EXPECT_EQ(m_dwm->windows().count(), 1u);
    EXPECT_TRUE(m_fake.alive.empty());
}

TEST_F(DwmWindows, NumbersPastSixteenBitsAreNeverHandedOut)
{
    // Labels straight under the terminal view up to the highest 16-bit number.
    m_dwm->windows().Insert(WindowTable::kMaxNumber, std::make_unique<CWMObj>(WindowTable::kMaxNumber, wCLASS_LABEL, nullptr, 0));
    // The table is filled directly, without commands or widgets; with every number from 1 up
    // taken, the next would be 65536.
    for (int32_t n = 1; n < WindowTable::kMaxNumber; ++n)
        m_dwm->windows().Insert(n, std::make_unique<CWMObj>(n, wCLASS_LABEL, nullptr, 0));
    m_host.reports.clear();
    EXPECT_EQ(New(0, 0, 2, 2, wCLASS_FORM, -1), -1);
    ASSERT_EQ(m_host.reports.size(), 1u);
    EXPECT_NE(m_host.reports[0].find("65536"), std::string::npos) << m_host.reports[0];
    EXPECT_EQ(Run(Command(3, Words({-1}))).header.rc, 0);
    EXPECT_EQ(New(0, 0, 2, 2, wCLASS_FORM, -1), 1);
}

TEST_F(DwmWindows, AnObjectThatAsksToGoIsDeletedOnlyWhenItIsOurs)
{
    ASSERT_EQ(New(10, 5, 40, 15, wCLASS_FORM, -1), 1);
    CWMObj *form = m_dwm->windows().Find(1);
    // The same number and class as the form but another object, so a lookup by number alone would
    // delete the wrong one.
    CWMObj stranger(1, wCLASS_FORM, nullptr, 0);
    EXPECT_EQ(m_dwm->OnCheckDwmObj(&stranger), 1);
    EXPECT_EQ(m_dwm->OnCheckDwmObj(&m_fake.view), 1) << "the terminal view is never deleted so";
    // 0 means the object was deleted, 1 that it was left alone.
    EXPECT_EQ(m_dwm->OnCheckDwmObj(form), 0);
    EXPECT_EQ(m_dwm->windows().Find(1), nullptr);
    // form points at a deleted object here, so it can only be compared as an address, never read.
    EXPECT_EQ(m_dwm->OnCheckDwmObj(form), 1) << "gone already";
}

TEST_F(DwmWindows, WindowStatusCarriesTheWordsAskedFor)
{
    ASSERT_EQ(New(10, 5, 40, 15, wCLASS_FORM, -1), 1);
    // The host asks for a number of 16-bit words, so 3 gives 6 bytes. 27 words are filled; 30
    // gives 60 bytes, whose last 6, from offset 54 on, are zeros.
    struct Case {
        int wanted;
        size_t bytes;
    } cases[] = {{3, 6}, {27, 54}, {30, 60}};
    for (const Case &c : cases) {
        auto answer = Run(Command(42, Words({1, 0, 0, 0, c.wanted})));
        // Mode 1 announces the data packet that follows; rc is -1 although the data comes.
        EXPECT_EQ(answer.header.rc, -1);
        EXPECT_EQ(answer.header.mode, 1);
        auto data = DataAnswer();
        ASSERT_TRUE(data);
        ASSERT_EQ(data->body.size(), c.bytes);
        EXPECT_EQ(data->body[0], 2) << "the form is the active window";
        EXPECT_EQ(data->body[2] | data->body[3] << 8, 10);
        // The height is word 4, at offset 8, which the answer of 3 words does not reach.
        if (c.bytes >= 10) {
            EXPECT_EQ(data->body[8] | data->body[9] << 8, 15);
        }
        if (c.wanted > 27) {
            EXPECT_EQ(Bytes(data->body.begin() + 54, data->body.end()), Bytes(6, 0));
        }
    }
    auto none = Run(Command(42, Words({1, 0, 0, 0, 0})));
    EXPECT_EQ(none.header.mode, 0) << "no words wanted, no data answer";
    EXPECT_TRUE(m_dwm->statusAsked());
}

// Words 5 and 6 are the caret in host units: a text box's column and line, not a cursor of
// the terminal's.
TEST_F(DwmWindows, WindowStatusGivesTheCaretOfATextBox)
{
    ASSERT_EQ(New(10, 5, 40, 15, wCLASS_FORM, -1), 1);
    ASSERT_EQ(New(2, 1, 30, 3, wCLASS_TEXT_BOX, 1), 2);
    WindowOf(2)->caretAt = std::pair(7, 2);
    // 7 words are just enough to reach the caret in words 5 and 6, at offsets 10 and 12.
    Run(Command(42, Words({2, 0, 0, 0, 7})));
    const auto data = DataAnswer();
    ASSERT_TRUE(data);
    ASSERT_EQ(data->body.size(), 14u);
    EXPECT_EQ(data->body[10] | data->body[11] << 8, 7);
    EXPECT_EQ(data->body[12] | data->body[13] << 8, 2);
}

TEST_F(DwmWindows, TextsAreSetAndReadBackCutAtTheMaximum)
{
    ASSERT_EQ(New(10, 5, 40, 15, wCLASS_FORM, -1), 1);
    ASSERT_EQ(New(2, 1, 10, 1, wCLASS_TEXT_BOX, 1), 2);
    EXPECT_EQ(Run(Command(91, Words({2})), dwmhost::StringsPacket({"ABCDEF"})).header.rc, 0);
    EXPECT_EQ(WindowOf(2)->title, "ABCDEF");
    // The maximum counts the closing zero: 4 bytes hold ABC and a zero.
    auto answer = Run(Command(90, Longs({2, 0, 4})));
    EXPECT_EQ(answer.header.rc, 0);
    auto data = DataAnswer();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->body, (Bytes{'A', 'B', 'C', 0}));
    // A maximum of 0 sets no limit: six letters and the zero are 7 bytes.
    Run(Command(90, Longs({2, 0, 0})));
    EXPECT_EQ(DataAnswer()->body.size(), 7u);
    // The caption property through cwSetCaption, and the form's title by cwTitle.
    EXPECT_EQ(Run(Command(114, Words({1, 0, 11, 0, 1})), dwmhost::StringsPacket({"Order"})).header.rc, 0);
    EXPECT_EQ(WindowOf(1)->title, "Order");
    EXPECT_EQ(Run(Command(13, Words({1, 0, 0, 0, 0, 0})), dwmhost::StringsPacket({"Orders"})).header.rc, 0);
    EXPECT_EQ(WindowOf(1)->title, "Orders");
    EXPECT_EQ(Run(Command(13, Words({1}))).header.rc, -1) << "no text came";
}

TEST_F(DwmWindows, SizesOfWindowsAndOfTheScreen)
{
    ASSERT_EQ(New(10, 5, 40, 15, wCLASS_FORM, -1), 1);
    // The answer fills the command's own words: the width at offset 2 and the height at offset 4.
    auto form = Run(Command(21, Words({1, 0, 0})));
    EXPECT_EQ(form.header.rc, 0);
    EXPECT_EQ(form.body[2] | form.body[3] << 8, 40);
    EXPECT_EQ(form.body[4] | form.body[5] << 8, 15);
    auto screen = Run(Command(21, Bytes{0xFF, 0xFF, 0, 0, 0, 0}));
    EXPECT_EQ(screen.body[2] | screen.body[3] << 8, 128);
    EXPECT_EQ(screen.body[4] | screen.body[5] << 8, 48);
    EXPECT_EQ(Run(Command(21, Words({7, 0, 0}))).header.rc, -1);
    auto wholeScreen = Run(Command(37, Words({0, 0})));
    EXPECT_EQ(wholeScreen.body[0] | wholeScreen.body[1] << 8, 128);
    // cwSize moves and sizes an existing window.
    EXPECT_EQ(Run(Command(4, Words({1, 2, 3, 20, 10}))).header.rc, 0);
    EXPECT_EQ(m_dwm->windows().Find(1)->GetCellRect().width, 20);
    EXPECT_EQ(Run(Command(4, Words({1, 5, 3, -2, 10}))).header.rc, -1);
}

TEST_F(DwmWindows, AnEventOfARegisteredCallbackReachesTheHostWithItsWindow)
{
    ASSERT_EQ(New(10, 5, 40, 15, wCLASS_FORM, -1), 1);
    ASSERT_EQ(New(2, 1, 10, 1, wCLASS_BUTTON, 1), 2);
    CWMObj *button = m_dwm->windows().Find(2);
    button->EnableEvent(wEVENT_Click, kEventNoCallback);
    // 20 bytes of parameters, then 43 bytes of 0xAB up to the body of 63. The record later carries
    // 30 of them as runTime, which shows that the event gives the host back what it registered.
    Bytes procedure = Words({0x33, 2, wEVENT_Click, 0xFFFF, 0x10});
    dwmhost::PutU32(procedure, 0x1234);
    dwmhost::PutU16(procedure, 0x20);
    dwmhost::PutU32(procedure, 0x5678);
    procedure.resize(79 - 16, 0xAB);
    EXPECT_EQ(Run(Command(48, procedure)).header.rc, 0);
    EventData data;
    data.wParam1 = 1;
    EXPECT_EQ(button->FireEvent(wEVENT_Click, &data), 1);
    EXPECT_EQ(m_host.emulation, (std::vector<uint8_t>{0xEF}));
    auto answer = Run(Command(80, Bytes(99, 0)));
    EXPECT_EQ(answer.header.rc, 0);
    auto record = dwmhost::ReadEvent(answer.body);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->event, wEVENT_Click);
    EXPECT_EQ(record->window, 2);
    EXPECT_EQ(record->wParam1, 1);
    EXPECT_EQ(record->runTime, (std::array<uint8_t, 30>{0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB,
                                                         0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB,
                                                         0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB}));
    // A missing window is reported and answered -1.
    m_host.reports.clear();
    EXPECT_EQ(Run(Command(48, Words({0x33, 9, wEVENT_Click}))).header.rc, -1);
    EXPECT_EQ(m_host.reports.size(), 1u);
}

TEST_F(DwmWindows, TheTitleEditorGetsTheMainWindowsTitleAsOneArgument)
{
    // No text packet goes with it: the title comes from the main window, not from the host.
    auto answer = Run(Command(114, Words({0xFFFF, 0, 65249, 0, 0})));
    EXPECT_EQ(answer.header.rc, 0);
    EXPECT_EQ(m_fake.editorProgram, "Quilledit.Exe");
    EXPECT_EQ(m_fake.editorTitle, m_fake.mainTitle);
}

// The help topic, the third text, is opened as cwHelp opens a page; an answer of the standard
// box that the host has no code for becomes 0, shown to the user under the detailed traces.
TEST_F(DwmWindows, AMessageBoxsHelpOpensItsTopicAndAnUnknownAnswerBecomesNone)
{
    m_fake.boxesAvailable = true;
    const Bytes texts = dwmhost::StringsPacket({"Saved", "Orders", "https://help.example/orders"});
    for (uint16_t style : {0x1004, 0x1007}) { // the standard box, the program's own
        ASSERT_EQ(Run(Command(59, Words({0, 0, 0, style})), texts).header.rc, 1);
        ASSERT_TRUE(m_fake.boxes.back().openHelp) << std::hex << style;
        // Help is opened after Run has returned, so the callback must not lean on the command's
        // packet.
        m_fake.boxes.back().openHelp();
        ASSERT_FALSE(m_host.station.webAddresses.empty());
        EXPECT_EQ(m_host.station.webAddresses.back(), "https://help.example/orders");
    }
    EXPECT_EQ(Run(Command(59, Words({0, 0, 0, 0x1004})), dwmhost::StringsPacket({"Saved", "Orders", ""})).header.rc, 1);
    EXPECT_FALSE(m_fake.boxes.back().openHelp) << "no topic, no help";

    m_fake.boxAnswer = 10;
    m_fake.boxes.clear();
    EXPECT_EQ(Run(Command(59, Words({0, 0, 0, 0x1004})), texts).header.rc, 0);
    EXPECT_EQ(m_fake.boxes.size(), 1u);
    m_host.options = kOptTraceSteps;
    EXPECT_EQ(Run(Command(59, Words({0, 0, 0, 0x1004})), texts).header.rc, 0);
    // One box from the command before, one from this command and the notice about the unknown
    // answer 10.
    ASSERT_EQ(m_fake.boxes.size(), 3u);
    EXPECT_EQ(m_fake.boxes[2].text, "Unknown MessageBox() rcode=10");
    EXPECT_EQ(m_fake.boxes[2].style & 0x00F0, 0x40) << "the exclamation mark";
    EXPECT_NE(m_host.trace.find("WINDOWS Answer=0000000A converted to ORVEX answer=00000000"), std::string::npos);
    m_fake.boxes.clear();
    EXPECT_EQ(Run(Command(59, Words({0, 0, 0, 0x1007})), texts).header.rc, 10)
        << "the program's own box answers its own codes";
    EXPECT_EQ(m_fake.boxes.size(), 1u);
}

TEST_F(DwmWindows, MessageBoxStylesAreCompletedBeforeTheBoxIsShown)
{
    EXPECT_EQ(Run(Command(59, Words({0, 0, 0, 0})), dwmhost::StringsPacket({"Saved", "Orders", ""})).header.rc, -1)
        << "no message boxes yet";
    ASSERT_EQ(m_host.reports.size(), 1u);
    m_fake.boxesAvailable = true;
    // Each hex digit left at 0 is filled in, the button set apart: 0x0000 becomes 0x1150 and
    // 0x1006 becomes 0x1156, while 0x2124 is complete and stays. For button set 8 the top digit
    // becomes 3 rather than 1.
    struct Case {
        uint16_t host, style;
        bool standard, modal;
    } cases[] = {
        {0x0000, 0x1150, true, true},  // OK, application modal, the information icon
        {0x2124, 0x2124, true, true},  // Yes/No, system modal, second button, question mark
        {0x0008, 0x3158, false, false}, // the button set 8 is modeless
        {0x1006, 0x1156, false, true},  // a set above 5 in the program's own modal box
    };
    for (const Case &c : cases) {
        // A modeless box answers with the number of its window object; the others with OK.
        EXPECT_EQ(Run(Command(59, Words({0, 0, 0, c.host})), dwmhost::StringsPacket({"Saved", "Orders", ""})).header.rc, 1)
            << std::hex << c.host;
        ASSERT_FALSE(m_fake.boxes.empty());
        const MessageBoxRequest &box = m_fake.boxes.back();
        EXPECT_EQ(box.style, c.style) << std::hex << c.host;
        EXPECT_EQ(box.standardBox, c.standard) << std::hex << c.host;
        EXPECT_EQ(box.modal, c.modal) << std::hex << c.host;
        EXPECT_EQ(box.text, "Saved");
        EXPECT_EQ(box.caption, "Orders");
        if (!c.modal) {
            terminal::CWMObj *owner = m_dwm->windows().Find(1);
            ASSERT_TRUE(owner);
            EXPECT_EQ(owner->GetParentNumber(), 0) << "under window 0";
            m_fake.pressModeless(7);
            EXPECT_EQ(m_dwm->windows().Find(1), nullptr) << "the box's object goes once a button is pressed";
        }
    }
    // Without a box of the program's own, a modeless box cannot be made: host error 6.
    m_fake.boxesAvailable = false;
    m_host.reports.clear();
    EXPECT_EQ(Run(Command(59, Words({0, 0, 0, 0x3000})), dwmhost::StringsPacket({"Saved", "Orders", ""})).header.rc, -1);
    ASSERT_EQ(m_host.reports.size(), 1u);
    EXPECT_NE(m_host.reports[0].find("message box could not be made"), std::string::npos) << m_host.reports[0];
}

TEST_F(DwmWindows, PropertiesAreReadAndSetByNumber)
{
    ASSERT_EQ(New(10, 5, 40, 15, wCLASS_FORM, -1), 1);
    ASSERT_EQ(New(2, 1, 10, 1, wCLASS_LABEL, 1), 2);
    // Action 0 reads the property and 1 sets it; a value read comes back as header.rc.
    auto property = [this](int window, int code, int value, int action) {
        return Run(Command(106, Longs({window, code, value, action})));
    };
    auto width = property(2, 3, 0, 0);
    EXPECT_EQ(width.header.rc, 10);
    // Body offset 8 is packet offset 24, the place of the value in the command.
    EXPECT_EQ(width.body[8], 10) << "HP_WIDTH is also written at offset 24";
    EXPECT_EQ(property(2, 5, 0, 0).header.rc, 1) << "HP_FORM";
    EXPECT_EQ(property(2, 29, 0, 0).header.rc, 1) << "HP_FATHER";
    auto cls = property(2, 7, 0, 0);
    EXPECT_EQ(cls.header.rc, wCLASS_LABEL);
    m_host.reports.clear();
    // -2 means the window does not have the property or does not let it be set; -1, at the end,
    // that the window is missing.
    EXPECT_EQ(property(2, 7, 0, 1).header.rc, -2) << "HP_CLASS cannot be set";
    EXPECT_EQ(property(2, 6, 1, 1).header.rc, -2) << "HP_SET_CHECK on a label";
    EXPECT_EQ(m_host.reports.size(), 2u);
    EXPECT_EQ(property(2, 24, 0, 0).header.rc, -2) << "HP_SPIN_VALUE on a label";
    EXPECT_EQ(property(2, 97, 0, 0).header.rc, -2) << "a label has no date";
    EXPECT_EQ(property(2, 2, 4, 1).header.rc, 0);
    EXPECT_EQ(m_dwm->windows().Find(2)->GetCellRectPtr()->left, 4);
    EXPECT_EQ(property(9, 3, 0, 0).header.rc, -1) << "no window 9";
}

TEST_F(DwmWindows, TheDebugMenuListsCommandsAndDumpsWindows)
{
    // The name is filled up with blanks to 16 places before the code in hex and decimal.
    EXPECT_EQ(DescribeCommand(80), "cwGetMsg        [0x0050 - 80]");
    EXPECT_TRUE(IsImplemented(131));
    EXPECT_FALSE(IsImplemented(24));
    ASSERT_EQ(New(10, 5, 40, 15, wCLASS_FORM, -1), 1);
    const std::string dump = m_dwm->DumpWindows();
    EXPECT_NE(dump.find("[ix=0]"), std::string::npos);
    EXPECT_NE(dump.find("[ix=1]"), std::string::npos);
    EXPECT_NE(dump.find("wCLASS_FORM"), std::string::npos);
}

TEST_F(DwmWindows, TabStopsWrapAndBelongToTheirForm)
{
    ASSERT_EQ(New(10, 5, 40, 15, wCLASS_FORM, -1), 1);
    ASSERT_EQ(New(2, 1, 10, 1, wCLASS_BUTTON, 1), 2);
    ASSERT_EQ(New(2, 2, 10, 1, wCLASS_TEXT_BOX, 1), 3);
    CWMObj &form = *m_dwm->windows().Find(1);
    int32_t tab = 0;
    // tab is both the start and the result: 0 lies before the first window and wraps to the last,
    // 3.
    EXPECT_EQ(m_dwm->FindTabStopObj(form, tab), m_dwm->windows().Find(3));
    EXPECT_EQ(tab, 3);
    // 4 lies past the last window and wraps to 1; tab is moved even though nothing is found.
    tab = 4;
    EXPECT_EQ(m_dwm->FindTabStopObj(form, tab), nullptr) << "number 1 is the form itself";
    EXPECT_EQ(tab, 1);
}

} // namespace
} // namespace remotegui::test

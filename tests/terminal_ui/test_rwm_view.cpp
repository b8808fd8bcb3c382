// The window-manager link on the view: the host's frames in the terminal stream open, select
// and close child terminals, and the answers go out on the session's send path.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <cstring>

#include "../terminal/RwmHostFrames.h"
#include "UiTestSupport.h"
#include "terminal/CRwmp.h"
#include "terminal/EmuClass.h"
#include "terminal/ui/COrvexwsView.h"
#include "terminal/ui/CSonWnd.h"

using namespace terminal;
using namespace terminal::test;
using namespace terminal::ui;

namespace {

class RwmView : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::ensureApplication(); }
    std::vector<Answer> play(const Bytes &bytes)
    {
        host.sent.clear();
        engine.Emulate(bytes, &view);
        view.FlushOutput(true);
        return readAnswers(host.sent);
    }
    uitest::RecordingHost host;
    COrvexwsView view{host};
    EmuHost emuHost;
    EmuClass engine{std::filesystem::path(ORVEXWS_TABLE_FILE), emuHost};
};

TEST_F(RwmView, FramesDriveTheHostsWindows)
{
    // OPEN window 5 at column 4, row 2, 20 x 3, generic, parent the view.
    std::vector<Answer> out = play(hostFrame(0, rwmOPEN, le16s({5, 4, 2, 20, 3, wCLASS_GENERIC, 0, 0xFFFF})));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].code, rwmScreenSize) << "the first answer reports the screen";
    EXPECT_EQ(out[1].code, rwmAck);
    EXPECT_EQ(out[1].rc, 0);
    auto *child = uitest::childTerminal(view, 5);
    ASSERT_NE(child, nullptr);

    // SELECT makes it the output window: the notice tells the host its size first.
    out = play(hostFrame(1, rwmSELECT, le16s({5, 1})));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].data, (Bytes{3, 20, 0, 0}));
    EXPECT_EQ(&view.outputWindow(), static_cast<CWSWnd *>(child));
    EXPECT_EQ(play(hostFrame(2, rwmGETSTAT, le16s({5}))).at(0).rc, 1);
    // GETTER: the first of the four bytes of the work station's address, 192.168.1.5.
    const uint8_t own[4] = {192, 168, 1, 5};
    std::memcpy(&host.address, own, 4);
    EXPECT_EQ(play(hostFrame(3, rwmGETTER)).at(0).rc, 192);

    // A window the registry does not know: its error code is the result (the error's message
    // box is closed as it opens).
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    closer.start(10);
    EXPECT_EQ(play(hostFrame(4, rwmMOVE, le16s({9, 1, 1}))).back().rc, kWndErrNotFound);

    play(hostFrame(5, rwmFINISH));
    EXPECT_EQ(uitest::childTerminal(view, 5), nullptr);
    EXPECT_FALSE(view.rwmp().active());
}

// A serial line with flow control takes its two flow characters as flow control: an answer that
// carries them (here in the configuration's last word, which the host chose) sends each as ESC,
// byte | 0x80.
TEST_F(RwmView, AnswersOnAFlowControlledLineCarryNoBareFlowBytes)
{
    struct FlowControlledLine : uitest::RecordingHost {
        int flow = 0;
        bool serialLine() const override { return true; }
        int serialFlowControl() const override { return flow; }
    };
    struct Case {
        int flow;
        uint8_t on, off;
    };
    for (const Case c : {Case{2, 0x11, 0x13}, Case{5, 'e', 'g'}}) {
        SCOPED_TRACE(c.flow);
        FlowControlledLine line;
        line.flow = c.flow;
        COrvexwsView serialView{line};
        engine.Emulate(hostFrame(0, rwmCFG, le16s({100, 100, 0, 0, 0, uint16_t(c.on | c.off << 8)})), &serialView);
        Bytes unstuffed;
        for (size_t i = 0; i < line.sent.size(); ++i) {
            EXPECT_NE(line.sent[i], c.on) << "at " << i;
            EXPECT_NE(line.sent[i], c.off) << "at " << i;
            const bool pair = line.sent[i] == 0x1B && i + 1 < line.sent.size();
            unstuffed.push_back(pair ? uint8_t(line.sent[++i] & 0x7F) : line.sent[i]);
        }
        const std::vector<Answer> out = readAnswers(unstuffed);
        ASSERT_EQ(out.size(), 2u) << "the screen notice, then the configuration";
        EXPECT_EQ(out[1].code, rwmAck);
        EXPECT_EQ(out[1].check, 0);
        ASSERT_EQ(out[1].data.size(), 12u);
        EXPECT_EQ(out[1].data[10], c.on);
        EXPECT_EQ(out[1].data[11], c.off);
    }
}

} // namespace

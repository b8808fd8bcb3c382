// The COM port and its reader thread against the other end of a socat pty pair.
#include "SerialFixture.h"

#include "platform/messagepump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace serial::test {
namespace {

using namespace std::chrono_literals;

struct LineTest : ::testing::Test {
    SocatPair pair;
    FrameStub frame;
    std::unique_ptr<CSerial> line;

    void SetUp() override { mapCom1(frame, pair); }
    CSerial &open()
    {
        line = std::make_unique<CSerial>(1, &frame.app, true, frame);
        frame.line = line.get();
        return *line;
    }
};

TEST_F(LineTest, BytesKeepTheirOrderWhileTheMainThreadHoldsTheBuffer)
{
    ASSERT_TRUE(open().IsConnected()) << line->openError();
    frame.autoRelease = false;
    ASSERT_TRUE(line->StartWatchThread());
    std::mt19937 rng(37);
    std::string sent;
    for (int chunk = 0; chunk < 40; ++chunk) {
        std::string bytes(1 + rng() % 300, '\0');
        for (char &c : bytes)
            c = char(rng());
        sent += bytes;
        pair.peerWrite(bytes);
        // The buffer is given back only now and then, and only once its notification was
        // taken, so bytes pile up in the driver meanwhile.
        if (rng() % 3 == 0) {
            platform::peekAndPump();
            frame.releaseTaken();
        }
    }
    frame.autoRelease = true;
    frame.releaseTaken();
    ASSERT_TRUE(frame.waitFor(sent.size())) << frame.received.size() << " of " << sent.size();
    EXPECT_EQ(frame.received, sent);
    EXPECT_EQ(frame.overlaps, 0); // the reader never posts while its last bytes are held
    EXPECT_LT(frame.notifications, 40); // held bytes came together
}

TEST_F(LineTest, APortLeftCookedByItsLastUserStillCarriesEveryByteValueUnchanged)
{
    {
        // What a shell session leaves on a tty: CR to LF, flow control, upper to lower case,
        // stripped eighth bits, echo, line editing and signals.
        const int fd = ::open(pair.ours().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        termios t{};
        ASSERT_EQ(::tcgetattr(fd, &t), 0);
        t.c_iflag |= ICRNL | INLCR | IXON | IXOFF | IUCLC | ISTRIP | BRKINT | IMAXBEL;
        t.c_oflag |= OPOST | ONLCR | OLCUC;
        t.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
        ASSERT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
        ::close(fd);
    }
    ASSERT_TRUE(open().IsConnected()) << line->openError();
    line->StartWatchThread();
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    pair.peerWrite(all);
    ASSERT_TRUE(frame.waitFor(all.size())) << frame.received.size() << " of 256";
    EXPECT_EQ(frame.received, all);
    EXPECT_EQ(line->WriteComChar(reinterpret_cast<const uint8_t *>(all.data()), all.size()), all.size());
    EXPECT_EQ(pair.peerRead(all.size(), 3s), all);
}

TEST_F(LineTest, NothingIsTakenWhileTheBufferIsPosted)
{
    ASSERT_TRUE(open().IsConnected());
    frame.autoRelease = false;
    line->StartWatchThread();
    pair.peerWrite("first");
    ASSERT_TRUE(frame.waitFor(5));
    pair.peerWrite("second");
    // The reader leaves the driver's queue alone until the buffer is released.
    platform::pumpUntil([] { return false; }, 100ms);
    EXPECT_EQ(frame.received, "first");
    EXPECT_EQ(line->GetInputBufCount(), 6u);
    frame.autoRelease = true;
    ASSERT_TRUE(frame.releaseTaken());
    ASSERT_TRUE(frame.waitFor(11));
    EXPECT_EQ(frame.received, "firstsecond");
}

TEST_F(LineTest, BytesWaitingWhenTheReaderStartsAreDelivered)
{
    ASSERT_TRUE(open().IsConnected());
    pair.peerWrite("CONNECT 9600\r\n");
    while (line->GetInputBufCount() < 14)
        platform::pumpUntil([] { return false; }, 5ms);
    line->StartWatchThread();
    ASSERT_TRUE(frame.waitFor(14));
    EXPECT_EQ(frame.received, "CONNECT 9600\r\n");
}

TEST_F(LineTest, ReadTakesWhatWaitsUpToTheLowSixteenBitsOfTheLength)
{
    ASSERT_TRUE(open().IsConnected());
    std::vector<uint8_t> buf(70000);
    EXPECT_EQ(line->ReadComChar(buf.data(), 100), 0u); // nothing waits
    pair.peerWrite(std::string(4000, 'x'));
    while (line->GetInputBufCount() < 4000)
        platform::pumpUntil([] { return false; }, 5ms);
    EXPECT_EQ(line->ReadComChar(buf.data(), 0), 1000u);
    EXPECT_EQ(line->ReadComChar(buf.data(), 65536 + 500), 500u);
    EXPECT_EQ(line->ReadComChar(buf.data(), 70000), 2500u); // 70000 is 4464 here, more than waits
    EXPECT_EQ(line->GetInputBufCount(), 0u);
}

TEST_F(LineTest, WritesReachTheOtherEnd)
{
    ASSERT_TRUE(open().IsConnected());
    const std::string text(3000, 'w');
    EXPECT_EQ(line->WriteComChar(reinterpret_cast<const uint8_t *>(text.data()), text.size()), text.size());
    EXPECT_EQ(pair.peerRead(text.size(), 3s), text);
}

// The last bytes written before the line closes (a session's STOP) still reach the other end;
// what came in unread is dropped with the line.
TEST_F(LineTest, TheLastBytesWrittenReachTheOtherEndWhenTheLineClosesAtOnce)
{
    ASSERT_TRUE(open().IsConnected());
    pair.peerWrite("unread");
    const std::string last = "the session's last request";
    EXPECT_EQ(line->WriteComChar(reinterpret_cast<const uint8_t *>(last.data()), last.size()), last.size());
    line.reset();
    EXPECT_EQ(pair.peerRead(last.size(), 3s), last);
}

TEST_F(LineTest, DeletingTheLineWhileTheReaderWaitsForTheMainThreadEndsPromptly)
{
    ASSERT_TRUE(open().IsConnected());
    frame.autoRelease = false;
    line->StartWatchThread();
    pair.peerWrite("held");
    ASSERT_TRUE(frame.waitFor(4));
    pair.peerWrite("more");
    const auto start = std::chrono::steady_clock::now();
    line.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST_F(LineTest, DeletingAnIdleLineEndsItsReaderPromptly)
{
    ASSERT_TRUE(open().IsConnected());
    line->StartWatchThread();
    const auto start = std::chrono::steady_clock::now();
    line.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST_F(LineTest, AHangUpEndsTheLineAfterItsLastBytesAndIsPostedToTheMainThread)
{
    ASSERT_TRUE(open().IsConnected());
    line->StartWatchThread();
    pair.peerWrite("bye");
    ASSERT_TRUE(frame.waitFor(3));
    pair.hangUp();
    ASSERT_TRUE(frame.waitForLineError());
    EXPECT_NE(frame.lineError.find("hung up"), std::string::npos) << frame.lineError;
    EXPECT_FALSE(line->IsConnected());
    EXPECT_EQ(frame.received, "bye");
    EXPECT_TRUE(frame.errors.empty()); // no message box from the reader thread
}

TEST_F(LineTest, ASecondOpenOfTheSamePortIsRefusedInWords)
{
    ASSERT_TRUE(open().IsConnected());
    CSerial second(1, &frame.app, true, frame);
    EXPECT_FALSE(second.IsConnected());
    EXPECT_NE(second.openError().find("in use by another program"), std::string::npos) << second.openError();
    ASSERT_EQ(frame.errors.size(), 1u);
    EXPECT_NE(frame.errors[0].find("Cannot open the serial port"), std::string::npos);
}

TEST_F(LineTest, APortThatIsNoSerialLineIsRefused)
{
    struct Case {
        const char *device;
        const char *words;
    };
    for (const Case &c : {Case{"/dev/null", "not a serial line"}, Case{"/tmp", "not a character device"},
                          Case{"/dev/ttyS-none", "there is no device"}}) {
        frame.app.write(ComSection(2), "Device", c.device);
        CSerial port(2, nullptr, true, frame);
        EXPECT_FALSE(port.IsConnected()) << c.device;
        EXPECT_NE(port.openError().find(c.words), std::string::npos) << port.openError();
    }
}

TEST_F(LineTest, MissingSettingsShowTheDialogUnlessItIsForbidden)
{
    line = std::make_unique<CSerial>(1, &frame.app, false, frame);
    EXPECT_TRUE(line->IsConnected());
    EXPECT_EQ(frame.dialogs, 1);
    line.reset();
    // The line saved what it ran with, so the next open finds every setting.
    line = std::make_unique<CSerial>(1, &frame.app, false, frame);
    EXPECT_EQ(frame.dialogs, 1);
    line.reset();
    frame.app.values.clear();
    mapCom1(frame, pair);
    frame.dialogAnswer = false;
    line = std::make_unique<CSerial>(1, &frame.app, false, frame);
    EXPECT_FALSE(line->IsConnected());
    EXPECT_NE(line->openError().find("cancelled"), std::string::npos);
}

// A device chosen in the settings dialog is stored for the next opening; the open line keeps
// the one it has.
TEST_F(LineTest, ADeviceChosenInTheDialogIsTheNextOpeningsDevice)
{
    line = std::make_unique<CSerial>(1, &frame.app, true, frame);
    ASSERT_TRUE(line->IsConnected()) << line->openError();
    frame.chosenDevice = "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0";
    EXPECT_TRUE(line->ConfigureCom(true, false));
    EXPECT_EQ(line->device(), pair.ours());
    EXPECT_EQ(ComDevice(frame.app, 1), frame.chosenDevice);
}

} // namespace
} // namespace serial::test

// Port settings: the stored texts and the DCB, and the DCB on the wire, as tables. A pty keeps
// speeds, stop bits, CRTSCTS, IXOFF and the XON/XOFF characters, so those go through the port;
// it drops CS7 and parity, so those are checked on the wire form alone.
#include "SerialFixture.h"

#include "serial/DcbTexts.h"
#include "serial/PortProbe.h"
#include "serial/SerialDevices.h"
#include "serial/WireForm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace serial::test {
namespace {

// Writes the keys into the COM3 section and loads that section into a new DCB. Keys from an
// earlier call with the same store are still there, so a second call loads both sets together. If
// complete is given, it receives the result of LoadComCfg.
DCB stored(MemorySettings &s, std::map<std::string, std::string> keys, bool *complete = nullptr)
{
    for (auto &[k, v] : keys)
        s.write(ComSection(3), k, v);
    DCB dcb;
    const bool all = LoadComCfg(s, 3, dcb);
    if (complete)
        *complete = all;
    return dcb;
}

// Saves the DCB as COM3 and returns one stored text. The flow control code is worked out from the
// DCB itself, so a Protocol text survives the round trip only if the DCB still tells it apart.
std::string saved(MemorySettings &s, const DCB &dcb, const std::string &key)
{
    SaveComCfg(s, 3, dcb, FlowControlCode(dcb));
    return s.read(ComSection(3), key);
}

TEST(SerialTexts, StoredTextsLoadAndSaveBack)
{
    struct Case {
        const char *key, *text;
        const char *savedAs;
    };
    // Texts outside the tables leave the default: 12345 saves as 9600, the lower-case none as
    // None, E9 as E0. E3 comes back as E4 because the code is derived again from the DCB, where
    // the two look the same. The byte 0xBD is the ANSI one-half sign, so that row means 1.5 stop
    // bits.
    const Case cases[] = {
        {"Baud", "57600", "57600"}, {"Baud", "115200", "115200"}, {"Baud", "256000", "256000"},
        {"Baud", "12345", "9600"},    // not in the table: the default stays
        {"Parity", "Odd", "Odd"},     {"Parity", "Mark", "Mark"}, {"Parity", "none", "None"}, // case counts
        {"Word", "W7", "W7"},         {"Stop", "2", "2"},         {"Stop", "1\xBD", "1\xBD"},
        {"Protocol", "E4", "E4"},     {"Protocol", "E3", "E4"},   {"Protocol", "E5", "E5"},
        {"Protocol", "E2", "E2"},     // DC1/DC3 stays DC1/DC3
        {"Protocol", "E1", "E1"},     {"Protocol", "E9", "E0"},
    };
    for (const Case &c : cases) {
        MemorySettings s;
        const DCB dcb = stored(s, {{c.key, c.text}});
        // A second, empty store takes the save, so the compared text can only come from the DCB
        // and not from the input left in the first store.
        MemorySettings out;
        EXPECT_EQ(saved(out, dcb, c.key), c.savedAs) << c.key << "=" << c.text;
    }
}

TEST(SerialTexts, TheSpeed57600IsKeptAs56000AndAMissingKeyMakesTheLoadIncomplete)
{
    MemorySettings s;
    // Starts as true so that the first check proves the load cleared it.
    bool complete = true;
    DCB dcb = stored(s, {{"Baud", "57600"}, {"Parity", "Even"}, {"Word", "W8"}, {"Stop", "1"}}, &complete);
    EXPECT_EQ(dcb.BaudRate, 56000u);
    EXPECT_FALSE(complete);
    // The store still holds the four keys of the first call, so adding Protocol alone completes
    // the set.
    dcb = stored(s, {{"Protocol", "E0"}}, &complete);
    EXPECT_TRUE(complete);
    // A port found at 57600 is 56000 in the DCB and "57600" in the store.
    DCB found;
    found.BaudRate = 57600;
    // SpeedText also changes the DCB it is given: BaudRate goes in as 57600 and reads 56000
    // afterwards, so the next check depends on this call coming first.
    EXPECT_EQ(SpeedText(found).text, "57600");
    EXPECT_EQ(found.BaudRate, 56000u);
    EXPECT_EQ(ShownSpeed(found.BaudRate), 57600u);
}

TEST(SerialTexts, FlowControlCodesOfADcb)
{
    struct Case {
        bool inX;
        uint8_t xon, xoff, dtr, rts;
        int code;
    };
    // With fInX off, the DTR and RTS modes decide: both handshaking give 1, RTS alone gives 4,
    // neither gives 0. With fInX on, the character pair decides: DC1/DC3 is 2, e/g is 5, and a
    // pair with no code, such as a/b, gives -1.
    const Case cases[] = {
        {false, 0, 0, DTR_CONTROL_HANDSHAKE, RTS_CONTROL_HANDSHAKE, 1},
        {false, 0, 0, DTR_CONTROL_DISABLE, RTS_CONTROL_HANDSHAKE, 4},
        {false, 0, 0, DTR_CONTROL_DISABLE, RTS_CONTROL_DISABLE, 0},
        {true, DC1, DC3, DTR_CONTROL_DISABLE, RTS_CONTROL_DISABLE, 2},
        {true, 'e', 'g', DTR_CONTROL_DISABLE, RTS_CONTROL_DISABLE, 5},
        {true, 'a', 'b', DTR_CONTROL_DISABLE, RTS_CONTROL_DISABLE, -1},
    };
    for (const Case &c : cases) {
        DCB dcb;
        dcb.fInX = c.inX;
        dcb.XonChar = c.xon;
        dcb.XoffChar = c.xoff;
        dcb.fDtrControl = c.dtr;
        dcb.fRtsControl = c.rts;
        // The cast prints the XON character as a number; a uint8_t would be streamed as a raw
        // character.
        EXPECT_EQ(FlowControlCode(dcb), c.code) << int(c.xon);
    }
}

// The short form terminal programs show, from the DCB as a port runs it.
TEST(SerialTexts, ShortFormOfTheSettings)
{
    // baud is the value inside the DCB, so the row with 56000 has to read 57600 in the text.
    struct Case {
        uint32_t baud;
        uint8_t bits, parity;
        bool parityOn;
        uint8_t stop;
        const char *text;
    } cases[] = {
        {9600, 8, NOPARITY, false, ONESTOPBIT, "9600 8N1"},
        {56000, 7, EVENPARITY, true, TWOSTOPBITS, "57600 7E2"},
        {115200, 8, ODDPARITY, true, ONE5STOPBITS, "115200 8O1.5"},
        {1200, 7, MARKPARITY, true, ONESTOPBIT, "1200 7M1"},
        {300, 8, SPACEPARITY, true, ONESTOPBIT, "300 8S1"},
        // A parity with its check off is none.
        {2400, 8, EVENPARITY, false, ONESTOPBIT, "2400 8N1"},
    };
    for (const Case &c : cases) {
        DCB dcb;
        dcb.BaudRate = c.baud;
        dcb.ByteSize = c.bits;
        dcb.Parity = c.parity;
        dcb.fParity = c.parityOn;
        dcb.StopBits = c.stop;
        EXPECT_EQ(ShortComCfg(dcb), c.text);
    }
}

// The machine's serial devices, from a folder that stands for /: the stable by-id names first,
// then the adapters, then the built-in ports with a UART (the kernel's type 0 has none).
TEST(SerialTexts, TheMachinesSerialDevicesByIdFirst)
{
    // Needs XDG_DATA_HOME in the environment.
    const std::filesystem::path root = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "root";
    std::filesystem::create_directories(root / "dev/serial/by-id");
    // Empty regular files stand for the device nodes. tty0 and ttyprintk share the tty prefix but
    // must not be listed, and ttyUSB0 is created before ttyACM1 yet expected after it, so the
    // result may not simply follow creation order.
    for (const char *node : {"dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0", "dev/ttyUSB0", "dev/ttyACM1",
                             "dev/ttyS0", "dev/ttyS1", "dev/tty0", "dev/ttyprintk"})
        std::ofstream(root / node) << "";
    // Both ports have a node under dev, so only the type file separates them: 4 keeps ttyS0 and 0
    // drops ttyS1.
    for (const auto &[port, type] : {std::pair{"ttyS0", "4"}, std::pair{"ttyS1", "0"}}) {
        std::filesystem::create_directories(root / "sys/class/tty" / port);
        std::ofstream(root / "sys/class/tty" / port / "type") << type << "\n";
    }
    // The names come back without the root folder in front, as they would be opened on the real
    // machine.
    EXPECT_EQ(SerialDevices(root), (std::vector<std::string>{"/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0",
                                                             "/dev/ttyACM1", "/dev/ttyUSB0", "/dev/ttyS0"}));
    // A root that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(SerialDevices(root / "nothing").empty());
}

TEST(SerialTexts, StatusAndPortsToExplore)
{
    MemorySettings s;
    EXPECT_EQ(GetComStatus(s, 1), kStatusUnset);
    s.write(ComSection(1), "Status", "disabled");
    EXPECT_TRUE(IsComStatusDisabled(s, 1));
    SetComStatus(s, 1, kStatusSet);
    EXPECT_EQ(s.read(ComSection(1), "Status"), "Set");
    // 7 is no known status: it is stored as "Undefined", and that text reads back as unset.
    SetComStatus(s, 1, 7);
    EXPECT_EQ(s.read(ComSection(1), "Status"), "Undefined");
    EXPECT_EQ(GetComStatus(s, 1), kStatusUnset);
    // No setting gives 4 ports, while an explicit 0 is kept as 0. 39 passes unchanged, 41 is cut
    // to the limit of 40, and -1 gives the limit as well.
    EXPECT_EQ(ComsToExplore(std::nullopt), 4u);
    EXPECT_EQ(ComsToExplore(0), 0u);
    EXPECT_EQ(ComsToExplore(39), 39u);
    EXPECT_EQ(ComsToExplore(41), 40u);
    EXPECT_EQ(ComsToExplore(-1), 40u);
    // A default DCB is formatted here, so this line also pins the defaults that unknown texts fall
    // back to.
    EXPECT_EQ(FormatComCfg(2, DCB{}, 0), "COM2:9600,None,W8,1,E0");
}

TEST(SerialWire, WordLengthAndParityOnTheWire)
{
    struct Case {
        uint8_t size, parity;
        bool fParity;
        tcflag_t cflag, iflag;
    };
    // CMSPAR turns the parity bit into a fixed one, and PARODD then selects mark. INPCK is
    // expected only in the rows where parity is really on.
    const Case cases[] = {
        {8, NOPARITY, true, CS8, 0},
        {7, EVENPARITY, true, CS7 | PARENB, INPCK},
        {7, ODDPARITY, true, CS7 | PARENB | PARODD, INPCK},
        {8, MARKPARITY, true, CS8 | PARENB | PARODD | CMSPAR, INPCK},
        {8, EVENPARITY, false, CS8, 0}, // parity checking off means no parity
    };
    for (const Case &c : cases) {
        DCB dcb;
        dcb.ByteSize = c.size;
        dcb.Parity = c.parity;
        dcb.fParity = c.fParity;
        std::string refusal;
        const WireForm w = MakeWireForm(dcb, refusal);
        EXPECT_TRUE(refusal.empty());
        // The mask covers the size and all the parity flags, so a flag left on by mistake fails
        // the row just as a missing one does.
        EXPECT_EQ(w.cflag & (CSIZE | PARENB | PARODD | CMSPAR), c.cflag) << int(c.size) << int(c.parity);
        EXPECT_EQ(w.iflag & INPCK, c.iflag);
    }
}

TEST(SerialWire, WhatTermiosCannotDoIsRefusedWithTheReason)
{
    DCB dcb;
    dcb.StopBits = ONE5STOPBITS;
    std::string refusal;
    MakeWireForm(dcb, refusal);
    EXPECT_NE(refusal.find("1.5 stop bits"), std::string::npos);
    // A fresh DCB removes the 1.5 stop bits, so the second refusal has the handshake as its only
    // cause.
    dcb = DCB{};
    SetProtocol(dcb, Protocol::DtrDsr);
    MakeWireForm(dcb, refusal);
    EXPECT_NE(refusal.find("DTR/DSR"), std::string::npos);
}

// COM1 is mapped to the pty pair before each test. The store lives as long as the test, so keys
// written for one table row are still there for the next unless that row overwrites them.
struct PortSettingsTest : ::testing::Test {
    SocatPair pair;
    FrameStub frame;
    MemorySettings store;
    void SetUp() override { mapCom1(frame, pair); }
    // Opens COM1 with these stored settings and reads back what the port runs with.
    DCB onThePort(std::map<std::string, std::string> keys)
    {
        for (auto &[k, v] : keys)
            store.write(ComSection(1), k, v);
        CSerial line(1, &store, true, frame);
        EXPECT_TRUE(line.IsConnected()) << line.openError();
        DCB back;
        // Terminal settings belong to the device and not to a descriptor, so a second open sees
        // what line has set while line is still open. O_NOCTTY keeps the pty from becoming the
        // controlling terminal, and O_NONBLOCK keeps the open from waiting for a carrier.
        int fd = ::open(pair.ours().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_TRUE(ReadWireDcb(fd, back));
        ::close(fd);
        return back;
    }
};

TEST_F(PortSettingsTest, EverySpeedOfTheTableRunsExactly)
{
    for (const SpeedEntry &e : kSpeeds) {
        const DCB back = onThePort({{"Baud", std::string(e.text)}});
        // The table entry 56000 stands for 57600, and the port must run at the real speed, so the
        // value read from the wire is 57600.
        EXPECT_EQ(back.BaudRate, e.baud == 56000 ? 57600u : e.baud) << e.text;
    }
}

TEST_F(PortSettingsTest, StopBitsAndHandshakesReachThePort)
{
    struct Case {
        const char *stop, *protocol;
        uint8_t stopBits;
        bool crtscts, ixoff;
        uint8_t vstart, vstop;
    };
    // Each row sets both keys, so nothing carries over from the row before. The characters are
    // checked even where IXOFF is off: E0, E4 and E5 leave e and g in the port, and E2 puts DC1
    // and DC3 there.
    const Case cases[] = {
        {"1", "E0", ONESTOPBIT, false, false, 'e', 'g'},
        {"2", "E4", TWOSTOPBITS, true, false, 'e', 'g'},
        {"1", "E5", ONESTOPBIT, false, true, 'e', 'g'},
        {"2", "E2", TWOSTOPBITS, false, true, DC1, DC3},
    };
    for (const Case &c : cases) {
        const DCB back = onThePort({{"Stop", c.stop}, {"Protocol", c.protocol}});
        EXPECT_EQ(back.StopBits, c.stopBits) << c.stop << c.protocol;
        EXPECT_EQ(back.fRtsControl == RTS_CONTROL_HANDSHAKE, c.crtscts) << c.protocol;
        EXPECT_EQ(back.fInX, c.ixoff) << c.protocol;
        EXPECT_EQ(back.XonChar, c.vstart) << c.protocol;
        EXPECT_EQ(back.XoffChar, c.vstop) << c.protocol;
    }
}

TEST_F(PortSettingsTest, RefusedSettingsAreReportedAndTheDefaultsSaved)
{
    store.write(ComSection(1), "Stop", "1\xBD");
    {
        CSerial line(1, &store, true, frame);
        // A refused setting does not close the line; it is reported once and the port stays
        // usable.
        EXPECT_TRUE(line.IsConnected());
        ASSERT_EQ(frame.errors.size(), 1u);
        EXPECT_NE(frame.errors[0].find("Cannot apply the serial port settings\n1.5 stop bits"), std::string::npos)
            << frame.errors[0];
        // The port keeps the state it had; only the defaults are saved.
        EXPECT_EQ(line.dcb().StopBits, ONESTOPBIT);
        // The stop bits stand between commas, as in COM2:9600,None,W8,1,E0, so the commas keep the
        // search from matching a 1 inside the speed.
        EXPECT_NE(line.GetComDescription().find(",1,"), std::string::npos);
    }
    EXPECT_EQ(store.read(ComSection(1), "Stop"), "1");
}


// Records notices instead of showing them. Texts and closes are kept apart, so a test can check
// that a notice was also taken down.
struct NoticeLog final : ProbeNotice {
    void show(const std::string &text) override { shown.push_back(text); }
    void close() override { ++closed; }
    std::vector<std::string> shown;
    int closed = 0;
};

TEST_F(PortSettingsTest, TheProbeAsksOnlyOnceAndSkipsDisabledPorts)
{
    struct Case {
        const char *status;
        bool available, noticed;
        const char *statusAfter;
    };
    // The status alone decides what happens: an empty one brings up the notice and becomes Set,
    // while the other three stay as they were.
    const Case cases[] = {
        {"", true, true, "Set"},        // first probe: under the notice, then known
        {"Set", true, false, "Set"},
        {"Enabled", true, false, "Enabled"},
        {"disabled", false, false, "disabled"}, // not even opened
    };
    for (const Case &c : cases) {
        frame.app.write(ComSection(1), "Status", c.status);
        // A new log for each row, so the counts start from zero.
        NoticeLog notice;
        EXPECT_EQ(CheckComAvailable(frame.app, 1, notice), c.available) << c.status;
        EXPECT_EQ(notice.shown.size(), c.noticed ? 1u : 0u) << c.status;
        EXPECT_EQ(notice.closed, c.noticed ? 1 : 0);
        EXPECT_EQ(frame.app.read(ComSection(1), "Status"), c.statusAfter);
    }
    // /dev/null opens without error but is no terminal, so a probe that only tried to open the
    // device would report this port as available.
    frame.app.write(ComSection(4), "Device", "/dev/null");
    NoticeLog notice;
    EXPECT_FALSE(CheckComAvailable(frame.app, 4, notice)) << "not a serial line";
}

} // namespace
} // namespace serial::test

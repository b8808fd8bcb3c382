// Host record: key and usage texts written and read back, and the three orderings.
#include "support/CHostEntry.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

int64_t localTime(int y, int mo, int d, int h, int mi, int s)
{
    struct tm t {};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    t.tm_isdst = -1;
    return mktime(&t);
}

} // namespace

TEST(HostEntry, NetworkKeyTextReadsBack)
{
    CHostEntry e;
    e.m_strName = "N";
    e.m_strAddress = "A";
    e.m_wPort = 2000;
    e.m_strAcc = "K";
    std::string text;
    EXPECT_EQ(e.FormatHostName(text), "C:\\NAME=N, IP=A, PORT=2000, ACC=K");
    EXPECT_EQ(e.FormatHostName(text, true), "NAME (N), IP (A), PORT2000, ACC (K)");

    CHostEntry back;
    ASSERT_TRUE(back.SetHostFromName("C:\\NAME=N, IP=A, PORT=2000, ACC=K"));
    EXPECT_EQ(back.m_strName, "N");
    EXPECT_EQ(back.m_strAddress, "A");
    EXPECT_EQ(back.m_wPort, 2000);
    EXPECT_EQ(back.m_strAcc, "K");
    EXPECT_EQ(back.m_bModem, 0u);
    EXPECT_EQ(back.m_wComPort, 0);
}

TEST(HostEntry, ModemSerialAndUrlForms)
{
    CHostEntry modem;
    modem.m_bModem = 1;
    modem.m_strName = "M";
    modem.m_strAddress = "5551234";
    modem.m_strDevice = "USR";
    modem.m_strPhBook = "book";
    std::string text;
    EXPECT_EQ(modem.FormatHostName(text), "C:\\NAME=M, PHONE=5551234, DEVICE=USR, PHBOOK=book");
    CHostEntry back;
    back.SetHostFromName(text);
    EXPECT_EQ(back.m_bModem, 1u);
    EXPECT_EQ(back.m_strAddress, "5551234");
    EXPECT_EQ(back.m_strDevice, "USR");
    EXPECT_EQ(back.m_strPhBook, "book");

    CHostEntry serial;
    serial.m_wComPort = 3;
    EXPECT_EQ(serial.FormatHostName(text), "C:\\COM=3");
    EXPECT_EQ(serial.FormatHostName(text, true), "COM3");
    CHostEntry serialBack;
    serialBack.SetHostFromName(serial.FormatHostName(text));
    EXPECT_EQ(serialBack.m_wComPort, 3);

    CHostEntry web;
    web.m_strName = "W";
    web.m_strAddress = "h";
    web.m_wPort = 80;
    web.m_strURL = "http://h/";
    EXPECT_EQ(web.FormatHostName(text), "C:\\NAME=W, IP=h, PORT=80, URL=http://h/");
}

TEST(HostEntry, KeyTextEdgeCases)
{
    CHostEntry comma;
    comma.SetHostFromName("C:\\NAME=a,b, IP=x, PORT=1");
    EXPECT_EQ(comma.m_strName, "a"); // a comma ends a value

    // "IP=" inside another key is no address: this is a modem host.
    CHostEntry zip;
    zip.SetHostFromName("C:\\NAME=n, ZIP=28001, PHONE=123, DEVICE=d, PHBOOK=p");
    EXPECT_EQ(zip.m_bModem, 1u);
    EXPECT_EQ(zip.m_strAddress, "123");

    CHostEntry untouched;
    untouched.m_strName = "keep";
    EXPECT_FALSE(untouched.SetHostFromName(""));
    EXPECT_EQ(untouched.m_strName, "keep");
}

TEST(HostEntry, UsageTextReadsBack)
{
    CHostEntry e;
    e.m_wVer = 320;
    e.m_tLastAccess = localTime(2026, 12, 15, 0, 47, 48);
    e.m_dwCount = 7;
    e.m_strMfgSerial = "S1";
    std::string text;
    EXPECT_EQ(e.FormatHostData(text), "Ver=3.20, LastAccess=15/12/2026 00:47:48, Count=7, MfgSerial=S1");
    EXPECT_EQ(e.FormatHostData(text, true),
              "Ver (3.20), LastAccess (15/12/2026 00:47:48), Count (7), MfgSerial (S1)");

    CHostEntry back;
    ASSERT_TRUE(back.SetHostFromData("Ver=3.20, LastAccess=15/12/2026 00:47:48, Count=7, MfgSerial=S1"));
    EXPECT_EQ(back.m_wVer, 320);
    EXPECT_EQ(back.m_tLastAccess, e.m_tLastAccess);
    EXPECT_EQ(back.m_dwCount, 7u);
    EXPECT_EQ(back.m_strMfgSerial, "S1");

    e.m_wVer = 305;
    EXPECT_EQ(e.FormatHostData(text).substr(0, 9), "Ver=3.05,");
}

TEST(HostEntry, UsageTextFieldTable)
{
    struct Case { const char *text; uint16_t ver; int64_t access; uint32_t count; };
    const int64_t kept = 12345;
    const Case cases[] = {
        {"Ver=3.05", 305, kept, 0},
        {"Ver=3", 300, kept, 0},
        {"Last=12/31/99 23:59:00", 0, localTime(1999, 12, 31, 23, 59, 0), 0},
        {"Last=01/02/05 08:00:00", 0, localTime(2005, 1, 2, 8, 0, 0), 0},
        {"Count=010", 0, kept, 8},
        {"Count=12", 0, kept, 12},
        {"Count=0x10", 0, kept, 16},
        // A date the calendar cannot hold is refused and changes nothing.
        {"LastAccess=45/13/2026 25:61:61", 0, kept, 0},
        {"LastAccess=1/1/1800 00:00:00", 0, kept, 0},
    };
    for (const Case &c : cases) {
        CHostEntry e;
        e.m_tLastAccess = kept;
        EXPECT_TRUE(e.SetHostFromData(c.text));
        EXPECT_EQ(e.m_wVer, c.ver) << c.text;
        EXPECT_EQ(e.m_tLastAccess, c.access) << c.text;
        EXPECT_EQ(e.m_dwCount, c.count) << c.text;
    }
}

TEST(HostEntry, CompareOrdersByTheModesKeys)
{
    CHostEntry a, b;
    a.m_tLastAccess = 100, a.m_wVer = 300, a.m_dwCount = 5;
    b.m_tLastAccess = 200, b.m_wVer = 200, b.m_dwCount = 9;
    EXPECT_EQ(a.CompareHostData(&b, 0), -1); // later access wins
    EXPECT_EQ(a.CompareHostData(&b, 1), -1); // more accesses
    EXPECT_EQ(a.CompareHostData(&b, 2), 1);  // higher version
    EXPECT_EQ(a.CompareHostData(nullptr, 0), 1);
    CHostEntry c(&a);
    EXPECT_EQ(a.CompareHostData(&c, 2), 0);
    c.m_dwCount = 6;
    EXPECT_EQ(a.CompareHostData(&c, 2), -1); // equal versions: the count decides
    CHostEntry empty(nullptr);
    EXPECT_EQ(empty.m_wVer, 0);
}

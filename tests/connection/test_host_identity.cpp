// Host versions, the server version's limits, the feature table and the START error codes.
#include "connection/HostIdentity.h"

#include <gtest/gtest.h>

namespace {

using connection::HostFeatures;
using connection::HostVersion;
using connection::ParseHostVersion;

TEST(HostVersion, ParsedAsDecimal)
{
    struct Case {
        const char *text;
        HostVersion expected;
    };
    const Case cases[] = {
        {"ORVEX 5.08", {5, 8}},   // not octal: 08 is eight
        {"ORVEX 5.10", {5, 10}},
        {"ORVEX 012.09", {12, 9}},
        {"ORVEX 5", {0, 0}},      // no dot
        {"Release V4 .2", {4, 2}}, // non-digits between the major number and the dot
        {"5.", {5, 0}},
        {"", {0, 0}},
        {"x.1.2", {1, 2}},        // the last dot counts
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseHostVersion(c.text), c.expected) << c.text;
}

TEST(HostVersion, StartAnswerSetsVersionLevelAndProcess)
{
    session::profile::CProfile p;
    session::StartAnswer a;
    a.process = 41;
    a.systemText = "ORVEX 5.08";
    a.serialText = "SN-0123456789ABCDEF";
    a.level = '3';
    connection::TakeStartAnswer(p, a);
    EXPECT_EQ(p.m_process, 41);
    EXPECT_EQ(p.m_wHostMajor, 5);
    EXPECT_EQ(p.m_wHostMinor, 8);
    EXPECT_EQ(p.m_nHostLevel, 3);
    EXPECT_EQ(p.m_strHostSerial.size(), 15u);
    EXPECT_FALSE(connection::IsOldHost(p));
}

TEST(ServerVersion, KeptWithinLimits)
{
    session::profile::CProfile p;
    EXPECT_EQ(HostFeatures::SetServerVersion(p, 0), 235);
    EXPECT_EQ(HostFeatures::SetServerVersion(p, 400), 320);
    EXPECT_EQ(HostFeatures::SetServerVersion(p, 305), 305);
}

TEST(Features, CheckedAgainstTheServerVersion)
{
    session::profile::CProfile p;
    HostFeatures::SetServerVersion(p, 305);
    EXPECT_TRUE(HostFeatures::IsFeatureSupported(p, connection::feature::kTcpStart));
    EXPECT_FALSE(HostFeatures::IsFeatureSupported(p, connection::feature::kDesEncryption));
    // DWM has no version of its own: the table's highest (310) applies.
    EXPECT_FALSE(HostFeatures::IsFeatureSupported(p, connection::feature::kDwm));
    HostFeatures::SetServerVersion(p, 310);
    EXPECT_TRUE(HostFeatures::IsFeatureSupported(p, connection::feature::kDwm));
    EXPECT_FALSE(HostFeatures::IsFeatureSupported(p, 12345)) << "an id outside the table";
    p.m_bSkipVersionCheck = 1;
    HostFeatures::SetServerVersion(p, 0);
    EXPECT_TRUE(HostFeatures::IsFeatureSupported(p, connection::feature::kDesEncryption));
}

TEST(StartErrors, CodesOfRefusedStarts)
{
    EXPECT_EQ(connection::StartAnswerError(-3), 51006);
    EXPECT_EQ(connection::StartAnswerError(7), 50007);
    EXPECT_EQ(connection::StartAnswerError(-1), 49999);
}

} // namespace

namespace {

// The About box's words for the connection mode: the remote GUI's parts in their order, the
// display part from bit 0x08 before bit 0x10, and the byte always.
TEST(ServerModeText, NamesTheModesParts)
{
    struct Case {
        uint8_t mode;
        const char *text;
    };
    const Case cases[] = {
        {2, "Terminal only [0x02]"},
        {0x05, "Terminal with the remote GUI ( display )  [0x05]"},
        {0x0D, "Terminal with the remote GUI ( without the work station's remote-GUI support )  [0x0d]"},
        {0x15, "Terminal with the remote GUI ( new display )  [0x15]"},
        {0x1D, "Terminal with the remote GUI ( without the work station's remote-GUI support )  [0x1d]"},
        {0x75, "Terminal with the remote GUI ( port chosen by the host, pictures, new display )  [0x75]"},
        {0x46, "Terminal only [0x46]"}, // the low bits are not 5: no remote GUI to describe
    };
    for (const Case &c : cases)
        EXPECT_EQ(connection::GetServerModeText(c.mode), c.text) << int(c.mode);
}

} // namespace

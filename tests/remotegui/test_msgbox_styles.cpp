// The message boxes' style words and answers, both ways, from the protocol's tables.
#include <gtest/gtest.h>

#include "remotegui/MsgBoxStyle.h"

namespace remotegui {
namespace {

TEST(MsgBoxStyles, ButtonMaskBySetAndHelp)
{
    const uint16_t masks[] = {0x001, 0x101, 0x092, 0x124, 0x024, 0x110, 0x100, 0x06C, 0x000, 0x12C, 0x16C};
    for (uint16_t set = 0; set < 11; ++set)
        EXPECT_EQ(GetMsgBoxButtons(uint16_t(0x1000 | set), ""), masks[set]) << set;
    EXPECT_EQ(GetMsgBoxButtons(11, ""), 0);
    EXPECT_EQ(GetMsgBoxButtons(15, "topic.htm"), 0x200);
    // Yes, 134, No, 135, Cancel and Help.
    EXPECT_EQ(GetMsgBoxButtons(10, "help.htm"), 0x36C);
    EXPECT_EQ(GetMsgBoxButtons(0, "@12"), 0x001) << "a short code is no help topic";
    EXPECT_EQ(GetMsgBoxButtons(0, "@"), 0x001);
    EXPECT_EQ(GetMsgBoxButtons(0, "@123"), 0x201);
    EXPECT_EQ(GetMsgBoxButtons(0, "abc"), 0x201);
}

TEST(MsgBoxStyles, MaskBitsNameTheButtonsInLayoutOrder)
{
    const int order[] = {1, 3, 6, 134, 4, 7, 135, 5, 2, 9};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(kMaskButtons[i], order[i]) << i;
    const struct {
        int button, answer;
    } answers[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {134, 8}, {135, 9}, {9, 0}};
    for (const auto &a : answers)
        EXPECT_EQ(MsgBoxButtonAnswer(a.button), a.answer) << a.button;
}

TEST(MsgBoxStyles, IconAndDefaultButton)
{
    const struct {
        uint16_t style;
        MsgBoxIcon icon;
    } icons[] = {{0x20, MsgBoxIcon::Hand},        {0x2F, MsgBoxIcon::Hand},     {0x30, MsgBoxIcon::Question},
                 {0x3A, MsgBoxIcon::Question},    {0x40, MsgBoxIcon::Exclamation}, {0x50, MsgBoxIcon::Asterisk},
                 {0x5F, MsgBoxIcon::Asterisk},    {0x60, MsgBoxIcon::Hand},     {0x00, MsgBoxIcon::Hand}};
    for (const auto &c : icons)
        EXPECT_EQ(GetMsgBoxIcon(c.style), c.icon) << std::hex << c.style;
    EXPECT_EQ(GetMsgBoxDefButton(0x0000), -1);
    EXPECT_EQ(GetMsgBoxDefButton(0x0100), 0);
    EXPECT_EQ(GetMsgBoxDefButton(0x0434), 3);
    EXPECT_EQ(SoundName(MsgBoxIcon::Hand), "dialog-error");
    EXPECT_EQ(SoundName(MsgBoxIcon::Question), "dialog-question");
    EXPECT_EQ(SoundName(MsgBoxIcon::Exclamation), "dialog-warning");
    EXPECT_EQ(SoundName(MsgBoxIcon::Asterisk), "dialog-information");
}

TEST(MsgBoxStyles, HostToWindows)
{
    const struct {
        uint16_t host;
        std::optional<uint32_t> windows;
    } cases[] = {
        {0x2134, 0x1024}, // Yes/No, question, first default, system modal
        {0x1000, 0x0010}, // no icon is the stop icon
        {0x1261, 0x0141}, // icon 0x60 is the information icon too
        {0x1421, 0x0311},
        {0x3145, 0x0035}, // modeless is application modal on this road
        {0x0006, std::nullopt}, // button set 6 has no standard box
        {0x0500, std::nullopt}, // nor a fifth default button
        {0x0010, std::nullopt}, // nor icon 0x10
        {0x0070, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HostToWindowsStyle(c.host), c.windows) << std::hex << c.host;
}

TEST(MsgBoxStyles, AnswersKeepTheirNumberUpToSeven)
{
    for (int a = 0; a <= 7; ++a)
        EXPECT_EQ(ConvertMsgBoxAnswer(a), a);
    EXPECT_EQ(ConvertMsgBoxAnswer(8), std::nullopt);
    EXPECT_EQ(ConvertMsgBoxAnswer(-1), std::nullopt);
    EXPECT_EQ(UnknownAnswerText(11), "Unknown MessageBox() rcode=11");
}

TEST(MsgBoxStyles, CwMsgBoxCompletesTheStyleAndChoosesTheBox)
{
    const struct {
        uint16_t sent, completed;
        bool standard, modal;
    } cases[] = {
        {0x0000, 0x1150, true, true},   // nothing given: application modal, OK, information
        {0x0034, 0x1134, true, true},   {0x2234, 0x2234, true, true},
        {0x0008, 0x3158, false, false}, // button set 8 is always modeless
        {0x1008, 0x3158, false, false}, {0x0007, 0x1157, false, true}, // set 7 needs the extended box
        {0x3004, 0x3154, false, false}, {0x4014, 0x4154, false, false},
    };
    for (const auto &c : cases) {
        const uint16_t s = CompleteHostStyle(c.sent);
        EXPECT_EQ(s, c.completed) << std::hex << c.sent;
        EXPECT_EQ(UsesStandardBox(s), c.standard) << std::hex << c.sent;
        EXPECT_EQ(IsModalStyle(s), c.modal) << std::hex << c.sent;
    }
}

} // namespace
} // namespace remotegui

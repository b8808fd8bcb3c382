// The fixed list of terminal functions an emulation table fills: the 203 slots a table file
// loads, the work station's own built-in sequences in slots 203-236, and the characters that
// one-byte sequences of line-drawing and national functions stand for.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "terminal/EmuCommands.h"

namespace terminal {

inline constexpr int kSlotCount = 237;
inline constexpr int kSmallLayoutSlots = 93;
inline constexpr int kLargeLayoutSlots = 203;
inline constexpr int kFirstBuiltinSlot = 203;
inline constexpr uint8_t kLargeLayoutFormat = 0xFD;
inline constexpr size_t kTableHeaderBytes = 25;

struct SlotInfo {
    std::string_view name;
    uint16_t code; // 0: a key, never recognised in the host stream
};

// Slots that the loading and indexing rules name.
namespace slot {
inline constexpr int home = 0, fon = 1, foff = 2, hon = 3, hoff = 4, ulon = 8, rvon = 10,
                     rvoff = 11, dca = 12, setup = 15, uloff = 18, bon = 23, boff = 24, mon = 25,
                     moff = 26, color = 27, koff = 28, kon = 29, son = 30, soff = 31,
                     Slave_ON = 91, Slave_OFF = 92;
inline constexpr int Scr_25 = 203, Send_ID = 206, Cursor_Shape = 207, Ftx_Send = 208,
                     Ftx_Rec = 209, Dbg_Options = 223, Send_Name = 224, Mouse_Cursor = 225,
                     Mouse_Events = 226, Zmodem_Batch = 228, Ymodem_Batch = 229, c90_Color = 230,
                     ext_functions = 232, WM_cmd = 236;
} // namespace slot

inline constexpr std::array<SlotInfo, kLargeLayoutSlots> kLoadedSlots{{
    {"home", 0x0101}, // 0
    {"fon", 0x0102}, // 1
    {"foff", 0x0103}, // 2
    {"hon", 0x0104}, // 3
    {"hoff", 0x0105}, // 4
    {"right", 0x0106}, // 5
    {"left", 0x0108}, // 6
    {"down", 0x010A}, // 7
    {"ulon", 0x010B}, // 8
    {"clear", 0x010C}, // 9
    {"rvon", 0x010E}, // 10
    {"rvoff", 0x010F}, // 11
    {"dca", 0x0110}, // 12
    {"il", 0x0111}, // 13
    {"dl", 0x0112}, // 14
    {"setup", 0x019F}, // 15
    {"ic", 0x0113}, // 16
    {"dc", 0x0114}, // 17
    {"uloff", 0x0116}, // 18
    {"eol", 0x0117}, // 19
    {"eos", 0x0118}, // 20
    {"up", 0x011A}, // 21
    {"eu", 0x011C}, // 22
    {"bon", 0x011D}, // 23
    {"boff", 0x011E}, // 24
    {"mon", 0x0180}, // 25
    {"moff", 0x0181}, // 26
    {"color", 0x017F}, // 27
    {"koff", 0x0115}, // 28
    {"kon", 0x0119}, // 29
    {"son", 0x0182}, // 30
    {"soff", 0x0183}, // 31
    {"ISO_23", 0x0123}, // 32
    {"ISO_40", 0x0140}, // 33
    {"ISO_5B", 0x015B}, // 34
    {"ISO_5C", 0x015C}, // 35
    {"down_key", 0x0000}, // 36
    {"up_key", 0x0000}, // 37
    {"left_key", 0x0000}, // 38
    {"right_key", 0x0000}, // 39
    {"esc_key", 0x0000}, // 40
    {"top_key", 0x0000}, // 41
    {"bottom_key", 0x0000}, // 42
    {"delchar_key", 0x0000}, // 43
    {"page_fwd_key", 0x0000}, // 44
    {"page_bck_key", 0x0000}, // 45
    {"npBYTE_right_key", 0x0000}, // 46
    {"npBYTE_left_key", 0x0000}, // 47
    {"sch_fwd_key", 0x0000}, // 48
    {"sch_bck_key", 0x0000}, // 49
    {"again_key", 0x0000}, // 50
    {"file_key", 0x0000}, // 51
    {"erase_key", 0x0000}, // 52
    {"beg_line_key", 0x0000}, // 53
    {"end_line_key", 0x0000}, // 54
    {"case_key", 0x0000}, // 55
    {"save_key", 0x0000}, // 56
    {"quit_key", 0x0000}, // 57
    {"find_key", 0x0000}, // 58
    {"replace_key", 0x0000}, // 59
    {"del_left_key", 0x0000}, // 60
    {"transpose_key", 0x0000}, // 61
    {"ins_line_key", 0x0000}, // 62
    {"del_line_key", 0x0000}, // 63
    {"help_key", 0x0000}, // 64
    {"ulc", 0x01A0}, // 65
    {"urc", 0x01A1}, // 66
    {"lrc", 0x01A2}, // 67
    {"llc", 0x01A3}, // 68
    {"fwi", 0x01A4}, // 69
    {"li", 0x01A5}, // 70
    {"ri", 0x01A6}, // 71
    {"ui", 0x01A7}, // 72
    {"di", 0x01A8}, // 73
    {"horiz", 0x01A9}, // 74
    {"vert", 0x01AA}, // 75
    {"rulc", 0x01AB}, // 76
    {"rurc", 0x01AC}, // 77
    {"rlrc", 0x01AD}, // 78
    {"rllc", 0x01AE}, // 79
    {"dulc", 0x01AF}, // 80
    {"durc", 0x01B0}, // 81
    {"dlrc", 0x01B1}, // 82
    {"dllc", 0x01B2}, // 83
    {"dfsi", 0x01B3}, // 84
    {"dli", 0x01B4}, // 85
    {"dri", 0x01B5}, // 86
    {"dui", 0x01B6}, // 87
    {"ddi", 0x01B7}, // 88
    {"dhoriz", 0x01B8}, // 89
    {"dvert", 0x01B9}, // 90
    {"Slave_ON", 0x019E}, // 91
    {"Slave_OFF", 0x019D}, // 92
    {"A_umlaut", 0x01C0}, // 93
    {"a_umlaut", 0x01C1}, // 94
    {"a_circumflex", 0x01C2}, // 95
    {"a_grave", 0x01C3}, // 96
    {"a_acute", 0x01C4}, // 97
    {"E_acute", 0x01C5}, // 98
    {"e_umlaut", 0x01C6}, // 99
    {"e_circumflex", 0x01C7}, // 100
    {"e_grave", 0x01C8}, // 101
    {"e_acute", 0x01C9}, // 102
    {"i_umlaut", 0x01CA}, // 103
    {"i_circumflex", 0x01CB}, // 104
    {"i_grave", 0x01CC}, // 105
    {"i_acute", 0x01CD}, // 106
    {"O_umlaut", 0x01CE}, // 107
    {"o_umlaut", 0x01CF}, // 108
    {"o_circumflex", 0x01D0}, // 109
    {"o_grave", 0x01D1}, // 110
    {"o_acute", 0x01D2}, // 111
    {"U_umlaut", 0x01D3}, // 112
    {"u_umlaut", 0x01D4}, // 113
    {"u_circumflex", 0x01D5}, // 114
    {"u_grave", 0x01D6}, // 115
    {"u_acute", 0x01D7}, // 116
    {"C_tail", 0x01D8}, // 117
    {"c_tail", 0x01D9}, // 118
    {"N_squiggle", 0x01DA}, // 119
    {"n_squiggle", 0x01DB}, // 120
    {"AE", 0x01DC}, // 121
    {"ae", 0x01DD}, // 122
    {"A_degree", 0x01DE}, // 123
    {"a_degree", 0x01DF}, // 124
    {"German_esset", 0x01E0}, // 125
    {"invert_question", 0x01E1}, // 126
    {"invert_exclaim", 0x01E2}, // 127
    {"cent", 0x01E3}, // 128
    {"english_pound", 0x01E4}, // 129
    {"japenese_yen", 0x01E5}, // 130
    {"spanish_pentada", 0x01E6}, // 131
    {"dutch_guilder", 0x01E7}, // 132
    {"one_quarter", 0x01E8}, // 133
    {"one_half", 0x01E9}, // 134
    {"y_umlaut", 0x01EA}, // 135
    {"section", 0x01EB}, // 136
    {"degree", 0x01EC}, // 137
    {"bullet", 0x01ED}, // 138
    {"A_umlaut_key", 0x0000}, // 139
    {"a_umlaut_key", 0x0000}, // 140
    {"a_circumflex_key", 0x0000}, // 141
    {"a_grave_key", 0x0000}, // 142
    {"a_acute_key", 0x0000}, // 143
    {"E_acute_key", 0x0000}, // 144
    {"e_umlaut_key", 0x0000}, // 145
    {"e_circumflex_key", 0x0000}, // 146
    {"e_grave_key", 0x0000}, // 147
    {"e_acute_key", 0x0000}, // 148
    {"i_umlaut_key", 0x0000}, // 149
    {"i_circumflex_key", 0x0000}, // 150
    {"i_grave_key", 0x0000}, // 151
    {"i_acute_key", 0x0000}, // 152
    {"O_umlaut_key", 0x0000}, // 153
    {"o_umlaut_key", 0x0000}, // 154
    {"o_circumflex_key", 0x0000}, // 155
    {"o_grave_key", 0x0000}, // 156
    {"o_acute_key", 0x0000}, // 157
    {"U_umlaut_key", 0x0000}, // 158
    {"u_umlaut_key", 0x0000}, // 159
    {"u_circumflex_key", 0x0000}, // 160
    {"u_grave_key", 0x0000}, // 161
    {"u_acute_key", 0x0000}, // 162
    {"C_tail_key", 0x0000}, // 163
    {"c_tail_key", 0x0000}, // 164
    {"N_squiggle_key", 0x0000}, // 165
    {"n_squiggle_key", 0x0000}, // 166
    {"AE_key", 0x0000}, // 167
    {"ae_key", 0x0000}, // 168
    {"A_degree_key", 0x0000}, // 169
    {"a_degree_key", 0x0000}, // 170
    {"German_esset_key", 0x0000}, // 171
    {"invert_question_key", 0x0000}, // 172
    {"invert_exclaim_key", 0x0000}, // 173
    {"cent_key", 0x0000}, // 174
    {"english_pound_key", 0x0000}, // 175
    {"japenese_yen_key", 0x0000}, // 176
    {"spanish_pentada_key", 0x0000}, // 177
    {"dutch_guilder_key", 0x0000}, // 178
    {"one_quarter_key", 0x0000}, // 179
    {"one_half_key", 0x0000}, // 180
    {"y_umlaut_key", 0x0000}, // 181
    {"section_key", 0x0000}, // 182
    {"degree_key", 0x0000}, // 183
    {"bullet_key", 0x0000}, // 184
    {"ISO_5D", 0x015D}, // 185
    {"ISO_5E", 0x015E}, // 186
    {"ISO_60", 0x0160}, // 187
    {"ISO_7B", 0x017B}, // 188
    {"ISO_7C", 0x017C}, // 189
    {"ISO_7D", 0x017D}, // 190
    {"ISO_7E", 0x017E}, // 191
    {"ISO_23_key", 0x0000}, // 192
    {"ISO_40_key", 0x0000}, // 193
    {"ISO_5B_key", 0x0000}, // 194
    {"ISO_5C_key", 0x0000}, // 195
    {"ISO_5D_key", 0x0000}, // 196
    {"ISO_5E_key", 0x0000}, // 197
    {"ISO_60_key", 0x0000}, // 198
    {"ISO_7B_key", 0x0000}, // 199
    {"ISO_7C_key", 0x0000}, // 200
    {"ISO_7D_key", 0x0000}, // 201
    {"ISO_7E_key", 0x0000}, // 202
}};

struct BuiltinSlot {
    std::string_view name;
    std::string_view sequence; // bytes of 0x80 and above are parameter markers
    EmuCommand command;
};

inline constexpr std::array<BuiltinSlot, kSlotCount - kFirstBuiltinSlot> kBuiltinSlots{{
    {"Scr_25", "\x1b\x65", ENABLE_25},                                  // 203
    {"Scr_24", "\x1b\x68", DISABLE_25},                                 // 204
    {"Show_SL", "\x1b\x67", SHOW_SL},                                   // 205
    {"Send_ID", "\x1b\x20", SEND_ID},                                   // 206
    {"Cursor Shape", "\x1b\x2e\x82", CURSOR_SHAPE},                     // 207
    {"Ftx Send", "\x1b\x7b\x8f\x88\x0d", FTX_SEND},                     // 208
    {"Ftx Rec", "\x1b\x7d\x8f\x88\x0d", FTX_REC},                       // 209
    {"Discon. Togg.", "\x1b\x2d\x43\x82", QWS_DISCON},                  // 210
    {"QWS_Top", "\x1b\x2d\x44\x82", QWS_TOP},                           // 211
    {"QWS_Focus", "\x1b\x2d\x45\x82", QWS_FOCUSSED},                    // 212
    {"QWS_Window", "\x1b\x2d\x46\x82", QWS_WINDOW},                     // 213
    {"Exe_App", "\x1b\x2d\x47\x80\x80\x8e\x0d", EXE_APP},               // 214
    {"GetFocus", "\x1b\x2d\x48\x0d", GETFOCUS},                         // 215
    {"currAccPrg", "\x1b\x2d\x49\x80\x8f\x0d", ACCANDPRG},              // 216
    {"Disconnect", "\x1b\x2d\x4a", DISCONNECT},                         // 217
    {"SetTitle", "\x1b\x2d\x4b\x8e\x0d", SETTITLE},                     // 218
    {"MouseON", "\x1b\x2d\x3a", MOUSEON},                               // 219
    {"MouseOFF", "\x1b\x2d\x3b", MOUSEOFF},                             // 220
    {"BckHigh", "\x1b\x2d\x41", BCKHIGH},                               // 221
    {"BlinkON", "\x1b\x2d\x42", BLINKON},                               // 222
    {"Dbg Options", "\x1b\x2d\x40\x82\x0d", DEBUGGING},                 // 223
    {"Send Name", "\x1b\x4d", SENDNAME},                                // 224
    {"Mouse Cursor", "\x1b\x2d\x58\x80", MOUSE_CURSOR},                 // 225
    {"Mouse Events", "\x1b\x2d\x59\x80\x80\x80\x80\xcc", MOUSE_EVENTS}, // 226
    {"Mouse Report", "\x1b\x2d\x5a", REQ_M_REPORT},                     // 227
    {"Zmodem Batch", "\x72\x7a\x0d", ZMODEM_BATCH},                     // 228
    {"Ymodem Batch", "\x72\x62\x0d", YMODEM_BATCH},                     // 229
    {"c90_Color", "\x1b\x03\x88\x90\xa0\xc0", c90_COLOR},               // 230
    {"prt_job_end", "\x1b\x2d\x50", Prt_Job_End},                       // 231
    {"ext_functions", "\xfd\xfd", Ext_functions},                       // 232
    {"QCOM_Exit", "\xf7\x51", QCOM_Exit},                               // 233
    {"Prt_Name", "\x1b\x2d\x51", Prt_Name},                             // 234
    {"Ext_AccPrg", "\x1b\x2d\x4c\x80\x80\x8f\x80\x80\x0d", ExtAccPrg},  // 235
    {"WM_cmd", "\xf7\x57", WM_CMD},                                     // 236
}};

constexpr std::string_view slotName(int s)
{
    return s < kFirstBuiltinSlot ? kLoadedSlots[size_t(s)].name
                                 : kBuiltinSlots[size_t(s - kFirstBuiltinSlot)].name;
}
constexpr uint16_t slotCode(int s)
{
    return s < kFirstBuiltinSlot ? kLoadedSlots[size_t(s)].code : uint16_t(0x0200 + (s - kFirstBuiltinSlot));
}

// Code page 437 characters of the functions whose code's low byte is 0x80 or more, by the code's
// low 7 bits. German_esset, y_umlaut, section and bullet hold their code page 437 places (E1, 98,
// 15, 07); the last two are glyphs of control bytes, shown in monitor style.
inline constexpr std::array<uint8_t, 128> kFunctionCharacters = [] {
    std::array<uint8_t, 128> t{};
    for (int i = 0; i < 0x20; ++i)
        t[size_t(i)] = uint8_t(0x80 + i);
    constexpr uint8_t mid[0x50] = {
        0xDA, 0xBF, 0xD9, 0xC0, 0xC5, 0xC3, 0xB4, 0xC2, 0xC1, 0xC4, 0xB3, 0xB0, 0xB1, 0xDF, 0xDB, 0xC9,
        0xBB, 0xBC, 0xC8, 0xCE, 0xCC, 0xB9, 0xCB, 0xCA, 0xCD, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0,
        0x8E, 0x84, 0x83, 0x85, 0xA0, 0x90, 0x89, 0x88, 0x8A, 0x82, 0x8B, 0x8C, 0x8D, 0xA1, 0x99, 0x94,
        0x93, 0x95, 0xA2, 0x9A, 0x81, 0x96, 0x97, 0xA3, 0x80, 0x87, 0xA5, 0xA4, 0x92, 0x91, 0x8F, 0x86,
        0xE1, 0xA8, 0xAD, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0xAC, 0xAB, 0x98, 0x15, 0xF8, 0x07, 0xEE, 0xEF,
    };
    for (int i = 0; i < 0x50; ++i)
        t[size_t(0x20 + i)] = mid[i];
    for (int i = 0x70; i < 0x80; ++i)
        t[size_t(i)] = uint8_t(0x80 + i);
    return t;
}();

} // namespace terminal

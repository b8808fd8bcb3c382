#include "remotegui/CommandTable.h"

#include <array>
#include <cstdio>

#include "remotegui/CommandHandlers.h"
#include "remotegui/CreateCommands.h"
#include "remotegui/DeviceCommands.h"
#include "remotegui/ItemCommands.h"
#include "remotegui/MenuCommands.h"
#include "remotegui/PictureCommands.h"
#include "remotegui/PropertyCommands.h"
#include "remotegui/SettingCommands.h"
#include "remotegui/StationCommands.h"
#include "remotegui/TreeCommands.h"
#include "remotegui/WindowCommands.h"

namespace remotegui {

namespace {

constexpr uint8_t H = kCmdHandled, R = kCmdRouted, L16 = kCmdLocal16;

// Indexed by code. Every command the protocol handles has its handler; the others answer -1
// with the no-handler report.
constexpr std::array<CommandRow, kCommandCount> kCommands{{
    {"cwInit", DoNothing, H}, // 0
    {"cwFinish", DoFinish, H | R}, // 1
    {"cwCreate", DoCreate, H}, // 2
    {"cwClose", DoClose, H | R | L16}, // 3
    {"cwSize", DoSize, H | R | L16}, // 4
    {"cwRefresh", DoRefresh, H | R | L16}, // 5
    {"cwErase", DoErase, H | R}, // 6
    {"cwSelect", DoSelect, H | R | L16}, // 7
    {"cwCopy", DoCopy, H | R | L16}, // 8
    {"cwLocate", DoLocate, H | R | L16}, // 9
    {"cwFrame", DoFrame, H | R | L16}, // 10
    {"cwClip", DoClip, H | R | L16}, // 11
    {"cwGetStr", DoGetStr, H | R | L16}, // 12
    {"cwTitle", DoTitle, H}, // 13
    {"cwError", DoError, H | R | L16}, // 14
    {"cwGetWindow", DoGetWindow, H | R}, // 15
    {"cwGetSession", DoGetSession, H | R}, // 16
    {"cwGetTerminal", DoGetTerminal, H | R}, // 17
    {"cwStatus", DoStatus, H | R}, // 18
    {"cwSpace", DoSpace, H | R | L16}, // 19
    {"cwScroll", DoScroll, H | R | L16}, // 20
    {"cwGetSize", DoGetSize, H | R | L16}, // 21
    {"cwDisplayError", DoNothing, H | R}, // 22
    {"cwInvert", DoInvert, H | R | L16}, // 23
    {"cwGraphic", nullptr, 0}, // 24
    {"cwDevice", DoDevice, H | R}, // 25
    {"cwHardCopy", nullptr, 0}, // 26
    {"cwOldHelp", DoHelp, H}, // 27
    {"cwGetChar", nullptr, 0}, // 28
    {"cwMenu", nullptr, 0}, // 29
    {"cwMouseAT", DoMouseAT, H | R}, // 30
    {"cwEnable", DoEnable, H | R | L16}, // 31
    {"cwCount", nullptr, 0}, // 32
    {"cwColor", DoColor, H | R}, // 33
    {"cwRemote", nullptr, 0}, // 34
    {"cwHMenu", nullptr, 0}, // 35
    {"cwBypass", DoNothing, H | R}, // 36
    {"cwScreen", DoScreen, H | R}, // 37
    {"cwSave", nullptr, 0}, // 38
    {"cwRestore", nullptr, 0}, // 39
    {"cwOrder", nullptr, 0}, // 40
    {"cwOldStyle", DoNothing, H | R}, // 41
    {"cwWinStat", DoWinStat, H | R}, // 42
    {"cwVersion", DoVersion, H | R}, // 43
    {"cwConsole", DoConsole, H | R}, // 44
    {"cwIntensity", DoNothing, H | R}, // 45
    {"cwPeekMsg", nullptr, 0}, // 46
    {"cwQueue", nullptr, 0}, // 47
    {"cwProcedure", DoProcedure, H | R}, // 48
    {"cwOnKey", nullptr, 0}, // 49
    {"cwMouse", DoMouse, H | R}, // 50
    {"cwQcomStart", nullptr, 0}, // 51
    {"cwDebug", nullptr, 0}, // 52
    {"cwLoadPicture", DoLoadPicture, H | R}, // 53
    {"cwSavePicture", DoSavePicture, H | R}, // 54
    {"cwUser", nullptr, 0}, // 55
    {"cwPokeMsg", nullptr, 0}, // 56
    {"cwChild", DoChild, H | R}, // 57
    {"cwMaximize", nullptr, 0}, // 58
    {"cwMsgBox", DoMsgBox, H | R}, // 59
    {"cwMMInit", DoMMInit, H}, // 60
    {"cwsPlay", DoSPlay, H | R}, // 61
    {"cwStop", DoStop, H}, // 62
    {"cwRecord", DoRecord, H}, // 63
    {"cwsReadMixer", DoSReadMixer, H | R}, // 64
    {"cwsWriteMixer", DoSWriteMixer, H | R}, // 65
    {"cwsPeek", nullptr, 0}, // 66
    {"cwPoint", DoPoint, H | R}, // 67
    {"cwLine", DoLine, H | R}, // 68
    {"cwShape", DoShape, H | R}, // 69
    {"cwFlip", DoFlip, H | R}, // 70
    {"cwMirror", DoMirror, H | R}, // 71
    {"cwRotate", DoRotate, H | R}, // 72
    {"cwInverse", DoInverse, H | R}, // 73
    {"cwGamma", nullptr, 0}, // 74
    {"cwFilter", nullptr, 0}, // 75
    {"cwArc", DoArc, H | R}, // 76
    {"cwOutText", nullptr, 0}, // 77
    {"cwMarker", nullptr, 0}, // 78
    {"cwData", DoNothing, H}, // 79
    {"cwGetMsg", DoGetMsg, H}, // 80
    {"cwSetList", DoSetList, H | R}, // 81
    {"cwGetList", nullptr, 0}, // 82
    {"cwSetIndex", DoSetIndex, H | R}, // 83
    {"cwGetIndex", DoGetIndex, H | R}, // 84
    {"cwSetItem", DoSetItem, H | R}, // 85
    {"cwGetItem", DoGetItem, H | R}, // 86
    {"cwImageList", DoImageList, H}, // 87
    {"cwZoom", DoZoom, H}, // 88
    {"cwTextBox", DoTextBox, H}, // 89
    {"cwReadText", DoReadText, H}, // 90
    {"cwWriteText", DoWriteText, H}, // 91
    {"cwFocus", DoFocus, H}, // 92
    {"cwGetFocus", nullptr, 0}, // 93
    {"cwMousePointer", DoMousePointer, H}, // 94
    {"cwDevStatus", nullptr, 0}, // 95
    {"cwHttp", nullptr, 0}, // 96
    {"cwPlay", DoPlay, H}, // 97
    {"cwPause", DoPause, H}, // 98
    {"cwResume", DoResume, H}, // 99
    {"cwEject", DoEject, H}, // 100
    {"cwTracks", nullptr, 0}, // 101
    {"cwDiscId", nullptr, 0}, // 102
    {"cwDiscInfo", nullptr, 0}, // 103
    {"cwHelp", DoHelp, H | R}, // 104
    {"cwGetCd", DoGetCd, H}, // 105
    {"cwProperty", DoProperty, H}, // 106
    {"cwPlayEvent", DoPlayEvent, H}, // 107
    {"cwGetToc", DoGetToc, H}, // 108
    {"cwShutDown", nullptr, 0}, // 109
    {"cwWriteDiskInfo", nullptr, 0}, // 110
    {"cwErrMsg", nullptr, 0}, // 111
    {"cwPutMsg", nullptr, 0}, // 112
    {"cwLoadIcon", nullptr, 0}, // 113
    {"cwSetCaption/cwGetCaption", DoSetCaption, H}, // 114
    {"cwGetMixers", DoGetMixers, H}, // 115
    {"cwGetLines", DoGetLines, H}, // 116
    {"cwGetSources", DoGetSources, H}, // 117
    {"cwGetControls", DoGetControls, H}, // 118
    {"cwReadMixer", DoReadMixer, H}, // 119
    {"cwWriteMixer", DoWriteMixer, H}, // 120
    {"cwMCIStatus", DoMCIStatus, H}, // 121
    {"cwMixer", nullptr, 0}, // 122
    {"cwAccess", nullptr, 0}, // 123
    {"cwMsg", nullptr, 0}, // 124
    {"cwLoadResources", nullptr, 0}, // 125
    {"cwShell", nullptr, 0}, // 126
    {"cwVciOpenSource", nullptr, 0}, // 127
    {"cwVciCloseSource", nullptr, 0}, // 128
    {"cwVciCaptureFrame", nullptr, 0}, // 129
    {"cwSpinButton", DoSpinButton, H}, // 130
    {"cwNew", DoNew, H}, // 131
    {"cwInitBuses", nullptr, 0}, // 132
    {"cwOpenPicture", DoOpenPicture, H}, // 133
    {"cwClosePicture", DoClosePicture, H}, // 134
    {"cwQwsMiscellaneous", DoQwsMiscellaneous, H}, // 135
    {"cwQwsVersion", DoQwsVersion, H}, // 136
    {"cwQwsAccount", DoQwsAccount, H}, // 137
    {"cwQwsFtx", DoQwsFtx, H}, // 138
    {"cwQwsShell", DoQwsShell, H}, // 139
    {"cwQwsWrite", DoQwsWrite, H}, // 140
    {"cwQwsISR", nullptr, 0}, // 141
    {"cwClipClopy", DoClipCopy, H}, // 142
    {"cwClipPaste", DoClipPaste, H}, // 143
    {"cwClipTest", DoClipTest, H}, // 144
    {"cwClipLock", DoClipLock, H}, // 145
    {"cwItemContext", nullptr, 0}, // 146
    {"cwModContext", nullptr, 0}, // 147
    {"cwItemMenu", nullptr, 0}, // 148
    {"cwModMenu", nullptr, 0}, // 149
    {"cwGetAuth", nullptr, 0}, // 150
    {"cwSocket", nullptr, 0}, // 151
    {"ctVidCapture", DoVidCapture, H}, // 152
    {"ctVidCfg", DoVidCfg, H}, // 153
    {"ctVidClose", DoVidClose, H}, // 154
    {"ctVidCompresssion", DoVidCompression, H}, // 155
    {"ctVidHide", DoVidHide, H}, // 156
    {"ctVidPreview", DoVidPreview, H}, // 157
    {"ctVidRate", DoVidRate, H}, // 158
    {"ctVidSupported", DoNothing, H}, // 159
    {"ctVidWnd", DoVidWnd, H}, // 160
    {"ctVidDrivers", DoVidDrivers, H}, // 161
    {"ctGetSlavePrt", DoGetSlavePrt, H}, // 162
    {"ctSetSlavePrt", DoSetSlavePrt, H}, // 163
    {"ctEnumPrts", DoEnumPrts, H}, // 164
    {"ctXportReg", DoXportReg, H}, // 165
    {"ctPrtName", DoPrtName, H}, // 166
    {"cwSetTree", DoSetTree, H}, // 167
    {"cwGetTree", DoGetTree, H}, // 168
    {"cwSetContext", DoSetContext, H}, // 169
    {"cwGetContext", DoGetContext, H}, // 170
    {"cwSetMenu", DoSetMenu, H}, // 171
    {"cwGetMenu", DoGetMenu, H}, // 172
}};

constexpr size_t countFlag(uint8_t flag)
{
    size_t n = 0;
    for (const CommandRow &r : kCommands)
        n += (r.flags & flag) ? 1 : 0;
    return n;
}

constexpr bool namesWellFormed()
{
    for (const CommandRow &r : kCommands)
        if (r.name.size() < 4 || r.name[0] != 'c' || (r.name[1] != 'w' && r.name[1] != 't'))
            return false;
    return true;
}

constexpr bool handledHaveHandlers()
{
    for (const CommandRow &r : kCommands)
        if ((r.flags & H) != (r.handler != nullptr))
            return false;
    return true;
}

constexpr bool local16OnlyWhenRouted()
{
    for (const CommandRow &r : kCommands)
        if ((r.flags & L16) && !(r.flags & R))
            return false;
    return true;
}

static_assert(kCommands.size() == 173 && namesWellFormed(), "every code from 0 to 172 has its name");
static_assert(kCommands.size() - countFlag(H) == 51 && handledHaveHandlers(),
              "51 codes have no handler in the protocol, and every other code has one");
static_assert(countFlag(R) == 55, "55 window commands follow application option 512");
static_assert(countFlag(L16) == 15 && local16OnlyWhenRouted(), "15 routed commands answer 16-bit results");
static_assert(kCommands[kCwGetMsg].name == "cwGetMsg" && kCommands[kCwData].name == "cwData" &&
                  kCommands[114].name == "cwSetCaption/cwGetCaption" && kCommands[172].name == "cwGetMenu",
              "the codes the executor names sit where the protocol puts them");

} // namespace

const CommandRow &GetCommandRow(uint16_t code) { return kCommands.at(code); }

std::string_view GetCommandName(uint16_t code)
{
    return code < kCommandCount ? kCommands[code].name : std::string_view("Cmd Out of Range !!");
}

bool IsImplemented(uint16_t code) { return code < kCommandCount && kCommands[code].handler != nullptr; }

std::string DescribeCommand(uint16_t code)
{
    const std::string_view name = GetCommandName(code);
    char line[64];
    std::snprintf(line, sizeof line, "%-15.*s [0x%04x - %d]", int(name.size()), name.data(), unsigned(code), int(code));
    return line;
}

} // namespace remotegui

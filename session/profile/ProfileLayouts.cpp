// The byte images of a profile that other instances read: the 504-byte settings block, the
// 1266-byte text record of the temporary profile and the 579-byte session-list record. Every
// field is written and read by its offset; the numbers are little-endian, the texts
// zero-terminated in fixed slots.
#include "session/profile/CProfile.h"

#include "session/profile/ProfileShell.h"

#include "platform/bytes.h"

#include <cstring>

namespace session::profile {

namespace {

using platform::LeReader;
using platform::LeWriter;

// A text slot: at most size - 1 characters, so the last byte is always the terminating zero.
void putText(LeWriter &out, std::string_view text, size_t size)
{
    out.text(text.substr(0, size - 1), size);
}

void putColors(LeWriter &out, const ColorTable &table)
{
    for (uint32_t c : table)
        out.u32(c);
}

void getColors(LeReader &in, ColorTable &table)
{
    for (uint32_t &c : table)
        c = in.u32();
}

// The text slots of the temporary profile's record, in order, with their sizes.
constexpr std::array<size_t, 12> kTempSlots = {80, 256, 80, 80, 80, 80, 80, 80, 80, 80, 10, 256};

// Byte ranges of the settings block that the session-list record carries.
struct BlockRange {
    size_t offset, size;
};
constexpr std::array<BlockRange, 3> kRecordRanges = {{{4, 16}, {30, 288}, {324, 29}}};

} // namespace

void CProfile::WriteSettingsBlock(LeWriter &out) const
{
    out.u32(uint32_t(m_bLoaded));
    out.u32(uint32_t(m_bAutoDisconnect));
    out.u32(uint32_t(m_nTimeOut));
    out.u32(uint32_t(m_bExitOnDiscon));
    out.u32(uint32_t(m_bBlockMode));
    out.u32(uint32_t(m_nHostLevel));
    out.u16(m_wHostInfo);
    out.u32(m_carried.reserved26);
    out.u32(uint32_t(m_nTitleMode));
    out.u32(uint32_t(m_radiokeys));
    out.u32(uint32_t(m_bCapsOn));
    out.u32(uint32_t(m_bNumOn));
    out.u32(uint32_t(m_bFontAdjust));
    const LogFont &f = m_lfFont;
    for (int32_t v : {f.height, f.width, f.escapement, f.orientation, f.weight})
        out.u32(uint32_t(v));
    for (uint8_t v : {f.italic, f.underline, f.strikeOut, f.charSet, f.outPrecision, f.clipPrecision, f.quality,
                      f.pitchAndFamily})
        out.u8(v);
    putText(out, f.faceName, LogFont::kFaceSize);
    out.u16(m_nCols);
    out.u16(m_nRows);
    out.u32(uint32_t(m_bHideModeDisplay));
    out.u32(uint32_t(m_bCoupleH));
    out.u32(uint32_t(m_bCoupleV));
    putColors(out, m_Colors);
    putColors(out, m_AttrFg);
    putColors(out, m_AttrBg);
    out.u32(uint32_t(m_process));
    out.u16(uint16_t(m_oldinstance));
    out.u16(uint16_t(m_nTermClass));
    out.u32(uint32_t(m_bAltKey));
    out.u32(uint32_t(m_bF1Key));
    out.u32(uint32_t(m_bPrtScKey));
    out.u16(m_wPageLen);
    out.u16(m_wLineLen);
    out.u16(m_wPrtNum);
    out.u16(m_wPrtClass);
    out.u16(m_wWinOnlyPrtClass);
    out.u32(uint32_t(m_bWinOnly));
    out.u8(m_bySrvFlags);
    out.u32(uint32_t(m_bModified));
    out.u32(m_carried.at357);
    out.u16(m_nCom);
    out.u16(m_wFileComPort);
    out.u16(m_wIPPort);
    out.u16(m_lastport);
    out.u16(m_wFileIPPort);
    out.u16(m_DWMport);
    out.u16(m_OrvexDWMsocket);
    out.u8(m_bySrvKind);
    out.u32(uint32_t(m_bAccountFixed));
    out.u8(m_byLights);
    out.u32(m_IPOwn);
    out.u32(uint32_t(m_bTcpService));
    out.u32(uint32_t(m_bHostgateMode));
    out.u32(m_carried.at393);
    out.u32(uint32_t(m_bPrefsEdited));
    out.u16(m_carried.at401);
    out.u32(uint32_t(m_bDwmWanted));
    out.u32(uint32_t(m_bDwmAllowed));
    out.u8(m_byServerMode);
    out.bytes(m_carried.at412);
    putText(out, m_szHostURL, kTextLimit);
    out.u32(uint32_t(m_bModem));
}

void CProfile::ReadSettingsBlock(LeReader &in)
{
    m_bLoaded = int32_t(in.u32());
    m_bAutoDisconnect = int32_t(in.u32());
    m_nTimeOut = int32_t(in.u32());
    m_bExitOnDiscon = int32_t(in.u32());
    m_bBlockMode = int32_t(in.u32());
    m_nHostLevel = int32_t(in.u32());
    m_wHostInfo = in.u16();
    m_carried.reserved26 = in.u32();
    m_nTitleMode = int32_t(in.u32());
    m_radiokeys = int32_t(in.u32());
    m_bCapsOn = int32_t(in.u32());
    m_bNumOn = int32_t(in.u32());
    m_bFontAdjust = int32_t(in.u32());
    LogFont &f = m_lfFont;
    for (int32_t *v : {&f.height, &f.width, &f.escapement, &f.orientation, &f.weight})
        *v = in.i32();
    for (uint8_t *v : {&f.italic, &f.underline, &f.strikeOut, &f.charSet, &f.outPrecision, &f.clipPrecision,
                       &f.quality, &f.pitchAndFamily})
        *v = in.u8();
    f.faceName = in.text(LogFont::kFaceSize).substr(0, LogFont::kFaceSize - 1);
    m_nCols = in.u16();
    m_nRows = in.u16();
    m_bHideModeDisplay = int32_t(in.u32());
    m_bCoupleH = int32_t(in.u32());
    m_bCoupleV = int32_t(in.u32());
    getColors(in, m_Colors);
    getColors(in, m_AttrFg);
    getColors(in, m_AttrBg);
    m_process = int32_t(in.u32());
    m_oldinstance = in.i16();
    m_nTermClass = in.i16();
    m_bAltKey = int32_t(in.u32());
    m_bF1Key = int32_t(in.u32());
    m_bPrtScKey = int32_t(in.u32());
    m_wPageLen = in.u16();
    m_wLineLen = in.u16();
    m_wPrtNum = in.u16();
    m_wPrtClass = in.u16();
    m_wWinOnlyPrtClass = in.u16();
    m_bWinOnly = int32_t(in.u32());
    m_bySrvFlags = in.u8();
    m_bModified = int32_t(in.u32());
    m_carried.at357 = in.u32();
    m_nCom = in.u16();
    m_wFileComPort = in.u16();
    m_wIPPort = in.u16();
    m_lastport = in.u16();
    m_wFileIPPort = in.u16();
    m_DWMport = in.u16();
    m_OrvexDWMsocket = in.u16();
    m_bySrvKind = in.u8();
    m_bAccountFixed = int32_t(in.u32());
    m_byLights = in.u8();
    m_IPOwn = in.u32();
    m_bTcpService = int32_t(in.u32());
    m_bHostgateMode = int32_t(in.u32());
    m_carried.at393 = in.u32();
    m_bPrefsEdited = int32_t(in.u32());
    m_carried.at401 = in.u16();
    m_bDwmWanted = int32_t(in.u32());
    m_bDwmAllowed = int32_t(in.u32());
    m_byServerMode = in.u8();
    auto at412 = in.bytes(8);
    if (at412.size() == 8)
        std::memcpy(m_carried.at412.data(), at412.data(), 8);
    m_szHostURL = in.text(kTextLimit).substr(0, kTextLimit - 1);
    m_bModem = int32_t(in.u32());
}

std::vector<uint8_t> CProfile::BuildTempTextRecord() const
{
    std::vector<uint8_t> record;
    record.reserve(kTempTextSize);
    LeWriter out(record);
    const std::string *texts[] = {&m_strProfileFile, &m_strFixedTitle, &m_strAccount,    &m_strPassword,
                                  &m_server,         &m_ip,            &m_profileserver, &m_profileip,
                                  &m_strHostSystem,  &m_strHostSerial, &m_strHostAccount, &m_strHostProgram};
    for (size_t i = 0; i < kTempSlots.size(); ++i)
        putText(out, *texts[i], kTempSlots[i]);
    out.u32(uint32_t(int32_t(m_tConnect)));
    out.u32(m_AccelKey);
    out.u32(m_AccelMod1);
    out.u32(m_AccelMod2);
    const auto [col, row] = shell().caretPosition();
    out.u32(uint32_t(col));
    out.u32(uint32_t(row));
    return record;
}

bool CProfile::ApplyTempTextRecord(std::span<const uint8_t> record, int32_t &caretCol, int32_t &caretRow)
{
    if (record.size() != kTempTextSize)
        return false;
    size_t end = 0;
    for (size_t size : kTempSlots) {
        end += size;
        if (record[end - 1] != 0)
            return false;
    }
    LeReader in(record);
    std::string *texts[] = {&m_strProfileFile, &m_strFixedTitle, &m_strAccount,    &m_strPassword,
                            &m_server,         &m_ip,            &m_profileserver, &m_profileip,
                            &m_strHostSystem,  &m_strHostSerial, &m_strHostAccount, &m_strHostProgram};
    for (size_t i = 0; i < kTempSlots.size(); ++i)
        *texts[i] = in.text(kTempSlots[i]);
    m_tConnect = in.i32();
    m_AccelKey = uint8_t(in.u32());
    m_AccelMod1 = uint8_t(in.u32());
    m_AccelMod2 = uint8_t(in.u32());
    caretCol = in.i32();
    caretRow = in.i32();
    return in.ok();
}

void CProfile::WriteSessionRecord(LeWriter &out) const
{
    std::vector<uint8_t> block;
    LeWriter blockOut(block);
    WriteSettingsBlock(blockOut);

    putText(out, m_strFixedTitle, 80);
    putText(out, m_server, 80);
    putText(out, m_ip, 20);
    putText(out, m_strKeyboard, 20);
    putText(out, m_strHostAccount, 10);
    putText(out, m_strPassword, 10);
    out.u32(m_AccelKey);
    out.u32(m_AccelMod1);
    out.u32(m_AccelMod2);
    out.u32(uint16_t(m_wReserved));
    out.u16(m_wIPPort);
    out.u32(uint32_t(m_bFontPending));
    for (const BlockRange &r : kRecordRanges)
        out.bytes(std::span(block).subspan(r.offset, r.size));
    out.u32(m_recordGenFlags.value_or(shell().app.genFlags));
}

bool CProfile::ReadSessionRecord(LeReader &in)
{
    const auto record = in.bytes(kSessionRecordSize);
    if (record.size() != kSessionRecordSize)
        return false;
    LeReader r(record);
    m_strFixedTitle = r.text(80);
    m_server = r.text(80);
    m_ip = r.text(20);
    m_strKeyboard = r.text(20);
    // The writer's host account; kept as both, so that a rewritten list still carries it.
    m_strAccount = m_strHostAccount = r.text(10);
    m_strPassword = r.text(10);
    m_AccelKey = uint8_t(r.u32());
    m_AccelMod1 = uint8_t(r.u32());
    m_AccelMod2 = uint8_t(r.u32());
    m_wReserved = int16_t(r.u32());
    m_wIPPort = r.u16();
    m_bFontPending = int32_t(r.u32());

    // The carried ranges overlay this profile's own block.
    std::vector<uint8_t> block;
    LeWriter blockOut(block);
    WriteSettingsBlock(blockOut);
    for (const BlockRange &range : kRecordRanges) {
        auto bytes = r.bytes(range.size);
        std::memcpy(block.data() + range.offset, bytes.data(), bytes.size());
    }
    LeReader blockIn(block);
    ReadSettingsBlock(blockIn);
    // Applied to the application only by the instance that takes this entry.
    m_recordGenFlags = r.u32();
    return r.ok();
}

} // namespace session::profile

// What the terminal, the main frame and the host commands change on the running profile: the
// printer values, the special keys and accelerator, the colours, the font height in steps and
// the keyboard lights reported to the host.
#include "session/profile/CProfile.h"
#include "session/profile/ProfileShell.h"
#include "session/profile/AcceleratorKeyLists.h"

#include <cstdio>

namespace session::profile {

namespace {

constexpr uint8_t kVkCapital = 0x14, kVkNumLock = 0x90;

// Lock keys in the order their changes are reported, with their make and break codes.
struct LockKey {
    uint8_t light, make, brk;
};
constexpr std::array<LockKey, 3> kLockKeys = {{{kCapsLight, 0x3A, 0xBA}, {kNumLight, 0x45, 0xC5},
                                                {kScrollLight, 0x46, 0xC6}}};

} // namespace

int CProfile::SetPrinterSettings(uint16_t printer, uint16_t prtClass, uint16_t winOnlyClass, uint16_t pageLen,
                                 uint16_t lineLen, int winOnly, const std::string &printerName)
{
    const int selected = shell().selectPrinter(printerName);
    if (!selected)
        return 0;
    m_wPrtNum = printer;
    m_wPrtClass = prtClass;
    m_wWinOnlyPrtClass = winOnlyClass;
    m_wPageLen = pageLen;
    m_wLineLen = lineLen;
    m_bWinOnly = winOnly & 1;
    m_bModified = 1;
    WriteTempProfile(false);
    return selected;
}

void CProfile::GetPrinterSettings(uint16_t *printer, uint16_t *prtClass, uint16_t *winOnlyClass, uint16_t *pageLen,
                                  uint16_t *lineLen, int *winOnly, std::string *printerName) const
{
    if (printer)
        *printer = m_wPrtNum;
    if (prtClass)
        *prtClass = m_wPrtClass;
    if (winOnlyClass)
        *winOnlyClass = m_wWinOnlyPrtClass;
    if (pageLen)
        *pageLen = m_wPageLen;
    if (lineLen)
        *lineLen = m_wLineLen;
    if (winOnly)
        *winOnly = m_bWinOnly ? 1 : 0;
    if (printerName)
        *printerName = shell().printerName();
}

bool CProfile::IsSpecialKeyEnabled(int index) const
{
    const int32_t flags[] = {m_bAltKey, m_bF1Key, m_bPrtScKey};
    if (index < 0 || index > 2 || !flags[index])
        return false;
    const ProfileShell &sh = shell();
    return sh.isConnected() && sh.viewHasFocus();
}

bool CProfile::EditSpecialKeys(const EditDialog<SpecialKeyValues> &dialog)
{
    SpecialKeyValues v{m_bAltKey != 0,
                       m_bF1Key != 0,
                       m_bPrtScKey != 0,
                       listPosition(kAcceleratorKeys, m_AccelKey),
                       listPosition(kAcceleratorModifiers, m_AccelMod1),
                       listPosition(kAcceleratorModifiers, m_AccelMod2)};
    if (!dialog(v))
        return false;
    ApplySpecialKeys(v.altKey, v.f1Key, v.prtScKey, v.keyIndex, v.mod1Index, v.mod2Index);
    return true;
}

void CProfile::ApplySpecialKeys(bool altKey, bool f1Key, bool prtScKey, int keyIndex, int mod1Index, int mod2Index)
{
    bool changed = false;
    if (altKey != bool(m_bAltKey) || f1Key != bool(m_bF1Key) || prtScKey != bool(m_bPrtScKey)) {
        m_bAltKey = altKey;
        m_bF1Key = f1Key;
        m_bPrtScKey = prtScKey;
        markChanged(change::kSpecialKeys);
        changed = true;
    }
    // A list left without a selection keeps the stored code.
    const uint8_t key = codeAt(kAcceleratorKeys, keyIndex).value_or(m_AccelKey);
    const uint8_t mod1 = codeAt(kAcceleratorModifiers, mod1Index).value_or(m_AccelMod1);
    const uint8_t mod2 = codeAt(kAcceleratorModifiers, mod2Index).value_or(m_AccelMod2);
    if (key != m_AccelKey || mod1 != m_AccelMod1 || mod2 != m_AccelMod2) {
        m_AccelKey = key;
        m_AccelMod1 = mod1;
        m_AccelMod2 = mod2;
        markChanged(change::kSpecialKeys);
        changed = true;
    }
    if (changed)
        WriteTempProfile(false);
}

void CProfile::ApplyTerminalColors(const ColorTable &colors, const ColorTable &fg, const ColorTable &bg,
                                   uint32_t oldGenFlags)
{
    const uint32_t genFlags = shell().app.genFlags;
    bool changed = false;
    for (auto [mine, theirs] : {std::pair{&m_Colors, &colors}, {&m_AttrFg, &fg}, {&m_AttrBg, &bg}}) {
        if (*mine != *theirs) {
            *mine = *theirs;
            changed = true;
        }
    }
    constexpr uint32_t kColorModeBits = gen::kMonochromeMode | gen::kAttrMappingMode;
    if ((genFlags ^ oldGenFlags) & kColorModeBits) {
        m_nTermClass = (genFlags & gen::kMonochromeMode) ? 90 : 210;
        changed = true;
    }
    if (changed) {
        m_bModified = 1;
        WriteTempProfile(false);
    }
}

void CProfile::TakeShownFontStep(int32_t height, int32_t steppedWidth)
{
    if (height == 0)
        return;
    m_lfFont.height = height;
    m_lfFont.width = steppedWidth;
    if (m_bFontAdjust) {
        m_bFontAdjust = 0;
        markChanged(change::kFontAdjust);
    }
}

void CProfile::IncreaseFontHeight(bool notifyFrame)
{
    m_lfFont.height += m_lfFont.height < 0 ? -1 : 1;
    if (notifyFrame) {
        markChanged(change::kFont);
        notify(change::kFontLarger);
    }
    WriteTempProfile(false);
    shell().applyDisplayMode();
}

void CProfile::DecreaseFontHeight(bool notifyFrame)
{
    int32_t &h = m_lfFont.height;
    if (h == 1 || h == -1) {
        shell().messageBeep();
        return;
    }
    h = h < 0 ? h + 1 : (h == 0 ? 1 : h - 1);
    if (notifyFrame) {
        markChanged(change::kFont);
        notify(change::kFontLarger);
    }
    WriteTempProfile(false);
    shell().applyDisplayMode();
}

uint8_t CProfile::GetScanSt(bool current, bool setLast)
{
    uint8_t lights;
    if (!current && m_radiokeys != 0)
        lights = uint8_t((m_bCapsOn == 1 ? kCapsLight : 0) | (m_bNumOn == 1 ? kNumLight : 0));
    else
        lights = shell().lockKeyFlags();
    if (setLast)
        m_byLights = lights;
    return lights;
}

bool CProfile::SendLights(bool scanCodes, uint8_t lights)
{
    ProfileShell &sh = shell();
    if (scanCodes) {
        for (const LockKey &k : kLockKeys)
            if ((lights ^ m_byLights) & k.light)
                sh.emulationSend({k.make, k.brk});
        return true;
    }
    // A fresh NEWSTART session carried the lights already.
    if (!sh.app.newStartSession || m_bIsReconnecting || m_bLiveReconnect || sh.serialLineOpen())
        return sh.sendLightRequest(lights);
    return true;
}

bool CProfile::UpdateLights(bool keyboard)
{
    ProfileShell &sh = shell();
    const uint8_t lights = GetScanSt(keyboard, false);
    if (sh.keyboardTraces()) {
        char line[48];
        std::snprintf(line, sizeof line, "\nscan_st=0x%02x, last=0x%02x\n", lights, m_byLights);
        sh.trace(line);
    }
    if (keyboard && lights == m_byLights)
        return true;
    const bool sent = SendLights(keyboard, lights);
    m_byLights = lights;
    if (keyboard || m_radiokeys == 0)
        return sent;
    // The PC keyboard shows the emulation's or the fixed state.
    if (sh.keyboardTraces()) {
        static constexpr const char *kModeNames[] = {"Current", "Emulation", "Fixed"};
        char line[80];
        std::snprintf(line, sizeof line, "\nm_radiokeys=%u (%s) : CAPS=%s, NUM=%s", unsigned(m_radiokeys),
                      m_radiokeys >= 0 && m_radiokeys <= 2 ? kModeNames[m_radiokeys] : "?",
                      (lights & kCapsLight) ? "ON" : "OFF", (lights & kNumLight) ? "ON" : "OFF");
        sh.trace(line);
    }
    sh.setToggle(kVkCapital, lights & kCapsLight);
    sh.setToggle(kVkNumLock, lights & kNumLight);
    return sent;
}

bool CProfile::UpdateSerialLights() { return shell().serialLineOpen() ? UpdateLights(false) : false; }

bool CProfile::IsAcceleratorPressed(uint8_t virtualKey) const
{
    const ProfileShell &sh = shell();
    if (virtualKey != m_AccelKey)
        return false;
    for (uint8_t mod : {m_AccelMod1, m_AccelMod2})
        if (mod != 0 && !sh.isKeyDown(mod))
            return false;
    shell().setModifierResetPending();
    return true;
}

} // namespace session::profile

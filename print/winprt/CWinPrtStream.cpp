// The print stream: text, the 21 single-byte control codes and the hand-over of escape-data
// blocks; pending text and the attribute word with its colours.
#include "print/winprt/CWinPrt.h"

#include "terminal/TerminalColors.h"

namespace print::winprt {

namespace {

// A code's table entry: 0x80 plus its index in the high byte, the byte itself in the low.
constexpr uint16_t kCommandBit = 0x8000;

struct ControlCode {
    uint8_t byte;
    const char *name;
};
// In the order of their indexes; the names are those of the traces.
constexpr ControlCode kControlCodes[] = {
    {0x02, "CmpOn"},     {0x03, "CmpOff"},   {0x04, "ColorOn"},   {0x05, "ColorOff"},  {0x09, "Tabulate"},
    {0x0A, "Down"},      {0x0B, "Ulon"},     {0x0C, "EjectPage"}, {0x0D, "DoCR"},      {0x0E, "Bon"},
    {0x0F, "Boff"},      {0x19, "HeightOff"}, {0x16, "Uloff"},    {0x17, "WidthOn"},   {0x18, "WidthOff"},
    {0x15, "HeightOn"},  {0x1B, "Escape"},   {0x1D, "ItalicOn"},  {0x1E, "ItalicOff"}, {0x11, "SemiCmpOn"},
    {0x12, "SemiCmpOff"},
};
static_assert(std::size(kControlCodes) == 21);

constexpr uint8_t kCarriageReturn = 0x0D;

} // namespace

void CWinPrt::Setup()
{
    for (unsigned b = 0; b < 256; ++b)
        m_codeTable[b] = uint16_t(b);
    for (unsigned i = 0; i < std::size(kControlCodes); ++i)
        m_codeTable[kControlCodes[i].byte] = uint16_t(kCommandBit | (i << 8) | kControlCodes[i].byte);
    m_bPageOpen = false;
    m_bEscapePending = false;
}

bool CWinPrt::PrintData(std::span<const uint8_t> data, bool scan)
{
    PrintPending();
    m_pending.clear();
    m_pending.reserve(data.size());
    for (const uint8_t byte : data) {
        if (!m_bPageOpen && m_bStartPageOnData) {
            m_bStartPageOnData = false;
            StartPage();
        }
        if (IsAborted())
            break;
        if (scan) {
            if (m_jobBytesLeft != UINT64_MAX && m_jobBytesLeft > 0)
                --m_jobBytesLeft;
            if (!Func4EscData(byte))
                PutChar(byte);
        } else {
            PutChar(byte);
        }
        if (byte != kCarriageReturn)
            m_bSwallowLineFeed = false;
    }
    PrintPending();
    return true;
}

bool CWinPrt::PutChar(uint8_t byte)
{
    if (IsRecording() && !m_bInCommand) {
        RecordByte(byte);
        if (IsRecordOnly())
            return true;
    }
    const uint16_t entry = m_codeTable[byte];
    if (m_bEscapePending) {
        m_bEscapePending = false;
        m_pending.push_back(byte);
        return true;
    }
    if (entry & kCommandBit) {
        PrintPending();
        if (!RunCode(uint8_t((entry >> 8) & 0x7F))) {
            m_bAbort = true;
            return false;
        }
        return true;
    }
    m_pending.push_back(byte);
    return true;
}

bool CWinPrt::RunCode(uint8_t index)
{
    switch (index) {
    case 0: return SetAttrBit(kAttrCompressed, true);
    case 1: return SetAttrBit(kAttrCompressed, false);
    case 2: return SetAttrBit(kAttrSecondColour, true);
    case 3: return SetAttrBit(kAttrSecondColour, false);
    case 4: return true; // Tabulate: consumed
    case 5: return Down();
    case 6: return SetAttrBit(kAttrUnderline, true);
    case 7: return EjectPage();
    case 8: return DoCR();
    case 9: return SetAttrBit(kAttrBold, true);
    case 10: return SetAttrBit(kAttrBold, false);
    case 11: return SetAttrBit(kAttrDoubleHeight, false);
    case 12: return SetAttrBit(kAttrUnderline, false);
    case 13: return SetAttrBit(kAttrDoubleWidth, true);
    case 14: return SetAttrBit(kAttrDoubleWidth, false);
    case 15: return SetAttrBit(kAttrDoubleHeight, true);
    case 16: m_bEscapePending = true; return true;
    case 17: return SetAttrBit(kAttrItalic, true);
    case 18: return SetAttrBit(kAttrItalic, false);
    case 19: return SetAttrBit(kAttrSemiCompressed, true);
    case 20: return SetAttrBit(kAttrSemiCompressed, false);
    default: return false;
    }
}

bool CWinPrt::SetAttrBit(uint16_t bit, bool on)
{
    const uint16_t style = m_mapper.GetStyle();
    return ChangeAttr(on ? uint16_t(style | bit) : uint16_t(style & ~bit));
}

void CWinPrt::PrintPending()
{
    if (IsAborted()) {
        m_pending.clear();
        return;
    }
    // Printing can feed text back (a table's fields), which comes through here again.
    std::vector<uint8_t> text;
    text.swap(m_pending);
    if (!text.empty()) {
        PrintChars(text);
        // Barcodes and a replayed page action ask for the text once more.
        if (m_mapper.HasPendingOutput())
            PrintChars(text);
    }
}

void CWinPrt::PrintChars(std::span<const uint8_t> text)
{
    if (text.empty())
        return;
    if (!m_bPageOpen && !StartPage())
        return;
    m_mapper.OutText(text, DC());
    m_nCurrCol += int(text.size());
    if (!(text.size() == 1 && text[0] == 0))
        m_nOutput += text.size();
}

bool CWinPrt::ChangeAttr(uint16_t attr)
{
    const uint16_t old = m_mapper.GetStyle();
    if (old != attr) {
        if ((old ^ attr) & kAttrSecondColour) {
            if (attr & kAttrSecondColour) {
                m_colour |= 0x08;
                m_mapper.SetTextColor(terminal::IrgbToColor(m_colour & 0x0F));
                m_mapper.SetBkColor(terminal::IrgbToColor(m_colour >> 4));
            } else {
                m_mapper.SetTextColor(terminal::IrgbToColor(0));
                m_mapper.SetBkColor(terminal::IrgbToColor(15));
            }
        }
        m_mapper.SetFormatterStyle(attr);
        constexpr uint16_t kFontBits = kAttrItalic | kAttrBold | kAttrUnderline | kAttrCompressed |
                                       kAttrDoubleWidth | kAttrDoubleHeight | kAttrStrikeOut | kAttrSemiCompressed;
        if (((old ^ attr) & kFontBits) && IsPrinting())
            m_mapper.ChangeAttrFont(attr, DC(), 0);
        m_wCurrAttr = attr;
    }
    return true;
}

} // namespace print::winprt

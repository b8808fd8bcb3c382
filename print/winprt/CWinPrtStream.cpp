// The print stream's text and control codes drawn, and the attribute word with its colours.
#include "print/winprt/CWinPrt.h"

#include "terminal/TerminalColors.h"

namespace print::winprt {

namespace {

// Turns the print stream's events into drawn text and style changes. PrintData feeds the bytes in,
// and the stream calls back around each byte, for text and for control codes. Text goes to the
// mapper and moves the column and output counters. Style codes meet in ChangeAttr, which keeps the
// mapper's style, colours and font in step with m_wCurrAttr. A code that fails sets m_bAbort.
constexpr uint8_t kCarriageReturn = 0x0D;

} // namespace

bool CWinPrt::PrintData(std::span<const uint8_t> data, bool scan)
{
    m_stream.Feed(data, scan);
    return true;
}

bool CWinPrt::OnStreamByte()
{
    // The flag is cleared before StartPage runs, so bytes that reach the stream while the page
    // starts cannot start it again.
    if (!m_bPageOpen && m_bStartPageOnData) {
        m_bStartPageOnData = false;
        StartPage();
    }
    return !IsAborted();
}

void CWinPrt::OnStreamByteDone(uint8_t byte)
{
    // Only a carriage return leaves the flag standing, so it never outlives the next byte that is
    // not one.
    if (byte != kCarriageReturn)
        m_bSwallowLineFeed = false;
}

bool CWinPrt::OnStreamRecordOnly(uint8_t byte)
{
    // Bytes are kept only while recording and outside a command. A recorded byte is still printed
    // unless IsRecordOnly() holds, since false lets the stream go on with it.
    if (!IsRecording() || m_bInCommand)
        return false;
    RecordByte(byte);
    return IsRecordOnly();
}

void CWinPrt::OnStreamCode(ControlCode code)
{
    if (!RunCode(code))
        m_bAbort = true;
}

bool CWinPrt::RunCode(ControlCode code)
{
    using enum ControlCode;
    switch (code) {
    case CompressedOn: return SetAttrBit(kAttrCompressed, true);
    case CompressedOff: return SetAttrBit(kAttrCompressed, false);
    case SecondColourOn: return SetAttrBit(kAttrSecondColour, true);
    case SecondColourOff: return SetAttrBit(kAttrSecondColour, false);
    case Tabulate: return true; // consumed
    case Down: return this->Down();
    case UnderlineOn: return SetAttrBit(kAttrUnderline, true);
    case EjectPage: return this->EjectPage();
    case CarriageReturn: return DoCR();
    case BoldOn: return SetAttrBit(kAttrBold, true);
    case BoldOff: return SetAttrBit(kAttrBold, false);
    case DoubleHeightOff: return SetAttrBit(kAttrDoubleHeight, false);
    case UnderlineOff: return SetAttrBit(kAttrUnderline, false);
    case DoubleWidthOn: return SetAttrBit(kAttrDoubleWidth, true);
    case DoubleWidthOff: return SetAttrBit(kAttrDoubleWidth, false);
    case DoubleHeightOn: return SetAttrBit(kAttrDoubleHeight, true);
    case Escape: return true; // the stream takes the next byte as text
    case ItalicOn: return SetAttrBit(kAttrItalic, true);
    case ItalicOff: return SetAttrBit(kAttrItalic, false);
    case SemiCompressedOn: return SetAttrBit(kAttrSemiCompressed, true);
    case SemiCompressedOff: return SetAttrBit(kAttrSemiCompressed, false);
    }
    return false;
}

bool CWinPrt::SetAttrBit(uint16_t bit, bool on)
{
    // The other bits stay as they are: with bold set, UnderlineOn gives bold and underline, and
    // BoldOff then leaves underline alone.
    const uint16_t style = m_mapper.GetStyle();
    return ChangeAttr(on ? uint16_t(style | bit) : uint16_t(style & ~bit));
}

void CWinPrt::OnStreamText(std::span<const uint8_t> text)
{
    if (IsAborted() || text.empty())
        return;
    PrintChars(text);
}

void CWinPrt::PrintChars(std::span<const uint8_t> text)
{
    if (text.empty())
        return;
    if (!m_bPageOpen && !StartPage())
        return;
    m_mapper.OutText(text, DC());
    m_nCurrCol += int(text.size());
    // A lone zero byte moves the column but does not count as output.
    if (!(text.size() == 1 && text[0] == 0))
        m_nOutput += text.size();
}

bool CWinPrt::ChangeAttr(uint16_t attr)
{
    const uint16_t old = m_mapper.GetStyle();
    if (old != attr) {
        // The exclusive or leaves just the bits that change, so colours are set only when this one
        // flips. With m_colour 0x17, switching on makes it 0x1F: text in colour 15 on background
        // 1. Switching off gives colour 0 on 15.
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
        // A change of the second colour alone needs no new font, and without an open document none
        // is selected.
        if (((old ^ attr) & kFontBits) && IsPrinting())
            m_mapper.ChangeAttrFont(attr, DC(), 0);
        m_wCurrAttr = attr;
    }
    return true;
}

} // namespace print::winprt

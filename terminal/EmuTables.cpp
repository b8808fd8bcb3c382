// Indexing a loaded table: built-in sequences, colour map, parametric attributes, clean-ups,
// the first-byte map, removal of contained sequences, then the sorted records.
#include "terminal/EmuTables.h"

#include <algorithm>

#include "terminal/Format.h"

namespace terminal {

namespace {

void cutFirstOccurrence(std::string &in, std::string_view what)
{
    if (auto at = in.find(what); at != std::string::npos)
        in.erase(at, what.size());
}

// Cuts the stretch from an occurrence of mon to the end of a later occurrence of moff.
void cutMonitorStretch(std::string &s, std::string_view mon, std::string_view moff)
{
    if (s.size() < mon.size() + moff.size())
        return;
    auto from = s.find(mon);
    if (from == std::string::npos)
        return;
    auto to = s.find(moff, from + mon.size());
    if (to != std::string::npos)
        s.erase(from, to + moff.size() - from);
}

struct Classification {
    uint8_t command;
    Collector collector;
};

Classification classify(int s, uint16_t parametricAttrs)
{
    for (size_t entry = 0; entry < kAttributeSlots.size(); ++entry)
        if (kAttributeSlots[entry] == s && (parametricAttrs >> entry & 1))
            return {ORVEX_ATTR, Collector::AttributeBits};
    switch (s) {
    case slot::dca: return {DCA, Collector::CursorAddress};
    case slot::color: return {ALFA_COLOR, Collector::ColourIndex};
    case slot::son: return {SON, Collector::None};
    case slot::mon: return {MON, Collector::None};
    case slot::moff: return {MOFF, Collector::None};
    case slot::Slave_ON: return {PRT_ON, Collector::None};
    case slot::Slave_OFF: return {PRT_OFF, Collector::None};
    default: break;
    }
    if (s < kFirstBuiltinSlot)
        return {0, Collector::None};
    uint8_t command = kBuiltinSlots[size_t(s - kFirstBuiltinSlot)].command;
    switch (command) {
    case CURSOR_SHAPE: case QWS_DISCON: case QWS_TOP: case QWS_FOCUSSED: case QWS_WINDOW:
        return {command, Collector::OneDigit};
    case FTX_SEND: case FTX_REC: case EXE_APP: case ACCANDPRG: case SETTITLE: case ExtAccPrg:
        return {command, Collector::StringsAndNumbers};
    case MOUSE_CURSOR: case MOUSE_EVENTS: return {command, Collector::CheckByte};
    case c90_COLOR: return {command, Collector::ColourBits};
    case Ext_functions: return {command, Collector::EscapeData};
    case WM_CMD: return {command, Collector::CommandFrame};
    default: return {command, Collector::None};
    }
}

} // namespace

uint8_t functionCharacter(uint16_t code)
{
    uint8_t low = uint8_t(code);
    return low >= 0x80 ? kFunctionCharacters[low & 0x7F] : low;
}

EmuTables indexTables(const EmuTableFile &file, uint32_t genFlags)
{
    EmuTables t;
    auto &str = t.strings;
    for (int s = 0; s < file.slotCount(); ++s)
        str[size_t(s)] = file.strings[size_t(s)];
    for (int s = kFirstBuiltinSlot; s < kSlotCount; ++s)
        str[size_t(s)] = kBuiltinSlots[size_t(s - kFirstBuiltinSlot)].sequence;

    // The host's codes for colour numbers 0-7 may lead the colour string.
    for (uint8_t i = 0; i < 8; ++i)
        t.colourMap[i] = i;
    if (std::string &c = str[slot::color]; !c.empty() && uint8_t(c[0]) == 0xFF) {
        size_t n = std::min<size_t>(8, c.size() - 1);
        for (size_t i = 0; i < n; ++i)
            t.colourMap[i] = uint8_t(c[1 + i]);
        c.erase(0, 1 + n);
    }

    // A flag byte with bit 7 leads a parametric attribute (or, followed by 0xFF, a disabled one).
    for (size_t entry = 0; entry < kAttributeSlots.size(); ++entry) {
        std::string &a = str[size_t(kAttributeSlots[entry])];
        if (a.empty() || !(uint8_t(a[0]) & 0x80))
            continue;
        if (a.size() >= 2 && uint8_t(a[1]) == 0xFF) {
            t.disabledAttrs |= uint16_t(1u << entry);
            a.clear();
        } else {
            t.parametricAttrs |= uint16_t(1u << entry);
            a.erase(0, 1);
        }
    }

    // The cursor slots stay: a table's cursor-off and cursor-on sequences then reach the
    // window's koff and kon functions instead of showing as text.
    str[slot::setup].clear();
    if (str[slot::soff] == "\r")
        str[slot::soff].clear();
    if (!str[slot::mon].empty() && !str[slot::moff].empty()) {
        const std::string mon = str[slot::mon], moff = str[slot::moff];
        for (auto &s : str)
            cutMonitorStretch(s, mon, moff);
    }
    if (std::string &off = str[slot::Slave_OFF]; !off.empty() && uint8_t(off[0]) == 0xFF)
        off.erase(0, 1);

    // First-byte map; lower slots win, so they are applied last.
    for (int b = 0; b < 256; ++b)
        t.firstByteMap[size_t(b)] = uint8_t(b);
    for (int s = kSlotCount - 1; s >= 0; --s) {
        uint16_t code = slotCode(s);
        std::string &seq = str[size_t(s)];
        if (code == 0 || s == slot::moff || s == slot::Slave_OFF || seq.empty())
            continue;
        uint8_t first = uint8_t(seq[0]);
        if (seq.size() == 1) {
            if (first < 0x80) {
                t.firstByteMap[first] = functionCharacter(code);
                t.glyphEntries[first] = code >= 0x0120 && functionCharacter(code) < 0x20;
            }
            seq.clear();
        } else {
            t.firstByteMap[first] = 0;
            t.glyphEntries[first] = false;
        }
    }

    str[slot::Dbg_Options].clear();

    // Every sequence of two bytes or more loses the first occurrence of each other one, in slot
    // order. Cuts only shorten, so the sequences shorter than two bytes now never take part.
    std::vector<std::string *> longer;
    for (std::string &s : str)
        if (s.size() >= 2)
            longer.push_back(&s);
    for (const std::string *a : longer)
        for (std::string *b : longer)
            if (a != b && a->size() >= 2 && b->size() >= 2)
                cutFirstOccurrence(*b, *a);

    for (int s = 0; s < kSlotCount; ++s) {
        uint16_t code = slotCode(s);
        if (code == 0 || str[size_t(s)].empty())
            continue;
        SequenceRecord r;
        r.string = str[size_t(s)];
        r.code = code;
        r.slot = uint8_t(s);
        auto [command, collector] = classify(s, t.parametricAttrs);
        r.command = command;
        r.collector = collector;
        r.literalPrefix = uint8_t(std::find_if(r.string.begin(), r.string.end(),
                                               [](char c) { return uint8_t(c) >= 0x80; }) -
                                  r.string.begin());
        r.goAsync = command == FTX_SEND || command == FTX_REC;
        r.deferred = command == SEND_ID || command == SENDNAME;
        r.serialOnly = command == ZMODEM_BATCH || command == YMODEM_BATCH;
        r.disabled = r.serialOnly && !(genFlags & kGenFlagBatchTransfers);
        t.records.push_back(std::move(r));
    }
    // std::string orders bytes as unsigned, and a proper prefix first.
    std::stable_sort(t.records.begin(), t.records.end(),
                     [](const SequenceRecord &x, const SequenceRecord &y) { return x.string < y.string; });
    return t;
}

namespace {

std::string slotLine(int s, std::string_view seq)
{
    static constexpr const char *kControlNames[33] = {
        "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "HT", "LF",
        "VT", "FF", "CR", "SO", "SI", "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
        "SYN", "ETB", "CAN", "EM", "SUB", "ESC", "FS", "GS", "RS", "US", "SP"};
    std::string line = strFormat(" %-15s = ", std::string(slotName(s)).c_str());
    for (char ch : seq) {
        uint8_t b = uint8_t(ch);
        if (b <= 0x20)
            line += strFormat("%-5s", kControlNames[b]);
        else if (b < 0x80)
            line += strFormat("'%c'  ", b);
        else
            line += strFormat("0x%02x ", b);
    }
    line += "\n";
    for (char ch : seq)
        line += strFormat("0x%02x ", uint8_t(ch));
    return line + "\n";
}

} // namespace

void dumpTables(const EmuTables &tables, std::ostream &out, bool full,
                std::span<const std::string_view> headings)
{
    auto heading = [&] {
        for (size_t i = std::min<size_t>(headings.size(), 6); i-- > 0;)
            out << "       " << headings[i] << "\n";
    };
    if (!full) {
        for (int s = 0; s < kSlotCount; ++s)
            if (slotCode(s))
                out << slotLine(s, tables.strings[size_t(s)]);
        return;
    }
    heading();
    for (size_t i = 0; i < tables.records.size(); ++i) {
        const SequenceRecord &r = tables.records[i];
        out << strFormat("[%03zu]-[%s.%s.%s.%s.%s]-", i, r.collector != Collector::None ? "X" : " ",
                         r.goAsync ? "A" : " ", r.deferred ? "U" : " ", r.serialOnly ? "S" : " ",
                         r.disabled ? "D" : " ")
            << slotLine(r.slot, r.string);
    }
    if (headings.size() > 6)
        out << headings[6] << "\n";
    out << slotLine(slot::Slave_OFF, tables.strings[slot::Slave_OFF])
        << slotLine(slot::moff, tables.strings[slot::moff]);
    for (size_t i = 0; i < std::min<size_t>(headings.size(), 6); ++i)
        out << "       " << headings[i] << "\n";
}

} // namespace terminal

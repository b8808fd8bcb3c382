// Device settings and their stored forms; see DevMode.h.
#include "app/printing/DevMode.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace app::ui {

namespace {

// Carries printer settings from one DevMode to another and to and from the comma-separated text
// they are stored as. Two tables drive it: kMergeFields pairs a dmFields bit with a function that
// copies the matching field, and kStoredShorts fixes the order in which the parsers assign the
// signed numbers. Both parsers scan the text completely before they write to the mode, so text
// that fails leaves it as it was.
template <auto Member>
void copyField(DevMode &into, const DevMode &from)
{
    into.*Member = from.*Member;
}

struct MergeField {
    uint32_t bit;
    void (*copy)(DevMode &, const DevMode &);
};

// The fields a merge carries over, each with its DM_ bit.
constexpr MergeField kMergeFields[] = {
    {0x1, copyField<&DevMode::dmOrientation>},         {0x2, copyField<&DevMode::dmPaperSize>},
    {0x4, copyField<&DevMode::dmPaperLength>},         {0x8, copyField<&DevMode::dmPaperWidth>},
    {0x10, copyField<&DevMode::dmScale>},              {0x100, copyField<&DevMode::dmCopies>},
    {0x200, copyField<&DevMode::dmDefaultSource>},     {0x400, copyField<&DevMode::dmPrintQuality>},
    {0x800, copyField<&DevMode::dmColor>},             {0x1000, copyField<&DevMode::dmDuplex>},
    {0x2000, copyField<&DevMode::dmYResolution>},      {0x4000, copyField<&DevMode::dmTTOption>},
    {0x8000, copyField<&DevMode::dmCollate>},          {0x10000, copyField<&DevMode::dmFormName>},
    {0x20000, copyField<&DevMode::dmLogPixels>},       {0x40000, copyField<&DevMode::dmBitsPerPel>},
    {0x80000, copyField<&DevMode::dmPelsWidth>},       {0x100000, copyField<&DevMode::dmPelsHeight>},
    {0x200000, copyField<&DevMode::dmDisplayFlags>},   {0x400000, copyField<&DevMode::dmDisplayFrequency>},
    {0x800000, copyField<&DevMode::dmICMMethod>},      {0x1000000, copyField<&DevMode::dmICMIntent>},
    {0x2000000, copyField<&DevMode::dmMediaType>},     {0x4000000, copyField<&DevMode::dmDitherType>},
};
static_assert(std::size(kMergeFields) == 24);

// The twelve signed fields both stored forms end with.
constexpr int16_t DevMode::*kStoredShorts[] = {
    &DevMode::dmOrientation, &DevMode::dmPaperSize,     &DevMode::dmPaperLength,  &DevMode::dmPaperWidth,
    &DevMode::dmScale,       &DevMode::dmCopies,        &DevMode::dmDefaultSource, &DevMode::dmPrintQuality,
    &DevMode::dmColor,       &DevMode::dmDuplex,        &DevMode::dmYResolution,  &DevMode::dmTTOption,
};

// The comma-separated numbers of a stored value, none unless exactly count of them lead it.
std::optional<std::vector<long long>> scanNumbers(std::string_view text, size_t count)
{
    std::vector<long long> out;
    // Blanks are skipped before a number but not before a comma: "1, 2" scans as two numbers, "1
    // ,2" fails.
    while (out.size() < count) {
        if (!out.empty()) {
            if (text.empty() || text.front() != ',')
                return std::nullopt;
            text.remove_prefix(1);
        }
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        long long value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // An empty item, a leading plus sign or a number too large for long long ends the scan
        // without a result.
        if (ec != std::errc())
            return std::nullopt;
        text.remove_prefix(size_t(end - text.data()));
        out.push_back(value);
    }
    // Text after the last wanted number is ignored, so a longer value still scans.
    return out;
}

// The four header numbers both stored forms begin with.
void storeHead(DevMode &mode, const std::vector<long long> &numbers)
{
    // The casts keep the low 16 bits, so a stored 70000 becomes 4464.
    mode.dmSpecVersion = uint16_t(numbers[0]);
    mode.dmDriverVersion = uint16_t(numbers[1]);
    mode.dmSize = uint16_t(numbers[2]);
    mode.dmDriverExtra = uint16_t(numbers[3]);
}

// `first` is the index of dmOrientation in `numbers`, which must hold twelve entries from there
// on.
void storeTail(DevMode &mode, const std::vector<long long> &numbers, size_t first)
{
    for (size_t i = 0; i < std::size(kStoredShorts); ++i)
        mode.*kStoredShorts[i] = int16_t(numbers[first + i]);
}

} // namespace

void MergeDevModeFields(DevMode &into, const DevMode &from)
{
    // Bits are gathered aside and replace the old ones at the end. With into.dmFields 0x3 and
    // from.dmFields 0x100, only dmCopies is copied and the result is 0x100; into keeps its
    // orientation and paper size values, but they are no longer marked as set.
    uint32_t carried = 0;
    for (const MergeField &field : kMergeFields)
        if (from.dmFields & field.bit) {
            field.copy(into, from);
            carried |= field.bit;
        }
    into.dmFields = carried;
}

uint32_t MergeableFields()
{
    // With the present table this gives 0x7FFFF1F.
    uint32_t bits = 0;
    for (const MergeField &field : kMergeFields)
        bits |= field.bit;
    return bits;
}

std::string FormatNewPrtDM(const DevMode &m)
{
    char text[256];
    // The argument order must match storeHead, dmFields and kStoredShorts, because ParseNewPrtDM
    // reads by position. The longest result is 118 characters, so the buffer has room to spare.
    std::snprintf(text, sizeof text, "%u,%u,%u,%u,%u,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", m.dmSpecVersion,
                  m.dmDriverVersion, m.dmSize, m.dmDriverExtra, m.dmFields, m.dmOrientation, m.dmPaperSize,
                  m.dmPaperLength, m.dmPaperWidth, m.dmScale, m.dmCopies, m.dmDefaultSource, m.dmPrintQuality,
                  m.dmColor, m.dmDuplex, m.dmYResolution, m.dmTTOption);
    return text;
}

bool ParseNewPrtDM(std::string_view text, DevMode &mode)
{
    const auto n = scanNumbers(text, 17);
    if (!n)
        return false;
    storeHead(mode, *n);
    mode.dmFields = uint32_t((*n)[4]);
    // The tail starts after the four header numbers and dmFields: 5 + 12 = 17. Collate, form name
    // and the later fields are not in the text and keep their values in mode.
    storeTail(mode, *n, 5);
    return true;
}

bool ParseOldPrtDM(std::string_view text, DevMode &mode)
{
    const auto n = scanNumbers(text, 18);
    if (!n)
        return false;
    storeHead(mode, *n);
    // Entries 4 and 5, the two halves of dmFields, are passed over, so the tail starts at 6: 6 +
    // 12 = 18.
    storeTail(mode, *n, 6);
    mode.dmFields = 0xFFFFFFFF;
    return true;
}

} // namespace app::ui

// The option tables; see OptionTables.h.
#include "app/settings/OptionTables.h"

namespace app::ui {

namespace {

using W = OptionWord;

// Holds the fixed option rows and the few functions that read and apply them. A caller picks a
// table by number, filters it to the rows it can offer, and then tests or changes a row's state in
// a word it passes in. Nothing here stores an option: the functions work on copies of the word,
// and the caller has to write the result back to the word the row names. Rows of different tables
// share words, F and O among them, but no bit of a word belongs to two rows.
constexpr OptionRow kFeatures[] = {
    {1100, W::F, 0x1, true, false},        {1101, W::F, 0x2, true, true},
    {1102, W::F, 0x4, true, true},         {1103, W::F, 0x8, true, true},
    {1104, W::F, 0x100, true, true},       {1105, W::F, 0x200, true, true},
    {1106, W::F, 0x800, true, true},       {1107, W::F, 0x400000, true, true},
    {1108, W::F, 0x2000, true, true},      {1109, W::F, 0x4000, true, true},
    {1110, W::F, 0x8000, true, true},      {1111, W::F, 0x10000, true, true},
    {1112, W::F, 0x100000, true, true},    {1113, W::F, 0x2000000, true, true},
    {1114, W::F, 0x4000000, true, true},   {1115, W::F, 0x10000000, true, true},
    {1116, W::F, 0x20000000, true, true},  {1117, W::F, 0x40000000, true, true},
    {1118, W::Z, 0x1, true, true},         {1119, W::F, 0x80000000, true, true},
    {1120, W::H, 0x1, true, true},         {1121, W::M, 0x40000000, false, false},
};

// The order of the rows is the order in which they are offered, and the masks do not follow it:
// label 1211 switches 0x80 but comes after 1210 with 0x800. Label 1203 has no row, so a label
// cannot be computed from a position.
constexpr OptionRow kTraces[] = {
    {1200, W::O, 0x1, true, true},        {1201, W::O, 0x2, true, true},       {1202, W::O, 0x4, true, true},
    {1204, W::O, 0x10, true, true},       {1205, W::O, 0x20, true, true},      {1206, W::O, 0x40, true, true},
    {1207, W::O, 0x100, true, true},      {1208, W::O, 0x400, true, true},     {1209, W::G, 0x1, true, true},
    {1210, W::O, 0x800, true, true},      {1211, W::O, 0x80, true, true},      {1212, W::D, 0x1, true, true},
    {1213, W::D, 0x2, true, true},        {1214, W::D, 0x4, true, true},       {1215, W::D, 0x20, true, true},
    {1216, W::D, 0x40, true, true},       {1217, W::D, 0x8, true, true},       {1218, W::D, 0x10, true, true},
    {1219, W::O, 0x4000, true, true},     {1220, W::O, 0x2000, true, true},    {1221, W::O, 0x8000, true, true},
    {1222, W::O, 0x40000, true, true},    {1223, W::O, 0x200000, true, true},  {1224, W::O, 0x400000, true, true},
    {1225, W::O, 0x800000, true, true},   {1226, W::O, 0x1000000, true, true}, {1227, W::O, 0x2000000, true, true},
    {1228, W::O, 0x4000000, true, true},  {1229, W::O, 0x8000000, true, true}, {1230, W::O, 0x10000000, true, true},
    {1231, W::O, 0x20000000, true, false},
};

// The two web-update rows are offered: the configuration they switch is kept in the settings.
constexpr OptionRow kCompatibility[] = {
    {1250, W::F, 0x10, true, true},       {1251, W::F, 0x20, true, true},       {1252, W::F, 0x400, true, true},
    {1253, W::F, 0x20000, true, true},    {1254, W::F, 0x40000, true, true},    {1255, W::F, 0x200000, true, true},
    {1256, W::F, 0x40, true, true},       {1257, W::F, 0x80, true, true},       {1258, W::F, 0x80000, true, true},
    {1259, W::O, 0x1000, true, true},     {1260, W::W, 0x1, true, true},        {1261, W::W, 0x2, true, true},
    {1262, W::F, 0x800000, true, true},   {1263, W::F, 0x1000000, true, true},  {1264, W::O, 0x10000, true, true},
    {1265, W::O, 0x20000, true, true},    {1266, W::O, 0x80000, true, true},    {1267, W::O, 0x100000, true, true},
    {1268, W::F, 0x8000000, true, true},  {1269, W::X, 0x1, true, true},        {1270, W::X, 0x2, true, false},
    {1271, W::X, 0x4, true, false},       {1272, W::X, 0x8, true, false},       {1273, W::X, 0x10, true, true},
    {1274, W::X, 0x40, true, true},       {1275, W::P, 0x1, true, false},       {1276, W::X, 0x80, true, true},
    {1277, W::X, 0x100, true, true},      {1278, W::X, 0x200, true, true},      {1279, W::X, 0x400, true, true},
    {1280, W::X, 0x800, true, true},      {1281, W::X, 0x1000, true, true},     {1282, W::X, 0x2000, true, true},
    {1283, W::X, 0x8000, true, true},     {1284, W::X, 0x10000, true, true},    {1285, W::X, 0x20000, true, true},
    {1286, W::X, 0x40000, true, true},    {1287, W::X, 0x80000, true, true},    {1288, W::X, 0x100000, true, true},
};

// 22 features, 31 traces and 39 compatibility rows make 92; adding or dropping a row stops the
// build until this number is changed too.
static_assert(std::size(kFeatures) + std::size(kTraces) + std::size(kCompatibility) == 92);

} // namespace

// The spans point at constant tables with static lifetime, so they may be kept. Any number other
// than 1 to 3 gives an empty span, which OfferedRows turns into an empty list.
std::span<const OptionRow> OptionTable(int table)
{
    switch (table) {
    case 1:
        return kFeatures;
    case 2:
        return kTraces;
    case 3:
        return kCompatibility;
    default:
        return {};
    }
}

// The result points into the rows passed in, so they must outlive it. The lookup is asked only
// about shown rows, and a label that is found but empty still counts as found.
std::vector<const OptionRow *> OfferedRows(std::span<const OptionRow> rows, const LabelLookup &label)
{
    std::vector<const OptionRow *> offered;
    for (const OptionRow &row : rows)
        if (row.shown && label(row.label))
            offered.push_back(&row);
    return offered;
}

bool OptionRowIsOn(const OptionRow &row, uint32_t word) { return row.useMask ? (word & row.mask) != 0 : word != 0; }

// A row with a mask leaves the other bits alone: with mask 0x100, switching 0x103 off gives 0x3,
// and switching it on again gives 0x103. A row without one replaces the whole word by all ones or
// zero and ignores its mask, as label 1121 does.
uint32_t WithOptionRow(const OptionRow &row, uint32_t word, bool on)
{
    if (!row.useMask)
        return on ? 0xFFFFFFFFu : 0;
    return on ? word | row.mask : word & ~row.mask;
}

} // namespace app::ui

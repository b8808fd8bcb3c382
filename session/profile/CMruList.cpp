// The recent connections: the list in the settings store, the usage data in the machine-wide
// registry values, and the rows of the dialog.
#include "session/profile/CMruList.h"

#include "session/profile/ProfileShell.h"

#include "support/RegStore.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace session::profile {

namespace {

constexpr std::string_view kAppKey = "OrvexWS";

// The host record's parser takes any non-empty text; a key text always starts so.
bool parseKeyText(CHostEntry &record, std::string_view text)
{
    return text.starts_with("C:\\") && record.SetHostFromName(text);
}

std::string entryName(size_t index) { return "LastHost" + std::to_string(index + 1); }

std::string usageKey()
{
    std::string key;
    FormSection(key, "LastConnData", kAppKey);
    return key;
}

std::string headersKey()
{
    std::string key;
    FormSection(key, "Frame Info", kAppKey);
    return key;
}

std::string readValue(const std::string &key, const std::string &name, uint32_t limit)
{
    std::vector<char> buffer(limit + 1, 0);
    uint32_t length = limit;
    if (!GetRegistryEntry(key, name, buffer.data(), length, HKEY_USERS))
        return {};
    return std::string(buffer.data());
}

std::string timeText(int64_t when, bool spanish)
{
    const time_t t = time_t(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buffer[64] = {};
    if (spanish) {
        std::strftime(buffer, sizeof buffer, "%d/%m/%Y %H:%M:%S", &tm);
    } else {
        // The locale's own form of date and time, whatever it makes of the year.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-y2k"
        std::strftime(buffer, sizeof buffer, "%c", &tm);
#pragma GCC diagnostic pop
    }
    return buffer;
}

} // namespace

CMruList::CMruList()
{
    const ProfileStore &store = shell().settingsStore();
    store.inOneTransaction([&] {
        for (size_t i = 0; i < kMaxEntries; ++i)
            m_entries.push_back(store.text(kSection, entryName(i)).value_or(""));
    });
    // The list is kept packed, most recent first, as the recent-file list keeps it.
    std::erase(m_entries, std::string());
}

CMruList::~CMruList() { WriteList(); }

void CMruList::WriteList() const
{
    ProfileStore &store = shell().settingsStore();
    store.inOneTransaction([&] {
        for (size_t i = 0; i < kMaxEntries; ++i) {
            if (i < m_entries.size())
                store.write(kSection, entryName(i), m_entries[i]);
            else
                store.write(kSection, entryName(i), std::nullopt);
        }
    });
}

void CMruList::AddEntry(CHostEntry &record)
{
    std::string key;
    record.FormatHostName(key, false);
    std::erase_if(m_entries, [&](const std::string &e) { return equalsNoCase(e, key); });
    m_entries.insert(m_entries.begin(), key);
    if (m_entries.size() > kMaxEntries)
        m_entries.resize(kMaxEntries); // the dropped entry's usage data stays behind

    CHostEntry old;
    old.SetHostFromData(readValue(usageKey(), key, kMaxUsageData));
    record.m_dwCount = old.m_dwCount + 1;
    std::string data;
    record.FormatHostData(data, false);
    SetRegistryEntry(usageKey(), key.c_str(), data.c_str(), 0, REG_SZ, HKEY_USERS);
}

void CMruList::ClearRecord(CHostEntry &record) const
{
    const AppValues &app = shell().app;
    record.DlftSetup();
    record.m_wPort = app.defaultPortIsClassic ? app.classicPort : app.ndwmPort;
}

bool CMruList::GetEntry(size_t index, CHostEntry &record) const
{
    ClearRecord(record);
    if (index >= m_entries.size())
        return false;
    const bool parsed = parseKeyText(record, m_entries[index]);
    record.SetHostFromData(readValue(usageKey(), m_entries[index], kMaxUsageData));
    return parsed;
}

size_t CMruList::CountValid() const
{
    for (size_t i = m_entries.size(); i > 0; --i) {
        CHostEntry probe;
        if (parseKeyText(probe, m_entries[i - 1]))
            return i;
    }
    return 0;
}

void CMruList::FindLatestEntries(std::unique_ptr<CHostEntry> *byVersion, std::unique_ptr<CHostEntry> *byAccess,
                                 std::unique_ptr<CHostEntry> *byCount) const
{
    const std::pair<std::unique_ptr<CHostEntry> *, uint16_t> slots[] = {{byVersion, 2}, {byAccess, 0}, {byCount, 1}};
    for (auto [slot, mode] : slots) {
        if (!slot)
            continue;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            CHostEntry e;
            if (!GetEntry(i, e))
                continue;
            if (!*slot || e.CompareHostData(slot->get(), mode) > 0)
                *slot = std::make_unique<CHostEntry>(e);
        }
    }
}

std::vector<CMruList::Row> CMruList::BuildRows() const
{
    const bool spanish = shell().keyboardCode().find("SP") != std::string::npos;
    std::vector<Row> rows;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        CHostEntry e;
        if (!GetEntry(i, e))
            continue;
        Row row;
        row.index = i;
        row.lastAccess = e.m_tLastAccess;
        row.count = e.m_dwCount;
        row.version = e.m_wVer;
        row.texts[0] = std::to_string(i + 1);
        // A serial line's record names no host: the line names it.
        row.texts[1] = e.m_strName.empty() && e.m_wComPort && !e.m_bModem ? "COM" + std::to_string(e.m_wComPort)
                                                                             : e.m_strName;
        row.texts[2] = e.m_strAddress;
        row.texts[3] = e.m_bModem ? e.m_strDevice
                       : e.m_wComPort ? "COM" + std::to_string(e.m_wComPort)
                                      : std::to_string(e.m_wPort);
        row.texts[4] = e.m_strAcc;
        row.texts[5] = e.m_bModem ? e.m_strPhBook : e.m_strURL;
        row.texts[6] = timeText(e.m_tLastAccess, spanish);
        row.texts[7] = std::to_string(e.m_dwCount);
        row.texts[8] = std::to_string(e.m_wVer);
        rows.push_back(std::move(row));
    }
    return rows;
}

void CMruList::SortRows(std::vector<Row> &rows, size_t column)
{
    auto before = [column](const Row &a, const Row &b) {
        switch (column) {
        case 0: return a.index < b.index;
        case 6: return a.lastAccess > b.lastAccess; // newest first
        case 7: return a.count > b.count;           // most used first
        case 8: return a.version > b.version;       // highest version first
        default: return column < kColumns && a.texts[column] < b.texts[column];
        }
    };
    std::stable_sort(rows.begin(), rows.end(), before);
}

void CMruList::Choose(std::optional<unsigned> position)
{
    m_chosen.DlftSetup();
    if (!position)
        return;
    const size_t index = *position == 0 ? 0 : *position - 1;
    if (!GetEntry(index, m_chosen))
        m_chosen.DlftSetup();
}

CMruList::Widths CMruList::ApplyHeaderWidths(std::string_view text, Widths widths)
{
    std::string s(text);
    const char *p = s.c_str();
    unsigned count = 0;
    int used = 0;
    if (std::sscanf(p, "%u%n", &count, &used) != 1)
        return widths;
    p += used;
    for (size_t i = 0; i < kColumns; ++i) {
        unsigned w = 0;
        if (std::sscanf(p, " , %u%n", &w, &used) != 1)
            break;
        widths[i] = int(w);
        p += used;
    }
    return widths;
}

std::string CMruList::FormatHeaderWidths(const Widths &widths)
{
    std::string text = std::to_string(kColumns);
    for (int w : widths)
        text += ", " + std::to_string(unsigned(w));
    return text;
}

CMruList::Widths CMruList::LoadHeaderWidths(Widths defaults)
{
    const std::string text = readValue(headersKey(), "MRU_Headers", 256);
    return text.empty() ? defaults : ApplyHeaderWidths(text, defaults);
}

void CMruList::StoreHeaderWidths(const Widths &widths)
{
    const std::string text = FormatHeaderWidths(widths);
    SetRegistryEntry(headersKey(), "MRU_Headers", text.c_str(), 0, REG_SZ, HKEY_USERS);
}

} // namespace session::profile

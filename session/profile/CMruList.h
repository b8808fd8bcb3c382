// The last 40 host connections with their usage data (last access, number of connections,
// server version, host serial number), and what the recent-connections dialog shows of them:
// its rows, their sort orders and its stored column widths. The dialog window itself builds on
// this.
#pragma once

#include "support/CHostEntry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace session::profile {

class CMruList {
public:
    static constexpr size_t kMaxEntries = 40;
    static constexpr size_t kColumns = 9;
    static constexpr std::string_view kSection = "LastConnections";
    // At most this much of an entry's usage data is read.
    static constexpr uint32_t kMaxUsageData = 256;

    using Widths = std::array<int, kColumns>;

    // One row of the dialog's list: the entry's index in the list and the column texts, with
    // the values columns 6 to 8 sort by.
    struct Row {
        size_t index = 0;
        std::array<std::string, kColumns> texts;
        int64_t lastAccess = 0;
        uint32_t count = 0;
        uint16_t version = 0;
    };

    // Reads the list from the settings store; the destructor writes it back.
    CMruList();
    ~CMruList();
    CMruList(const CMruList &) = delete;
    CMruList &operator=(const CMruList &) = delete;

    // Puts the host first (once) and counts one more connection in its usage data.
    void AddEntry(CHostEntry &record);
    // The entry at index with its usage data; false when its key text does not parse.
    bool GetEntry(size_t index, CHostEntry &record) const;
    // Position (from 1) of the last entry that parses; 0 when none does.
    size_t CountValid() const;
    // The greatest entries by version, by last access and by count, for each slot given.
    void FindLatestEntries(std::unique_ptr<CHostEntry> *byVersion, std::unique_ptr<CHostEntry> *byAccess,
                           std::unique_ptr<CHostEntry> *byCount) const;
    const std::vector<std::string> &entries() const { return m_entries; }
    void WriteList() const;

    // The dialog's data.
    std::vector<Row> BuildRows() const;
    // A strict order: equal values keep their list order.
    static void SortRows(std::vector<Row> &rows, size_t column);
    // Takes the entry of a chosen row position (column 0's number); none leaves the chosen
    // host empty.
    void Choose(std::optional<unsigned> position);
    const CHostEntry &chosen() const { return m_chosen; }

    // "MRU_Headers": "%u" with the column count and ", %u" for each width.
    static Widths ApplyHeaderWidths(std::string_view text, Widths widths);
    static std::string FormatHeaderWidths(const Widths &widths);
    static Widths LoadHeaderWidths(Widths defaults);
    static void StoreHeaderWidths(const Widths &widths);

private:
    void ClearRecord(CHostEntry &record) const;

    std::vector<std::string> m_entries; // most recent first, at most kMaxEntries
    CHostEntry m_chosen;
};

} // namespace session::profile

// Page actions: what a host program printed once, recorded under a page condition, and
// played again at the start of every page the condition fits (headers, footers, frames).
#pragma once

#include "print/winprt/EscDataHeader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace print::winprt {

// RecPage's block: first and last page (0: none) and the flags below.
struct PageCondition {
    uint16_t firstPage = 0, lastPage = 0, flags = 0;

    static constexpr uint16_t kModeMask = 0x03, kRecording = 1, kEvenPages = 0x80, kOddPages = 0x100,
                              kRecordOnly = 0x8000;
};

class CPageAction {
public:
    // A text action: bytes of the stream, control codes included.
    CPageAction(std::optional<PageCondition> condition, uint8_t first)
        : m_condition(condition), m_text(1, char(first))
    {
    }
    // A command action: a block and its argument block.
    CPageAction(std::optional<PageCondition> condition, const EscDataHeader &header, std::vector<uint8_t> data)
        : m_condition(condition), m_header(header), m_data(std::move(data))
    {
    }

    bool IsText() const { return !m_header; }
    bool IsValid() const { return m_condition && (m_header ? !m_data.empty() : !m_text.empty()); }
    bool PlaysOn(int page) const;
    bool ExpiresOn(int page) const;

    std::string &text() { return m_text; }
    const std::optional<EscDataHeader> &header() const { return m_header; }
    const std::vector<uint8_t> &data() const { return m_data; }

private:
    std::optional<PageCondition> m_condition;
    std::optional<EscDataHeader> m_header;
    std::vector<uint8_t> m_data;
    std::string m_text;
};

} // namespace print::winprt

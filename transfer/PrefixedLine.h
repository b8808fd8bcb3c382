// A line whose first bytes were read already by someone else (the terminal's reader found a
// transfer's start among them): those come first, then the line's own.
#pragma once

#include "transfer/SerialLine.h"

#include <vector>

namespace transfer {

class PrefixedLine final : public SerialLine {
public:
    PrefixedLine(SerialLine &line, std::vector<uint8_t> first) : m_line(line), m_first(std::move(first)) {}

    int read(uint8_t *buf, size_t max, int timeoutMs) override;
    bool write(std::span<const uint8_t> data, int timeoutMs, const std::function<bool()> &keepGoing) override
    {
        return m_line.write(data, timeoutMs, keepGoing);
    }
    void purge() override;
    uint32_t speed() const override { return m_line.speed(); }

private:
    SerialLine &m_line;
    std::vector<uint8_t> m_first;
};

} // namespace transfer

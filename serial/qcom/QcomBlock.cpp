/*
 * Frames data for the line and computes the check byte that closes the frame.
 */
#include "serial/qcom/QcomBlock.h"

#include <stdexcept>

namespace serial::qcom {

uint8_t BlockCheck(std::span<const uint8_t> data)
{
    // Data 01 41 has length 2: 02 ^ 02 ^ 00 ^ 01 ^ 41 = 40 (hex).
    uint8_t check = STX ^ uint8_t(data.size()) ^ uint8_t(data.size() >> 8);
    for (uint8_t b : data)
        check ^= b;
    return check;
}

std::vector<uint8_t> EncodeBlock(std::span<const uint8_t> data)
{
    // A longer size would lose its upper bits in the two length bytes.
    if (data.size() > 0xFFFF)
        throw std::length_error("QCOM block of " + std::to_string(data.size()) + " bytes (at most 65535)");
    std::vector<uint8_t> block;
    block.reserve(data.size() + 4);
    block.push_back(STX);
    block.push_back(uint8_t(data.size()));
    block.push_back(uint8_t(data.size() >> 8));
    block.insert(block.end(), data.begin(), data.end());
    block.push_back(BlockCheck(data));
    return block;
}

} // namespace serial::qcom

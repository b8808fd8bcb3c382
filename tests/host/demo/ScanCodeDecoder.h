// The demo host's keyboard: the work station sends what a PC keyboard would (scan code set 1),
// and the host turns those codes back into characters as a PC with a US layout does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace demohost {

class ScanCodeDecoder {
public:
    // The characters the received scan codes type. A sequence cut between two reads
    // (a lone E0 or E1 prefix, an Alt-keypad number) continues with the next call.
    std::string Decode(std::string_view codes);

private:
    void key(uint8_t code, bool released);
    void typeKeypad(char digit, uint8_t code);

    std::string m_out;
    bool m_extended = false;        // the previous byte was E0
    unsigned m_skip = 0;            // bytes still to drop of an E1 (Pause) sequence
    bool m_leftShift = false, m_rightShift = false, m_ctrl = false, m_alt = false;
    bool m_capsLock = false, m_numLock = true;
    int m_altNumber = -1;           // the decimal code typed on the keypad under Alt, -1 for none
};

} // namespace demohost

// Single DWM commands built in memory and run by the executor without a host: the form
// designer's test run drives its forms with them. Each fills a cleared local packet with one
// command's header and parameters and answers the handler's result, or the value the handler
// wrote back into the packet.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace remotegui {

class CDwm;

class LocalCommands {
public:
    explicit LocalCommands(CDwm &dwm) : m_dwm(dwm) {}

    // cwCreate with window -1: the number the executor chose.
    int32_t LocalCreate(int16_t col, int16_t row, int16_t width, int16_t height, int16_t type, int16_t father);
    int32_t LocalRefresh(int32_t window);
    // cwProperty with action 0: the value written back.
    int32_t LocalGetProperty(int32_t window, int32_t property);
    int32_t LocalSetProperty(int32_t window, int32_t property, int32_t value);
    int32_t LocalSetFrame(int32_t window, int16_t a, int16_t b, int16_t c);
    int32_t LocalClose(int32_t window);
    int32_t LocalSetSpinButton(int32_t window, const std::array<int32_t, 5> &values);
    int32_t LocalFocus(int32_t window);
    // cwEnable: low byte the state values, high byte the bits they change.
    int32_t LocalEnable(int32_t window, uint16_t bits);
    int32_t LocalSetTextBox(int32_t window, uint16_t options, int32_t value);
    // A caption-like property set directly from the PC's text; 0 when the window is missing.
    int32_t LocalSetCaption(int32_t window, uint16_t property, const std::string &text);
    // cwWriteText with the text given directly.
    int32_t LocalWriteText(int32_t window, const std::string &text);
    // cwLoadPicture of a host file given directly.
    int32_t LocalLoadPicture(int32_t window, const std::string &file, int32_t value, int16_t kind);

private:
    CDwm &m_dwm;
};

} // namespace remotegui

// The demo host program's form over the remote GUI ("form"): an order form with a name box, a
// check box, an OK button and a progress bar, built by DWM commands on the session's DWM
// connection. Each event notice (0xEF on the terminal session) is answered by fetching the
// events; OK reads the name back and closes the form. Everything the host learns is returned
// as report lines:
//   "form open", "event <name> window <n> value <n>", "form name \"<text>\"", "form closed",
//   or "form error: <what>".
// Written from the protocol's tables (the DWM test host's encoder), no code of the work station.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DwmWire.h"

namespace demohost {

class DemoForm {
public:
    explicit DemoForm(int dwmConnection) : m_fd(dwmConnection) {}
    std::vector<std::string> Open();
    // The events after a notice; none when nothing waited.
    std::vector<std::string> FetchEvents();
    bool open() const { return m_form > 0; }

    // Window numbers the form asks for.
    static constexpr int kForm = 1;

private:
    std::optional<dwmhost::Packet> NextAnswer();
    bool Send(const std::vector<uint8_t> &command, const std::vector<std::string> &texts, int &rc,
              std::vector<uint8_t> *data = nullptr, std::vector<uint8_t> *body = nullptr);

    int m_fd;
    int m_form = 0, m_name = 0, m_check = 0, m_ok = 0, m_progress = 0;
    dwmhost::AnswerReader m_reader; // answers read ahead stay here
};

} // namespace demohost

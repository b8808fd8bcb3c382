// The demo host program's forms over the remote GUI: "form", an order form with a name box, a
// check box, an OK button and a progress bar; "pick", a side banner, a colour combo box, a
// fruit list and a count spin button with an OK button. Both are built by DWM commands on the session's DWM
// connection. Each event notice (0xEF on the terminal session) is answered by fetching the
// events; OK reads the user's entries back and closes the form. Everything the host learns is
// returned as report lines:
//   "form open", "event <name> window <n> value <n>", "form name \"<text>\"",
//   "form pick colour <index> fruit <index> count <value>", "form closed",
//   or "form error: <what>".
// "menu" is a form with a menu bar (File: Open, Save, each with a status text) whose choices
// come back as "event Context window <n> value <id> source <n>"; F1 on an item asks for its
// help (source 129), and a chosen item closes the form.
// Three kinds make no form of their own: "resources" loads the host's resource script, runs its
// form and finds its OK button ("resources form open", "resources button window <n>"); "sound"
// plays the host's chime ("sound playing" or "sound error: ..."); "video" asks for the video
// drivers and a video window ("video drivers \"<text>\"", "video window <rc>").
// Written from the protocol's tables (the DWM test host's encoder), no code of the work station.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DwmWire.h"

namespace demohost {

class DemoForm {
public:
    enum class Kind { Order, Pick, Menu, Resources, Sound, Video, WebHelp };
    DemoForm(int dwmConnection, Kind kind) : m_fd(dwmConnection), m_kind(kind) {}
    std::vector<std::string> Open();
    // The events after a notice; none when nothing waited.
    std::vector<std::string> FetchEvents();
    bool open() const { return m_form > 0; }

    // Window numbers the form asks for.
    static constexpr int kForm = 1;
    // The menu form's command ids.
    static constexpr int kMenuOpen = 101, kMenuSave = 102;

private:
    bool MakeOrder();
    bool MakePick();
    bool MakeMenu();
    std::vector<std::string> RunScript();
    std::vector<std::string> PlaySound();
    std::vector<std::string> AskVideo();
    std::vector<std::string> ShowWebHelp();
    bool Created(int left, int top, int width, int height, int type, const std::string &text, int &number);
    bool Listen(int window, uint16_t event);
    // What the user entered, read back when OK is clicked; none when an answer failed.
    std::optional<std::string> Entries();
    std::optional<dwmhost::Packet> NextAnswer();
    bool Send(const std::vector<uint8_t> &command, const std::vector<std::string> &texts, int &rc,
              std::vector<uint8_t> *data = nullptr, std::vector<uint8_t> *body = nullptr);

    int m_fd;
    Kind m_kind;
    int m_form = 0, m_name = 0, m_check = 0, m_ok = 0, m_progress = 0;
    int m_colour = 0, m_fruit = 0, m_count = 0;
    dwmhost::AnswerReader m_reader; // answers read ahead stay here
};

// The kind the demo host's command of that name serves; none for other commands.
std::optional<DemoForm::Kind> FormKindOf(std::string_view command);

} // namespace demohost

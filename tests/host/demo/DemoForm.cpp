/*
 * Drives a work station over a connected socket: builds forms on it, runs a script form, plays a
 * sound, asks for video or shows a help page, and reports the outcome as lines of text. FormKindOf
 * picks the kind from a command word, Open does the work for it, and FetchEvents then collects
 * what the user did. Everything goes through Send, which waits for the answer before the next
 * command goes out, so answers match commands by order alone. The window numbers learned while a
 * form is built are kept in members, and FetchEvents relies on them, so Open must come first.
 * m_form returns to 0 once a form was closed.
 */
#include "DemoForm.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>

#include "DemoFiles.h"


namespace demohost {

namespace {

using dwmhost::Bytes;
using dwmhost::Longs;
using dwmhost::Words;

// Command codes and classes of the protocol.
constexpr uint16_t cwSavePicture = 54, cwMMInit = 60, cwPlay = 97, cwHelp = 104, ctVidWnd = 160, ctVidDrivers = 161;
constexpr uint16_t cwClose = 3, cwCreate = 2, cwProcedure = 48, cwGetMsg = 80, cwSetList = 81, cwGetIndex = 84,
                   cwReadText = 90, cwWriteText = 91, cwFocus = 92, cwProperty = 106, cwSetCaption = 114, cwSpinButton = 130, cwNew = 131,
                   cwSetMenu = 171;
constexpr int kClassForm = 0x100, kClassButton = 0x210, kClassCheck = 0x220, kClassLabel = 0x410,
              kClassTextBox = 0x420, kClassListBox = 0x610, kClassComboBox = 0x620, kClassSpinButton = 0x630,
              kClassProgress = 0xA00;
constexpr int kSpinValue = 24, kBanner = 85, kBannerTitle = 90;
constexpr uint16_t kClick = 0x21, kContext = 0x22, kTerminate = 0x42, kChange = 0x44;
// Bytes 4-7 of a menu event: the item's help was asked for, not the item chosen.
constexpr uint32_t kSourceHelp = 0x80;
// A bound on each answer, generous for a loaded machine (a media file is fetched and opened first).
constexpr int kAnswerTimeoutMs = 30000;

// An unknown code still gets a name, so its event shows up in the output.
const char *EventName(uint16_t code)
{
    switch (code) {
    case kClick: return "Click";
    case kContext: return "Context";
    case kTerminate: return "Terminate";
    case kChange: return "Change";
    default: return "other";
    }
}

} // namespace

// The words must match exactly, in lower case; anything else gives nullopt.
std::optional<DemoForm::Kind> FormKindOf(std::string_view command)
{
    if (command == "form")
        return DemoForm::Kind::Order;
    if (command == "pick")
        return DemoForm::Kind::Pick;
    if (command == "menu")
        return DemoForm::Kind::Menu;
    if (command == "resources")
        return DemoForm::Kind::Resources;
    if (command == "sound")
        return DemoForm::Kind::Sound;
    if (command == "video")
        return DemoForm::Kind::Video;
    if (command == "webhelp")
        return DemoForm::Kind::WebHelp;
    return std::nullopt;
}

// The next whole packet from the work station, or nullopt on a timeout, an error or a closed
// connection. The time limit holds for each wait, not for the packet as a whole.
std::optional<dwmhost::Packet> DemoForm::NextAnswer()
{
    for (;;) {
        // The reader is asked before the socket: one recv may have brought several packets, and
        // waiting for new bytes would then stall on a packet already here.
        if (auto p = m_reader.Next())
            return p;
        pollfd pf{m_fd, POLLIN, 0};
        if (::poll(&pf, 1, kAnswerTimeoutMs) != 1)
            return std::nullopt;
        uint8_t buf[4096];
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        if (n <= 0)
            return std::nullopt;
        m_reader.Feed(buf, size_t(n));
    }
}

// Sends one command and waits for its answer. True means only that an answer came; whether the
// command worked is in rc, which callers judge themselves. data is written only when a second
// packet follows the answer.
bool DemoForm::Send(const Bytes &command, const std::vector<std::string> &texts, int &rc, Bytes *data, Bytes *body)
{
    Bytes all = command;
    if (!texts.empty()) {
        // Bit 0 of this header byte announces the text packet that follows in the same send.
        all[2] |= 0x01;
        const Bytes second = dwmhost::StringsPacket(texts);
        all.insert(all.end(), second.begin(), second.end());
    }
    // A partial send counts as a failure. MSG_NOSIGNAL turns a lost connection into an error
    // return in place of a SIGPIPE that would end the process.
    if (::send(m_fd, all.data(), all.size(), MSG_NOSIGNAL) != ssize_t(all.size()))
        return false;
    const std::optional<dwmhost::Packet> answer = NextAnswer();
    if (!answer)
        return false;
    rc = answer->header.rc;
    if (body)
        *body = answer->body;
    // A second packet has to be read even when the caller does not want it, or it would be taken
    // for the answer to the next command. For cwGetMsg the bit is not read as announcing one.
    if ((answer->header.mode & 1) && answer->header.cmd != cwGetMsg) {
        const std::optional<dwmhost::Packet> second = NextAnswer();
        if (!second)
            return false;
        if (data)
            *data = second->body;
    }
    return true;
}

// Makes a control on the current form, so m_form must be set. The answer to cwNew is the new
// window's number, hence success is a value above 0; a text goes in a second command, where
// success is 0.
bool DemoForm::Created(int left, int top, int width, int height, int type, const std::string &text, int &number)
{
    int rc = 0;
    if (!Send(dwmhost::Command(cwNew, Longs({left, top, width, height, type, m_form})), {}, rc) || rc <= 0)
        return false;
    number = rc;
    return text.empty() || (Send(dwmhost::Command(cwWriteText, Words({number})), {text}, rc) && rc == 0);
}

bool DemoForm::Listen(int window, uint16_t event)
{
    int rc = 0;
    // The window and the event are given twice, first as 16-bit words and then in the wider fields
    // behind them. These come to 20 bytes; the rest of the record is zero.
    Bytes p = Words({0x77, window, event, 0xFFFF, 1});
    dwmhost::PutU32(p, uint32_t(window));
    dwmhost::PutU16(p, 1);
    dwmhost::PutU32(p, event);
    // 79 is the length of the whole packet, and 16 of that is the header, which Command supplies.
    p.resize(79 - 16, 0);
    return Send(dwmhost::Command(cwProcedure, p), {}, rc) && rc == 0;
}

// The chain stops at the first step that fails. Controls come before the Listen calls, which need
// their numbers; for the title and the focus an answer is enough, whatever its rc.
bool DemoForm::MakeOrder()
{
    int rc = 0, label = 0;
    return Send(dwmhost::Command(cwWriteText, Words({m_form})), {"Order"}, rc) &&
           Created(2, 1, 8, 1, kClassLabel, "&Name:", label) && Created(10, 1, 24, 1, kClassTextBox, "", m_name) &&
           Created(10, 3, 20, 1, kClassCheck, "&Express", m_check) && Created(30, 6, 10, 2, kClassButton, "&OK", m_ok) &&
           Created(2, 6, 24, 1, kClassProgress, "", m_progress) && Listen(m_ok, kClick) && Listen(m_check, kChange) &&
           Listen(m_form, kTerminate) && Send(dwmhost::Command(cwFocus, Words({m_name})), {}, rc);
}

bool DemoForm::MakePick()
{
    int rc = 0;
    // cwSetList's second packet: the entry selected after the fill, the count, the texts.
    auto setList = [&](int window, const std::vector<std::string> &texts) {
        // Three words and then each text with a closing zero: Red, Green and Blue make 6 + 4 + 6 +
        // 5 = 21 bytes. Send could not place the words before the texts, so this command is put
        // together and sent here.
        Bytes data = Words({0xFFFF, int(texts.size()), 0});
        for (const std::string &t : texts) {
            data.insert(data.end(), t.begin(), t.end());
            data.push_back(0);
        }
        Bytes all = dwmhost::Command(cwSetList, Words({window}), 0x01);
        const Bytes second = dwmhost::Command(0, data);
        all.insert(all.end(), second.begin(), second.end());
        if (::send(m_fd, all.data(), all.size(), MSG_NOSIGNAL) != ssize_t(all.size()))
            return false;
        // One packet is the whole answer here; a second one would put the next command out of
        // step.
        const std::optional<dwmhost::Packet> answer = NextAnswer();
        return answer && answer->header.rc == 0;
    };
    // The spin record: value, minimum, maximum, step, flags.
    auto spinRecord = [&](int window, std::initializer_list<uint32_t> values) {
        // For the count field this holds value 1, range 1 to 9, step 1 and no flags: 22 bytes with
        // the window word.
        Bytes p = Words({window});
        for (uint32_t v : values)
            dwmhost::PutU32(p, v);
        return Send(dwmhost::Command(cwSpinButton, p), {}, rc) && rc == 0;
    };
    // A side banner on the left (gradient fill) with its title.
    auto banner = [&] {
        return Send(dwmhost::Command(cwProperty, Longs({m_form, kBanner, 0x21, 1})), {}, rc) && rc == 0 &&
               Send(dwmhost::Command(cwSetCaption, Words({m_form, 0, kBannerTitle, 0, 1})), {"Pick"}, rc) && rc == 0;
    };
    // Shared by all three labels, as nothing refers to a label again once it is made.
    int label = 0;
    // The lists and the spin value are filled before the Listen calls, so the form has not yet
    // asked for change events while its own values go in.
    return Send(dwmhost::Command(cwWriteText, Words({m_form})), {"Pick"}, rc) &&
           Created(2, 1, 8, 1, kClassLabel, "Colour:", label) &&
           Created(10, 1, 16, 6, kClassComboBox, "", m_colour) && Created(2, 3, 8, 1, kClassLabel, "Fruit:", label) &&
           Created(10, 3, 16, 4, kClassListBox, "", m_fruit) && Created(28, 3, 8, 1, kClassLabel, "Count:", label) &&
           Created(36, 3, 6, 1, kClassSpinButton, "", m_count) && Created(30, 8, 10, 2, kClassButton, "&OK", m_ok) &&
           setList(m_colour, {"Red", "Green", "Blue"}) && setList(m_fruit, {"Apples", "Pears", "Plums"}) &&
           spinRecord(m_count, {1, 1, 9, 1, 0}) && banner() && Listen(m_colour, kChange) && Listen(m_fruit, kClick) &&
           Listen(m_count, kChange) && Listen(m_ok, kClick) && Listen(m_form, kTerminate) &&
           Send(dwmhost::Command(cwFocus, Words({m_colour})), {}, rc);
}

bool DemoForm::MakeMenu()
{
    int rc = 0, label = 0;
    // cwSetMenu: the item's index, level, image and checked image (none), command id, flags;
    // its text and status text.
    auto item = [&](int index, int level, int id, const std::string &text, const std::string &status) {
        // Level 0 is an entry of the menu bar, and the level 1 items after it belong to it: Open
        // and Save sit under File.
        Bytes p = Words({m_form, index, level, -1, -1, id});
        dwmhost::PutU32(p, 0);
        return Send(dwmhost::Command(cwSetMenu, p), {text, status}, rc) && rc == 0;
    };
    // Menu choices are listened for on the form itself, not on single items.
    return Send(dwmhost::Command(cwWriteText, Words({m_form})), {"Orders"}, rc) &&
           Created(2, 2, 30, 1, kClassLabel, "Choose from the File menu.", label) && item(0, 0, 0, "&File", "") &&
           item(1, 1, kMenuOpen, "&Open", "Opens an order") && item(2, 1, kMenuSave, "&Save", "Saves the order") &&
           Listen(m_form, kContext) && Listen(m_form, kTerminate);
}

// Each step needs the number the step before it returned: loading the script gives id, running its
// form gives slot, and both together find the items.
std::vector<std::string> DemoForm::RunScript()
{
    // cwSetCaption's resource-script numbers: -3 runs a form of the file (id at 20, shown when
    // 22 is not 0), -4 finds an item of a running resource (slot at 22).
    int id = -1, slot = -1, form = -1, button = -1;
    // 0xFFFF is -1 read as an unsigned 16-bit number, so both readings of a failure are caught.
    // When no answer came, the message shows the starting value -1.
    if (!Send(dwmhost::Command(cwSavePicture, Bytes{}), {std::string(kDemoScriptFile)}, id) || id < 0 || id == 0xFFFF)
        return {"resources error: the script was not loaded (" + std::to_string(id) + ")"};
    // A slot may be 0, unlike the window numbers below, which must be positive.
    if (!Send(dwmhost::Command(cwSetCaption, Words({-3, 0, id, 1})), {std::string(kDemoScriptForm)}, slot) || slot < 0)
        return {"resources error: the form did not run (" + std::to_string(slot) + ")"};
    if (!Send(dwmhost::Command(cwSetCaption, Words({-4, 0, id, slot})), {""}, form) || form <= 0 ||
        !Send(dwmhost::Command(cwSetCaption, Words({-4, 0, id, slot})), {std::string(kDemoScriptButton)}, button) ||
        button <= 0)
        return {"resources error: the form's items were not found"};
    return {"resources form open", "resources button window " + std::to_string(button)};
}

std::vector<std::string> DemoForm::PlaySound()
{
    int rc = 0;
    // Only a missing answer ends the attempt here; the rc that decides the result is the one of
    // cwPlay.
    if (!Send(dwmhost::Command(cwMMInit, Bytes{}), {}, rc))
        return {"sound error: no answer to cwMMInit"};
    // No play flags, no window: the file is made local through the cache and played whole.
    if (!Send(dwmhost::Command(cwPlay, Bytes(40, 0)), {std::string(kDemoSoundFile)}, rc))
        return {"sound error: no answer to cwPlay"};
    return {rc == 0 ? "sound playing" : "sound error: cwPlay answered " + std::to_string(rc)};
}

std::vector<std::string> DemoForm::AskVideo()
{
    int rc = 0;
    Bytes drivers;
    // ctVidDrivers: the longest answer text at 22.
    Bytes ask(6, 0);
    // The value lands at body offset 6, which is 22 in the packet once the 16 header bytes are
    // counted.
    dwmhost::PutU16(ask, 200);
    ask.resize(16, 0);
    // The driver text arrives in the second packet; without one, drivers stays empty and the line
    // shows empty quotes.
    if (!Send(dwmhost::Command(ctVidDrivers, ask), {}, rc, &drivers))
        return {"video error: no answer to ctVidDrivers"};
    std::vector<std::string> lines{"video drivers \"" + std::string(drivers.begin(), drivers.end()) + "\" rc " +
                                   std::to_string(rc)};
    // ctVidWnd: window 1 at column 2, row 2, 20 by 8 cells, on driver 0.
    Bytes wnd = Words({1});
    // Column and row take 32 bits each, while the size and the values after it take 16.
    for (const uint32_t v : {2u, 2u})
        dwmhost::PutU32(wnd, v);
    for (const int v : {20, 8, 0, 0})
        dwmhost::PutU16(wnd, uint16_t(v));
    // A failure here adds a line of its own, so the driver answer is still reported.
    if (!Send(dwmhost::Command(ctVidWnd, wnd), {}, rc))
        lines.push_back("video error: no answer to ctVidWnd");
    else
        lines.push_back("video window " + std::to_string(rc));
    return lines;
}

std::vector<std::string> DemoForm::ShowWebHelp()
{
    int rc = 0;
    // The two values before the page's name are not used.
    if (!Send(dwmhost::Command(cwHelp, Bytes(24, 0)), {std::string(kDemoWebHelpPage)}, rc))
        return {"web help error: no answer to cwHelp"};
    // The rc is passed on as it is, without being judged.
    return {"web help rc " + std::to_string(rc)};
}

std::vector<std::string> DemoForm::Open()
{
    // These kinds need no form of the host's own, so they return before one is created.
    switch (m_kind) {
    case Kind::Resources: return RunScript();
    case Kind::Sound: return PlaySound();
    case Kind::Video: return AskVideo();
    case Kind::WebHelp: return ShowWebHelp();
    default: break;
    }
    int rc = 0;
    Bytes body;
    // Pick has its button at row 8 with a height of 2, ending at 10 of 12; the other forms end at
    // row 8 of 10.
    const int height = m_kind == Kind::Pick ? 12 : 10;
    // Here the host chooses the window number, kForm, so success is rc 0 and not a number as with
    // cwNew.
    if (!Send(dwmhost::Command(cwCreate, Words({kForm, 18, 4, 44, height, kClassForm, 0, -1, 0})), {}, rc, nullptr,
              &body) ||
        rc != 0)
        return {"form error: the form was not made"};
    // Set before the controls are made, because every Make method sends m_form as the parent or
    // target.
    m_form = kForm;
    if (!(m_kind == Kind::Pick ? MakePick() : m_kind == Kind::Menu ? MakeMenu() : MakeOrder()))
        return {"form error: a control was not made"};
    return {"form open"};
}

// Reads the values of the order or pick form back as one line; nullopt when an answer is missing
// or too short. The form must still be open.
std::optional<std::string> DemoForm::Entries()
{
    int rc = 0;
    if (m_kind == Kind::Order) {
        Bytes text;
        if (!Send(dwmhost::Command(cwReadText, Longs({m_name, 0, 0})), {}, rc, &text))
            return std::nullopt;
        // The text ends at its first zero byte, or with the packet when it has none.
        const size_t zero = std::find(text.begin(), text.end(), 0) - text.begin();
        return "form name \"" + std::string(text.begin(), text.begin() + long(zero)) + "\"";
    }
    // cwGetIndex answers the selection at 18 of the packet; cwProperty the spin value as rc.
    auto selection = [&](int window) -> std::optional<int> {
        Bytes body;
        if (!Send(dwmhost::Command(cwGetIndex, Words({window, 0, 0})), {}, rc, nullptr, &body) || body.size() < 4)
            return std::nullopt;
        // Body offsets 2 and 3 are 18 and 19 of the packet. The signed cast makes FF FF come out
        // as -1, not 65535.
        return int(int16_t(body[2] | body[3] << 8));
    };
    const auto colour = selection(m_colour), fruit = selection(m_fruit);
    if (!colour || !fruit || !Send(dwmhost::Command(cwProperty, Longs({m_count, kSpinValue, 0, 0})), {}, rc))
        return std::nullopt;
    char line[96];
    std::snprintf(line, sizeof line, "form pick colour %d fruit %d count %d", *colour, *fruit, rc);
    return std::string(line);
}

// Empties the work station's event queue, one event for each cwGetMsg, and acts on those that end
// a form. It returns when an rc other than 0 says there are no more, or at once with an error line
// when an answer fails.
std::vector<std::string> DemoForm::FetchEvents()
{
    std::vector<std::string> lines;
    for (int rc = 0;;) {
        Bytes body;
        // rc is also used by the close commands further down; this call sets it anew on every
        // round before it is tested.
        if (!Send(dwmhost::Command(cwGetMsg, Bytes(99, 0)), {}, rc, nullptr, &body)) {
            lines.push_back("form error: no answer to cwGetMsg");
            return lines;
        }
        if (rc != 0)
            return lines;
        const std::optional<dwmhost::EventRecord> e = dwmhost::ReadEvent(body);
        // A record that cannot be read is passed over, and the next event is asked for.
        if (!e)
            continue;
        char line[96];
        std::snprintf(line, sizeof line, "event %s window %u value %u", EventName(e->event), unsigned(e->window),
                      unsigned(e->wParam1));
        lines.push_back(line);
        // The source decides: with 0 the item was chosen and the form closes, while 128 has the
        // help bit set and leaves it open.
        if (e->event == kContext) {
            lines.back() += " source " + std::to_string(e->lParam1);
            // An item chosen (not its help asked for) ends the menu form.
            if (!(e->lParam1 & kSourceHelp) && Send(dwmhost::Command(cwClose, Words({m_form})), {}, rc) && rc == 0) {
                m_form = 0;
                lines.push_back("form closed");
            }
            continue;
        }
        // Other events, such as a click in the fruit list, are only reported; the OK button alone
        // ends the form.
        if (e->event != kClick || e->window != m_ok)
            continue;
        // Must come before the close, as the entries are read from the form's own controls.
        const std::optional<std::string> entries = Entries();
        if (!entries) {
            lines.push_back("form error: the entries were not read back");
            return lines;
        }
        lines.push_back(*entries);
        // m_form is cleared only once the work station confirmed the close. The loop then goes on,
        // so events still in the queue are fetched too.
        if (Send(dwmhost::Command(cwClose, Words({m_form})), {}, rc) && rc == 0) {
            m_form = 0;
            lines.push_back("form closed");
        }
    }
}

} // namespace demohost

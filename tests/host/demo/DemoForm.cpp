#include "DemoForm.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>


namespace demohost {

namespace {

using dwmhost::Bytes;
using dwmhost::Longs;
using dwmhost::Words;

// Command codes and classes of the protocol.
constexpr uint16_t cwClose = 3, cwCreate = 2, cwProcedure = 48, cwGetMsg = 80, cwReadText = 90, cwWriteText = 91,
                   cwFocus = 92, cwNew = 131;
constexpr int kClassForm = 0x100, kClassButton = 0x210, kClassCheck = 0x220, kClassLabel = 0x410,
              kClassTextBox = 0x420, kClassProgress = 0xA00;
constexpr uint16_t kClick = 0x21, kTerminate = 0x42, kChange = 0x44;
constexpr int kAnswerTimeoutMs = 5000;

const char *EventName(uint16_t code)
{
    switch (code) {
    case kClick: return "Click";
    case kTerminate: return "Terminate";
    case kChange: return "Change";
    default: return "other";
    }
}

} // namespace

std::optional<dwmhost::Packet> DemoForm::NextAnswer()
{
    for (;;) {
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

bool DemoForm::Send(const Bytes &command, const std::vector<std::string> &texts, int &rc, Bytes *data, Bytes *body)
{
    Bytes all = command;
    if (!texts.empty()) {
        all[2] |= 0x01;
        const Bytes second = dwmhost::StringsPacket(texts);
        all.insert(all.end(), second.begin(), second.end());
    }
    if (::send(m_fd, all.data(), all.size(), MSG_NOSIGNAL) != ssize_t(all.size()))
        return false;
    const std::optional<dwmhost::Packet> answer = NextAnswer();
    if (!answer)
        return false;
    rc = answer->header.rc;
    if (body)
        *body = answer->body;
    if ((answer->header.mode & 1) && answer->header.cmd != cwGetMsg) {
        const std::optional<dwmhost::Packet> second = NextAnswer();
        if (!second)
            return false;
        if (data)
            *data = second->body;
    }
    return true;
}

std::vector<std::string> DemoForm::Open()
{
    int rc = 0;
    auto created = [&](int left, int top, int width, int height, int type, const std::string &text, int &number) {
        if (!Send(dwmhost::Command(cwNew, Longs({left, top, width, height, type, m_form})), {}, rc) || rc <= 0)
            return false;
        number = rc;
        return text.empty() || (Send(dwmhost::Command(cwWriteText, Words({number})), {text}, rc) && rc == 0);
    };
    auto listen = [&](int window, uint16_t event) {
        Bytes p = Words({0x77, window, event, 0xFFFF, 1});
        dwmhost::PutU32(p, uint32_t(window));
        dwmhost::PutU16(p, 1);
        dwmhost::PutU32(p, event);
        p.resize(79 - 16, 0);
        return Send(dwmhost::Command(cwProcedure, p), {}, rc) && rc == 0;
    };
    Bytes body;
    if (!Send(dwmhost::Command(cwCreate, Words({kForm, 18, 4, 44, 10, kClassForm, 0, -1, 0})), {}, rc, nullptr, &body) ||
        rc != 0)
        return {"form error: the form was not made"};
    m_form = kForm;
    int label = 0;
    const bool made = Send(dwmhost::Command(cwWriteText, Words({m_form})), {"Order"}, rc) &&
                      created(2, 1, 8, 1, kClassLabel, "&Name:", label) &&
                      created(10, 1, 24, 1, kClassTextBox, "", m_name) &&
                      created(10, 3, 20, 1, kClassCheck, "&Express", m_check) &&
                      created(30, 6, 10, 2, kClassButton, "&OK", m_ok) &&
                      created(2, 6, 24, 1, kClassProgress, "", m_progress) && listen(m_ok, kClick) &&
                      listen(m_check, kChange) && listen(m_form, kTerminate) &&
                      Send(dwmhost::Command(cwFocus, Words({m_name})), {}, rc);
    if (!made)
        return {"form error: a control was not made"};
    return {"form open"};
}

std::vector<std::string> DemoForm::FetchEvents()
{
    std::vector<std::string> lines;
    for (int rc = 0;;) {
        Bytes body;
        if (!Send(dwmhost::Command(cwGetMsg, Bytes(99, 0)), {}, rc, nullptr, &body)) {
            lines.push_back("form error: no answer to cwGetMsg");
            return lines;
        }
        if (rc != 0)
            return lines;
        const std::optional<dwmhost::EventRecord> e = dwmhost::ReadEvent(body);
        if (!e)
            continue;
        char line[96];
        std::snprintf(line, sizeof line, "event %s window %u value %u", EventName(e->event), unsigned(e->window),
                      unsigned(e->wParam1));
        lines.push_back(line);
        if (e->event != kClick || e->window != m_ok)
            continue;
        Bytes text;
        if (!Send(dwmhost::Command(cwReadText, Longs({m_name, 0, 0})), {}, rc, &text)) {
            lines.push_back("form error: no answer to cwReadText");
            return lines;
        }
        const size_t zero = std::find(text.begin(), text.end(), 0) - text.begin();
        lines.push_back("form name \"" + std::string(text.begin(), text.begin() + long(zero)) + "\"");
        if (Send(dwmhost::Command(cwClose, Words({m_form})), {}, rc) && rc == 0) {
            m_form = 0;
            lines.push_back("form closed");
        }
    }
}

} // namespace demohost

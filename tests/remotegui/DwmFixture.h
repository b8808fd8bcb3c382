// A DWM executor on an in-memory connection, with the program around it recorded: what the
// host is answered, what reaches the terminal session, which reports are shown.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DwmWire.h"
#include "FakeStation.h"
#include "remotegui/CDwm.h"

namespace remotegui::test {

struct MemoryLink final : DwmLink {
    std::deque<uint8_t> in;
    dwmhost::AnswerReader out;
    bool closed = false;
    long Available(bool &error) override
    {
        error = false;
        return long(in.size());
    }
    long Receive(uint8_t *into, size_t size) override
    {
        size_t n = std::min(size, in.size());
        std::copy_n(in.begin(), n, into);
        in.erase(in.begin(), in.begin() + long(n));
        return long(n);
    }
    long Send(std::span<const uint8_t> bytes) override
    {
        out.Feed(bytes.data(), bytes.size());
        return long(bytes.size());
    }
    void Close() override { closed = true; }
};

struct RecordingHost final : DwmHost {
    uint32_t options = 0;
    bool view = true;
    std::vector<std::string> reports;
    std::vector<uint8_t> emulation;
    std::vector<uint16_t> viewCommands;
    int32_t viewResult = 0;
    int deletes = 0;
    std::string trace;
    bool IsOptionOn(uint32_t bits) const override { return (options & bits) != 0; }
    bool HasTerminalView() const override { return view; }
    int32_t RunViewCommand(uint16_t code, std::span<uint8_t>) override
    {
        viewCommands.push_back(code);
        return viewResult;
    }
    std::vector<int32_t> viewMediaEnds;
    void ViewMediaEnded(int32_t window) override { viewMediaEnds.push_back(window); }
    void EmulationSend(std::span<const uint8_t> bytes) override
    {
        emulation.insert(emulation.end(), bytes.begin(), bytes.end());
    }
    // Error boxes on, as a user who wants to see them sets it.
    uint32_t remoteGuiOptions = kDwmShowErrors;
    uint32_t RemoteGuiOptions() const override { return remoteGuiOptions; }
    bool AskYesNo(const std::string &text, bool yesDefault) override
    {
        questions.push_back(text);
        return yesDefault ? !answerNo : answerYes;
    }
    std::vector<std::string> questions;
    bool answerNo = false, answerYes = false; // against the default
    ReportAnswer ShowReport(DwmReport, const std::string &text, bool offerNotAgain) override
    {
        reports.push_back(text);
        notAgainOffered.push_back(offerNotAgain);
        return reportAnswer;
    }
    std::vector<bool> notAgainOffered;
    void Disconnect() override { ++disconnects; }
    ReportAnswer reportAnswer = ReportAnswer::Ok;
    int disconnects = 0;
    bool TraceOn() const override { return true; }
    void Trace(std::string_view line) override { trace += line; }
    void PostDelete(CDwm &) override { ++deletes; }
    void PostSocketNotice(int) override { ++notices; }
    WorkStation &Station() override { return station; }
    HostWindows &Windows() override { return *windows; }
    // Set before the executor first needs a host file.
    HostFileTransfer *transfer = nullptr;
    HostFileTransfer *FileTransfer() override { return transfer; }
    int notices = 0;
    FakeStation station;
    NoHostWindows noWindows;
    HostWindows *windows = &noWindows;
};

class DwmTest : public ::testing::Test {
protected:
    DwmTest() { Start(m_noMedia); }
    // A fixture with media commands or push mode of its own starts the executor from its
    // constructor's body, once its members (the media commands among them) exist.
    struct StartLater {};
    explicit DwmTest(StartLater) {}
    void Start(MediaCommands &media, bool push = false)
    {
        auto link = std::make_unique<MemoryLink>();
        m_link = link.get();
        m_dwm = std::make_unique<CDwm>(m_host, media, std::move(link), push);
    }

    // The host sends the bytes in one batch, as the main frame reads them.
    void HostSends(const dwmhost::Bytes &bytes)
    {
        m_link->in.insert(m_link->in.end(), bytes.begin(), bytes.end());
        bool error = false;
        m_dwm->AssembleCmd(size_t(m_dwm->GetAvailableBytes(error)), nullptr);
    }
    std::optional<dwmhost::Packet> Answer() { return m_link->out.Next(); }

    NoMediaCommands m_noMedia;
    RecordingHost m_host;
    MemoryLink *m_link = nullptr;
    std::unique_ptr<CDwm> m_dwm;
};

inline dwmhost::Bytes Join(std::initializer_list<dwmhost::Bytes> parts)
{
    dwmhost::Bytes all;
    for (const auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace remotegui::test

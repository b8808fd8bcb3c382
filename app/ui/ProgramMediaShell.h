// What the sound and media dialog of the diagnostics asks of the program: the media debug
// switches, questions and errors as program message boxes, traces, and a wait that keeps the
// program responsive. The dialog plays and records for the user alone, so no host ever gets a
// recording through it.
#pragma once

#include "print/media/MediaShell.h"

namespace app {
class COrvexwsAppCore;
}

namespace app::ui {

class ProgramMediaShell final : public media::MediaShell {
public:
    explicit ProgramMediaShell(COrvexwsAppCore &app) : m_app(app) {}

    bool mediaDebug() const override;
    bool askBadInterval() const override { return m_askBadInterval; }
    void setAskBadInterval(bool on) override { m_askBadInterval = on; }
    bool confirmCorrectedRange(const std::string &text, bool &dontAskAgain) override;
    void showError(const std::string &text) override;
    void trace(const std::string &text) override;
    bool mayRecordForHost(const std::string &) override { return false; }
    void recordingIndicator(bool) override {}
    bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout) override;

private:
    COrvexwsAppCore &m_app;
    bool m_askBadInterval = true;
};

} // namespace app::ui

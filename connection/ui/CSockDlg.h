// Host name resolution in front of the user: the name, the time left of the two minutes the
// resolver waits, counted down each second, and Cancel, which ends the wait. A name that
// cannot be resolved leaves its notice up for three seconds.
#pragma once

#include "shell/ui/CTemplateDlg.h"
#include "connection/HostResolver.h"
#include "connection/TypedHost.h"

#include <optional>
#include <string>

class QTimer;

namespace connection::ui {

class CSockDlg : public app::ui::CTemplateDlg {
public:
    static constexpr unsigned kTemplate = 227;
    static constexpr int kCaption = 1117, kHostName = 1118, kCountDown = 1036;
    static constexpr unsigned kFailureSeconds = 3;

    explicit CSockDlg(QWidget *parent = nullptr);
    ~CSockDlg() override;

    // The entry of the name; none on failure, time-out or cancel.
    std::optional<connection::HostEntry> ResolveHostName(const std::string &name);
    // The parser's resolver through this dialog (parented to the active window).
    static connection::HostNameResolver Resolver();

    unsigned secondsLeft() const { return m_secondsLeft; }
    bool cancelled() const { return m_cancelled; }

protected:
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    void onTick();
    void showCountDown();

    std::string m_name;
    unsigned m_secondsLeft = 0;
    bool m_cancelled = false;
    QTimer *m_timer;
};

} // namespace connection::ui

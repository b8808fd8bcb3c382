// The program's side of the remote GUI: what the DWM executor asks of the application (options,
// the terminal session, reports, traces, the main frame's messages) and the live connection
// that the session hands over after START_DWM.
#pragma once

#include <QPointer>

#include "app/widgets/CJXSideBannerWnd.h"
#include "app/peripherals/ProgramWorkStation.h"
#include "app/peripherals/SessionHostFiles.h"
#include "remotegui/RemoteGuiConnection.h"
#include "remotegui/ui/QtHostWindows.h"

#include <functional>

namespace app::ui {

class ProgramMedia;

// The lists' column options are the application's remote-GUI option word; the question is the
// program's extended message box over the main window.
class ProgramColumnChoice final : public remotegui::ui::ListColumnChoice {
public:
    ProgramColumnChoice(QWidget *parent, COrvexwsAppCore &app) : m_parent(parent), m_app(app) {}
    uint32_t Options() const override;
    void SetOptions(uint32_t options) override;
    std::optional<Answer> Ask(int columns, bool yesDefault) override;

private:
    QWidget *m_parent;
    COrvexwsAppCore &m_app;
};

// A host form's side banner is the program's dialog banner; the form's window owns the widget.
class ProgramFormBanner final : public remotegui::ui::FormBanner {
public:
    explicit ProgramFormBanner(CJXSideBannerWnd *band) : m_band(band) {}
    QColor colour(int which) const override;
    void setColour(int which, const QColor &colour) override;
    void setTitle(const QString &title) override;
    void setCaption(const QString &caption) override;
    void setIcon(const QPixmap &icon, int placement) override;

private:
    QPointer<CJXSideBannerWnd> m_band;
};

class ProgramRemoteGui final : public remotegui::DwmHost {
public:
    // media: the run's media engine, which gives every executor its media window; it is asked
    // for when the first executor needs one, as making it starts the sound system.
    using MediaSource = std::function<ProgramMedia &()>;
    ProgramRemoteGui(RemoteGuiLinks links, MediaSource media);

    remotegui::RemoteGuiConnection &connection() { return m_connection; }

    bool IsOptionOn(uint32_t bits) const override;
    bool HasTerminalView() const override;
    int32_t RunViewCommand(uint16_t code, std::span<uint8_t> packet) override;
    void ViewMediaEnded(int32_t window) override;
    void EmulationSend(std::span<const uint8_t> bytes) override;
    uint32_t RemoteGuiOptions() const override;
    remotegui::ReportAnswer ShowReport(remotegui::DwmReport kind, const std::string &text, bool offerNotAgain) override;
    bool AskYesNo(const std::string &text, bool yesDefault) override;
    void Disconnect() override;
    bool TraceOn() const override;
    void Trace(std::string_view line) override;
    void PostDelete(remotegui::CDwm &dwm) override;
    void PostSocketNotice(int socket) override;
    remotegui::WorkStation &Station() override { return m_station; }
    remotegui::HostWindows &Windows() override { return m_windows; }
    remotegui::HostFileTransfer *FileTransfer() override { return &m_hostFiles; }

private:
    std::unique_ptr<remotegui::MediaCommands> MakeMedia();

    const RemoteGuiLinks m_links;
    const bool m_hasTerminalView;
    ProgramWorkStation m_station;
    // The executors' host files come over the frame's session.
    SessionHostFiles m_hostFiles;
    MediaSource m_media;
    ProgramColumnChoice m_columnChoice;
    // The host's windows live on the terminal view; they outlive the executors.
    remotegui::ui::QtHostWindows m_windows;
    remotegui::RemoteGuiConnection m_connection;
};

} // namespace app::ui

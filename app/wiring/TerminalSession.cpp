// The terminal view and the cycle session of the program; see TerminalSession.h.
#include "app/wiring/TerminalSession.h"

#include "app/frame/AppKeyboardHost.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/COrvexwsApp.h"
#include "app/wiring/CycleSession.h"
#include "app/peripherals/FtxPeripherals.h"
#include "app/peripherals/PicturePeripherals.h"
#include "app/peripherals/ProgramMedia.h"
#include "app/wiring/ProgramTransferDialog.h"
#include "app/wiring/ProgramPrinting.h"
#include "app/peripherals/ProgramVideo.h"
#include "app/wiring/ViewFrameServices.h"

#include "remotegui/ui/CWMFrmWnd.h"
#include "shell/QWSMessageBox.h"
#include "terminal/CTextFormatter.h"
#include "terminal/ui/COrvexwsView.h"
#include "transfer/CZmodem.h"

#include <algorithm>
#include <memory>
#include <string>

namespace app::ui {

void InstallTerminalSession(COrvexwsApp &app)
{
    // The view's host lives as long as the factories, which outlive the frame and its view.
    auto host = std::make_shared<AppKeyboardHost>(app);
    // Under the formatter's debug option each new formatter asks whether it wraps forward; No
    // takes the reverse method (printing, host text windows).
    terminal::CTextFormatter::SetWrapMethodQuestion([&app] {
        return !app.IsOptionOn(opt::kTextProcessorDbg) ||
               QWSMessageBox("OK to use new wrapping mechanism ?", msgbox::kYesNo | msgbox::kIconQuestion) ==
                   msgbox::kIdYes;
    });
    // Typed keys take the emulation link's object the application holds at that moment.
    host->setLinkEncryption([&app] { return app.GetEncryptObj(); });
    auto view = std::make_shared<terminal::ui::COrvexwsView *>(nullptr);
    // Printing (the spooler with it) serves the whole run, outliving every view; the first of
    // the view and the session to need it makes it.
    auto printing = std::make_shared<std::unique_ptr<ProgramPrinting>>();
    auto printingOf = [printing](COrvexwsApp &a) -> ProgramPrinting & {
        if (!*printing)
            *printing = std::make_unique<ProgramPrinting>(a, [&a]() -> session::profile::CProfile * {
                FrameSession *session = a.mainFrame() ? a.mainFrame()->session() : nullptr;
                return session ? session->Profile() : nullptr;
            });
        if (!a.checkPrintCapture)
            a.checkPrintCapture = [printing] { return (*printing)->CheckCapture(); };
        if (!a.printBinFile)
            a.printBinFile = [printing, &a](const std::string &file) {
                return (*printing)->spooler().PrintBinFile(file, a.printers().GetPrinterName());
            };
        if (!a.cancelPendingPrintJobs)
            a.cancelPendingPrintJobs = [printing] { return (*printing)->spooler().CancelPendingJobs(); };
        if (!a.runPrinterTest)
            a.runPrinterTest = [printing](const std::string &printer, const std::filesystem::path &file,
                                          std::function<bool()> describe,
                                          std::function<void(const std::filesystem::path &)> missing) {
                return (*printing)->RunPrinterTest(printer, file, std::move(describe), std::move(missing));
            };
        return **printing;
    };
    app.viewFactory = [host, view, printingOf](COrvexwsApp &a) -> QWidget * {
        auto *widget = new terminal::ui::COrvexwsView(*host);
        widget->SetPeripherals(&printingOf(a).peripherals());
        widget->SetEmulator(a.emulator());
        // "HistoryLines" of "Frame Info": the rows kept of what left the screen.
        std::string settingsFile;
        a.m_settings.GetProfileFile(settingsFile);
        widget->SetHistoryLines(size_t(std::max(0, a.m_settings.GetProfileIntEx("Frame Info", "HistoryLines",
                                                                               int(terminal::ScrollbackHistory::kDefaultLines),
                                                                               settingsFile))));
        // The host's terminal windows and forms on the view sit in form frames.
        widget->SetFrameMaker([widget](terminal::CWMObj &owner, bool form, QWidget *client) -> QWidget * {
            return remotegui::ui::MakeFormFrame(owner, form, client, widget->window());
        });
        *view = widget;
        return widget;
    };
    // The frame's services for the view's host commands, made with the frame they serve, and
    // the peripherals behind them, which transfer over the frame's session and print through
    // the run's spooler.
    auto services = std::make_shared<std::unique_ptr<ViewFrameServices>>();
    auto peripherals = std::make_shared<std::unique_ptr<FtxPeripherals>>();
    auto video = std::make_shared<std::unique_ptr<ProgramVideo>>();
    auto pictures = std::make_shared<std::unique_ptr<PicturePeripherals>>();
    app.sessionFactory = [host, view, services, peripherals, printingOf, video, pictures](
                             COrvexwsApp &a, CMainFrame &frame) -> std::unique_ptr<FrameSession> {
        *services = std::make_unique<ViewFrameServices>(a, frame);
        host->setFrame(&frame);
        const auto &profiles = a.m_commandLine.m_pProfiles;
        auto session = std::make_unique<CycleSession>(a, frame, a.emulator(), *view,
                                                      profiles.empty() ? std::string() : profiles.front());
        CycleSession *raw = session.get();
        // The frame owns the view that asks, and whichever session it has at the time serves.
        auto linkOf = [&frame]() -> std::optional<transfer::FtxLink> {
            const FrameSession *current = frame.session();
            return current ? current->FtxLinkValues() : std::nullopt;
        };
        // The view's chain: transfers, picture windows, video windows and printing, each serving
        // its own requests, so that every request has its link. Pictures and video sit between
        // the transfers (which fetch the pictures and take the films to the host) and printing.
        // The old chain goes first, the view let go of it.
        if (*view)
            (*view)->SetPeripherals(nullptr);
        peripherals->reset();
        pictures->reset();
        video->reset();
        *video = std::make_unique<ProgramVideo>(
            [view]() -> QWidget * { return *view; },
            [view] { return *view ? (*view)->cellSize() : QSize(); },
            // A capture goes to the host as the host-file cache sends, without a progress dialog.
            [peripherals](const std::filesystem::path &local, const std::string &hostName) {
                return *peripherals && (*peripherals)->ReturnHostFile(local, hostName, terminal::ui::kConvertNone);
            },
            printingOf(a).peripherals());
        *pictures = std::make_unique<PicturePeripherals>(
            PictureView{[view]() -> QWidget * { return *view; },
                        [view] { return *view ? (*view)->cellSize() : QSize(); },
                        [view](uint32_t held, QPoint at, int button, int event) {
                            if (*view)
                                (*view)->ReportMouseEvent(held, at.x(), at.y(), button, event);
                        },
                        [&a](QWidget &window, const std::filesystem::path &file, uint32_t flags, std::string &error) {
                            return a.media().PlayFilm(window, file, flags, error);
                        },
                        [&a](uint32_t item) { a.media().StopFilm(item); },
                        [&a](uint32_t item) { return a.media().FilmSize(item); }},
            (*video)->peripherals());
        // The host's batch commands start the frame's receive (ZMODEM, or a YMODEM batch); one
        // already running takes them.
        // The frame owns the transfer dialog; it and this chain are made again together.
        auto transferDialog = std::make_unique<ProgramTransferDialog>(frame, linkOf);
        ProgramTransferDialog *dialog = transferDialog.get();
        FrameTransfers transfers{[&frame] { return frame.RunSendDlg(); },
                                 [&frame](int protocol) {
                                     if (protocol != transfer::kZmodem && protocol != transfer::kYmodemBatch)
                                         return false;
                                     frame.ZmodemReceive(protocol);
                                     return true;
                                 },
                                 // An unattended run has nobody to watch or cancel a transfer.
                                 [&a, dialog](transfer::TransferList &list,
                                              const HostListRun &run) -> std::optional<uint16_t> {
                                     if (a.IsAutoExit())
                                         return std::nullopt;
                                     return dialog->RunHostList(list, run);
                                 }};
        *peripherals = std::make_unique<FtxPeripherals>(linkOf, std::move(transfers), **pictures);
        frame.SetTransferDialog(std::move(transferDialog));
        if (*view) {
            (*view)->SetFrame(services->get());
            (*view)->SetPeripherals(peripherals->get());
        }
        a.rearmEmulationSocket = [raw] { raw->RearmEmulationSocket(); };
        return session;
    };
}

} // namespace app::ui

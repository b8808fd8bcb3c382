// Video capture in the program; see ProgramVideo.h.
#include "app/peripherals/ProgramVideo.h"

#include "shell/QWSMessageBox.h"
#include "shell/ui/HostQuestion.h"
#include "shell/ui/CFileDlg.h"
#include "app/widgets/CornerMark.h"
#include "platform/messagepump.h"
#include "platform/paths.h"
#include "print/video/Cameras.h"
#include "print/video/ui/CVideoTest.h"
#include "support/LibraryBoxes.h"

#include <QElapsedTimer>
#include <QLabel>

namespace app::ui {

namespace {

// One clock for every recording of the run.
QElapsedTimer &runClock()
{
    // The initialiser runs once, on the first call, so times count from the first use in the run.
    // The host's windows and the test dialog read the same clock, so their values can be compared.
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock;
}

} // namespace

// A yes stays in m_allowed and answers later requests without a question until Forget() clears it,
// which ShowIndicator(false) does.
bool ProgramCaptureHost::AllowCamera()
{
    // A no is not kept: the host's next request asks again.
    if (!m_allowed)
        m_allowed = AskHostQuestion(nullptr, {QObject::tr("Camera"), QObject::tr("The host program asks to use the camera."),
                                              QObject::tr("The pictures it takes go to the host as long as its video "
                                                          "window stays open."),
                                              {}, {}});
    return m_allowed;
}

// Unlike the camera permission, this answer is not stored: each recording asks again.
bool ProgramCaptureHost::ConfirmRecording(unsigned seconds)
{
    return AskHostQuestion(nullptr, {QObject::tr("Camera"),
                                     QObject::tr("The host program asks to record a video of %1 seconds.").arg(seconds),
                                     {}, QObject::tr("Record"), {}});
}

uint64_t ProgramCaptureHost::NowMs() { return uint64_t(runClock().elapsed()); }

// Waits by pumping messages until the clock reaches the end: from 1000 with ms = 40 it stops at
// the first reading of 1040 or more. Handlers run inside the wait and a long one extends it, so
// the caller must expect its state to change meanwhile. With ms = 0 nothing is pumped.
void ProgramCaptureHost::WaitMs(unsigned ms)
{
    const uint64_t end = NowMs() + ms;
    while (NowMs() < end)
        platform::peekAndPump();
}

// The view function is copied into m_view first because it is moved into the peripherals further
// down. m_host is declared before m_peripherals and so exists when it is handed over. The
// indicator callback captures this, so the object must stay where it was built.
ProgramVideo::ProgramVideo(std::function<QWidget *()> view, std::function<QSize()> cellSize,
                           std::function<bool(const std::filesystem::path &, const std::string &)> send,
                           terminal::ui::HostPeripherals &rest)
    : m_view(view), m_host(std::move(send)),
      m_peripherals({&video::MakeCamera, &video::CameraNames,
                     m_host, platform::paths::userDataDir() / "Capture", std::move(view), std::move(cellSize),
                     &ShowVideoFormats, [this](bool on) { ShowIndicator(on); }},
                    rest)
{
}

// The mark is deleted here and not by the view. If it is already gone the QPointer is null and the
// delete does nothing.
ProgramVideo::~ProgramVideo() { delete m_indicator; }

// The mark and the permission end together: switching off removes the mark and makes the next
// camera request ask again.
void ProgramVideo::ShowIndicator(bool on)
{
    if (!on) {
        delete m_indicator;
        m_host.Forget();
        return;
    }
    QWidget *view = m_view();
    // A repeated "on" keeps the mark that is there. Should the mark have been destroyed elsewhere,
    // the QPointer is null and a new one is made.
    if (!view || m_indicator)
        return;
    m_indicator = ShowCornerMark(*view, QString::fromUtf8("\u25CF Camera on"));
}

void ShowVideoFormats(const std::vector<std::string> &formats)
{
    std::string text = "The camera's formats:";
    for (const std::string &format : formats)
        text += "\n" + format;
    if (formats.empty())
        text += "\n(none)";
    QWSMessageBox(text, msgbox::kOk);
}

void OpenVideoTest(QWidget *parent)
{
    // The dialog's frames are the user's own: nothing is asked and nothing goes to the host.
    ProgramCaptureHost host([](const std::filesystem::path &, const std::string &) { return false; });
    const std::filesystem::path folder = platform::paths::userDataDir() / "Capture";
    platform::paths::ensurePrivateDir(folder);
    auto askFileName = [parent](const std::filesystem::path &in) -> std::optional<std::filesystem::path> {
        CFileDlg dialog(false, "bmp", "", "", 0, parent);
        dialog.setDirectory(QString::fromStdString(in.string()));
        // A cancelled dialog gives no path, which differs from an empty one.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return std::filesystem::path(dialog.GetPathName());
    };
    video::ui::CVideoTest dialog({&video::MakeCamera, host, folder, video::CameraNames(), askFileName,
                                  &ShowVideoFormats},
                                 parent);
    dialog.exec();
}

} // namespace app::ui

// The printer test dialog; see CPrtTestDlg.h.
#include "print/image/ui/CPrtTestDlg.h"

#include "platform/resources.h"
#include "platform/MulDiv.h"
#include "print/image/PictureFile.h"
#include "support/ScreenFit.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace print::ui {

namespace {

using platform::resources::StringEntry;

// The texts are keyed by the dialog's public numbers, and %1 takes the name that textOf passes.
constexpr StringEntry kStrings[] = {
    {CPrtTestDlg::kTesting, "Printing the test page on %1 ..."},
    {CPrtTestDlg::kPassed, "The test page was printed on %1."},
    {CPrtTestDlg::kFailed, "The test page could not be printed on %1."},
    {CPrtTestDlg::kFileMissing, "The file %1 does not exist or is empty."},
};
static_assert(platform::resources::idsAreUnique(kStrings));

QString textOf(unsigned id, const std::string &name)
{
    return QString::fromStdString(platform::resources::format(id, {name}));
}

} // namespace

void CPrtTestDlg::RegisterStrings()
{
    platform::resources::addStrings(platform::resources::Module::Program, "printer test", kStrings);
}

// Builds the dialog with its buttons hidden and leaves the test to timers, so the constructor
// returns before anything is printed. The texts must be registered before the first textOf call
// below.
CPrtTestDlg::CPrtTestDlg(std::string printer, Folders folders, RunTest run, ShowMessage message, QWidget *parent)
    : QDialog(parent), m_strPrinter(std::move(printer)), m_folders(std::move(folders)), m_run(std::move(run)),
      m_message(std::move(message)), m_text(new QLabel(this)), m_area(new QScrollArea(this)),
      m_picture(new QLabel), m_ok(new QPushButton("OK", this)), m_zoomIn(new QPushButton("Zoom &In", this)),
      m_zoomOut(new QPushButton("Zoom &Out", this)), m_print(new QPushButton("&Print...", this))
{
    RegisterStrings();
    setWindowTitle("Printer Test");
    // The scroll area takes ownership of the label, which was therefore created without a parent.
    m_area->setWidget(m_picture);
    m_area->setAlignment(Qt::AlignCenter);
    m_area->setObjectName(QString::number(kPicture));
    m_text->setObjectName(QString::number(kText));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    for (auto [button, id] : {std::pair{m_zoomIn, kZoomIn}, {m_zoomOut, kZoomOut}, {m_print, kPrint}, {m_ok, kOk}}) {
        // Item() finds a control by this number as its object name.
        button->setObjectName(QString::number(id));
        buttons->addWidget(button);
        button->hide();
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_area, 1);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_zoomIn, &QPushButton::clicked, this, [this] { Zoom(true); });
    connect(m_zoomOut, &QPushButton::clicked, this, [this] { Zoom(false); });
    connect(m_print, &QPushButton::clicked, this, &CPrtTestDlg::OnPrint);
    m_text->setText(textOf(kTesting, m_strPrinter));
    resize(480, 360);
    // The size to return to after zooming out, and the proportions for the enlarged dialog.
    m_initialSize = size();
    // The first timer lets the dialog appear, and the second returns to the event loop so that the
    // waiting picture can be painted before the test blocks it. Both are bound to the dialog and
    // lapse if it is destroyed.
    QTimer::singleShot(10, this, [this] {
        ShowImage(m_folders.program / kWaitPicture);
        QTimer::singleShot(0, this, &CPrtTestDlg::RunTestNow);
    });
}

QWidget *CPrtTestDlg::Item(int id) const { return findChild<QWidget *>(QString::number(id)); }

bool CPrtTestDlg::CheckFile(const std::filesystem::path &file)
{
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) > 0)
        return true;
    m_message(kFileMissing, file.string());
    return false;
}

// Runs the test synchronously and then shows its result. Without a test file the user gets the
// message and the dialog closes.
void CPrtTestDlg::RunTestNow()
{
    const std::filesystem::path test = m_folders.program / kTestFile;
    if (!CheckFile(test)) {
        accept();
        return;
    }
    const bool passed = m_run(m_strPrinter, test);
    for (QPushButton *b : {m_ok, m_zoomIn, m_print})
        b->show();
    // Back at the initial size, the Zoom(true) below normally enlarges the dialog and fits the
    // picture instead of doubling its scale.
    resize(m_initialSize);
    // A test that failed before it printed made no picture: its text says so, without a second
    // box about the missing file.
    const std::filesystem::path picture = m_folders.results / kResultPicture;
    std::error_code ec;
    if (passed || std::filesystem::exists(picture, ec))
        ShowImage(picture);
    Zoom(true);
    m_text->setText(textOf(passed ? kPassed : kFailed, m_strPrinter));
}

// Replaces the picture and fits it to the area; the zoom value set here holds only until
// FitPicture works out its own.
bool CPrtTestDlg::ShowImage(const std::filesystem::path &file)
{
    if (!CheckFile(file))
        return false;
    std::string error;
    if (!LoadAnyPicture(file, m_image, error)) {
        m_message(kFileMissing, file.string());
        return false;
    }
    m_zoom = 1.0;
    FitPicture();
    return true;
}

QRect CPrtTestDlg::WorkArea() const
{
    // The fallback size serves when Qt knows no screen at all.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The picture as large as the area shows it whole, in its proportions.
void CPrtTestDlg::FitPicture()
{
    QSize picture;
    if (!m_image.GetSize(&picture))
        return;
    const QSize room = m_area->viewport()->size() - QSize(4, 4);
    // The smaller ratio keeps both sides inside. A viewport of 404 x 304 leaves room for 400 x
    // 300; a picture of 800 x 1200 gives 0.5 and 0.25, so it is shown at 0.25 as 200 x 300.
    m_zoom = std::min(double(room.width()) / picture.width(), double(room.height()) / picture.height());
    ShowPicture();
}

void CPrtTestDlg::ShowPicture()
{
    QSize size;
    const QImage image = m_image.MakeBitmap(size);
    if (image.isNull())
        return;
    // Scaling starts from the full picture each time, so repeated zooming does not add up losses.
    // The lower limit of 1 keeps a very narrow picture from being truncated to no width.
    const QSize shown(std::max(1, int(size.width() * m_zoom)), std::max(1, int(size.height() * m_zoom)));
    m_picture->setPixmap(QPixmap::fromImage(image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    m_picture->resize(shown);
}

// Zooming has two stages. The first step in enlarges the dialog to nearly the height of the work
// area at level 0, and each further one doubles the picture. Zooming out halves it back to level
// 0, and then restores the initial size and hides the button.
void CPrtTestDlg::Zoom(bool in)
{
    const QRect work = WorkArea();
    const int workHeight = work.height();
    if (in) {
        for (QPushButton *b : {m_ok, m_zoomIn, m_zoomOut, m_print})
            b->show();
        if (height() < workHeight - 20) {
            // The width follows the initial proportions: from 480 x 360 on a work area 1040 high,
            // the dialog becomes 1360 x 1020, with 10 pixels left above it.
            resize(platform::MulDiv(m_initialSize.width(), workHeight - 20, m_initialSize.height()), workHeight - 20);
            move(work.x() + (work.width() - width()) / 2, work.y() + 10);
            // A narrow screen takes less than the page's proportions ask for.
            FitWindowToScreen(*this);
            m_nZoomLevel = 0;
            // The layout is applied now, because FitPicture measures the viewport and would
            // otherwise still find the old size.
            layout()->activate();
            FitPicture();
        } else {
            ++m_nZoomLevel;
            m_zoom *= 2;
            ShowPicture();
        }
        return;
    }
    if (m_nZoomLevel == 0) {
        m_zoomOut->hide();
        resize(m_initialSize);
        layout()->activate();
        FitPicture();
    } else {
        --m_nZoomLevel;
        m_zoom /= 2;
        ShowPicture();
    }
}

void CPrtTestDlg::OnPrint()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    int width = 0, height = 0;
    if (!m_image.GetSize(&width, &height))
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    // The painter's origin is the corner of the printable area, so only its size matters. A
    // picture of 800 x 1200 on 4800 x 6000 pixels is printed at 4000 x 6000. The painter is
    // destroyed before the printer, which ends the job.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSize fitted = QSize(width, height).scaled(page.size(), Qt::KeepAspectRatio);
    m_image.Stretch(painter, 0, 0, fitted.width(), fitted.height());
}

} // namespace print::ui

// The video capture test dialog; see CVideoTest.h.
#include "print/video/ui/CVideoTest.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace video::ui {

namespace {

// The cells of video window 1 in the dialog, and the cell the dialog counts in.
const QRect kVideoCells(1, 1, 30, 10);
const QSize kCell(8, 16);

} // namespace

CVideoTest::CVideoTest(Services services, QWidget *parent)
    : QDialog(parent), m_services(std::move(services)), m_drivers(new QComboBox(this)), m_rate(new QLineEdit("33", this)),
      m_startStop(new QPushButton("Start", this)), m_framePlace(new QWidget(this))
{
    setWindowTitle("Video Capture Test");
    m_drivers->setObjectName(QString::number(kDrivers));
    m_rate->setObjectName(QString::number(kRate));
    m_startStop->setObjectName(QString::number(kStartStop));
    m_framePlace->setObjectName(QString::number(kFramePlace));
    m_framePlace->setMinimumSize(240, 180);
    for (size_t i = 0; i < m_services.drivers.size(); ++i)
        m_drivers->addItem(m_services.drivers[i].empty()
                               ? QString("%1 -").arg(i)
                               : QString("%1 - %2").arg(i).arg(QString::fromStdString(m_services.drivers[i])));
    m_drivers->setCurrentIndex(0);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Driver:", this), 0, 0);
    grid->addWidget(m_drivers, 0, 1, 1, 3);
    grid->addWidget(new QLabel("Preview rate (ms):", this), 1, 0);
    grid->addWidget(m_rate, 1, 1);
    grid->addWidget(m_startStop, 1, 2);
    auto button = [&](int id, const char *text, int row, int column, auto handler) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::number(id));
        grid->addWidget(b, row, column);
        connect(b, &QPushButton::clicked, this, handler);
    };
    button(kPreviewOn, "Preview On", 2, 0, [this] {
        if (m_video)
            m_video->SetPreview(true);
    });
    button(kPreviewOff, "Preview Off", 2, 1, [this] {
        if (m_video)
            m_video->SetPreview(false);
    });
    button(kFormat, "Format...", 2, 2, [this] {
        if (m_video)
            m_services.showFormats(m_video->Formats());
    });
    button(kStore, "Store Frame...", 2, 3, [this] { OnStore(); });
    button(kNothing, "Close", 3, 3, [this] { accept(); });
    grid->addWidget(m_framePlace, 4, 0, 1, 4);
    grid->setRowMinimumHeight(5, kVideoCells.height() * kCell.height() + 16);
    connect(m_startStop, &QPushButton::clicked, this, &CVideoTest::OnStartStop);
    connect(m_rate, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_video)
            m_video->SetPreviewRate(text.isEmpty() ? 33 : text.toUInt());
    });
}

CVideoTest::~CVideoTest()
{
    m_frame.reset();
    m_video.reset();
}

QWidget *CVideoTest::Item(int id) const { return findChild<QWidget *>(QString::number(id)); }

void CVideoTest::OnStartStop()
{
    if (m_video) {
        m_video.reset();
    } else {
        // The item's leading number is the driver.
        const unsigned driver = m_drivers->currentText().section(' ', 0, 0).toUInt();
        const QRect pixels(kVideoCells.x() * kCell.width(), height() - (kVideoCells.height() + 1) * kCell.height(),
                           kVideoCells.width() * kCell.width(), kVideoCells.height() * kCell.height());
        auto window = std::make_unique<CVideoWnd>(1, m_services.source, m_services.host, m_services.captureFolder,
                                                  pixels, this);
        window->SetRefSize(kCell);
        if (window->Connect(driver))
            m_video = std::move(window);
    }
    m_startStop->setText(m_video ? "Stop" : "Start");
}

void CVideoTest::OnStore()
{
    const auto file = m_services.askFileName(m_services.captureFolder);
    if (!file || !m_video)
        return;
    if (!m_video->VideoCapture(file->string(), CVideoCapture::kLocal, 0, CVideoCapture::Requester::User))
        return;
    m_frame.reset();
    print::ui::CImgWnd::Request shown;
    shown.fileName = *file;
    shown.target = m_framePlace;
    shown.options = 0xF00;
    m_frame = std::make_unique<print::ui::CImgWnd>(static_cast<print::ui::ImageWindowHost &>(*this), shown);
}

void CVideoTest::done(int result)
{
    m_video.reset();
    QDialog::done(result);
}

} // namespace video::ui

// The video capture test dialog; see CVideoTest.h.
#include "print/video/ui/CVideoTest.h"

#include "platform/bytes.h"
#include "terminal/ExtFunctionTable.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace video::ui {

namespace {

// The cells of video window 1 in its place in the dialog, and the cell the dialog counts in.
const QRect kVideoCells(1, 1, 30, 10);
const QSize kCell(8, 16);

std::vector<uint8_t> le32s(std::initializer_list<uint32_t> values)
{
    std::vector<uint8_t> bytes(values.size() * 4);
    size_t at = 0;
    for (uint32_t v : values) {
        platform::storeLe32(&bytes[at], v);
        at += 4;
    }
    return bytes;
}

} // namespace

// The member order in the class matters: m_services comes first because the later initialisers
// read it, and m_peripherals keeps references to m_userHost and m_noOtherPeripherals, so both are
// declared before it and outlive it.
CVideoTest::CVideoTest(Services services, QWidget *parent)
    : QDialog(parent), m_services(std::move(services)), m_drivers(new QComboBox(this)), m_rate(new QLineEdit("33", this)),
      m_startStop(new QPushButton("Start", this)), m_framePlace(new QWidget(this)), m_videoPlace(new QWidget(this)),
      m_userHost(m_services.host),
      m_peripherals({m_services.newSource, [this] { return m_services.drivers; }, m_userHost, m_services.captureFolder,
                     [this] { return m_videoPlace; }, [] { return kCell; }, m_services.showFormats, [](bool) {}},
                    m_noOtherPeripherals)
{
    setWindowTitle("Video Capture Test");
    m_drivers->setObjectName(QString::number(kDrivers));
    m_rate->setObjectName(QString::number(kRate));
    m_startStop->setObjectName(QString::number(kStartStop));
    m_framePlace->setObjectName(QString::number(kFramePlace));
    m_framePlace->setMinimumSize(240, 180);
    // The text starts with the driver's index, which OnStartStop reads back. A device without a
    // name still gets an item, such as "3 -", so the indexes stay in step with m_services.drivers.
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
    button(kPreviewOn, "Preview On", 2, 0, [this] { VideoFunction(terminal::VideoPvw, le32s({1})); });
    button(kPreviewOff, "Preview Off", 2, 1, [this] { VideoFunction(terminal::VideoPvw, le32s({0})); });
    button(kFormat, "Format...", 2, 2, [this] { VideoFunction(terminal::VideoCfg, {}); });
    button(kStore, "Store Frame...", 2, 3, [this] { OnStore(); });
    // The template's button without an action, shown as one.
    button(kNothing, "", 3, 3, [] {});
    Item(kNothing)->setEnabled(false);
    grid->addWidget(m_framePlace, 4, 0, 1, 4);
    // The window's cells plus a margin of one cell on each side: right() is 1 + 30 - 1 = 30, so
    // the width is 32 * 8 = 256, and the height is 12 * 16 = 192.
    m_videoPlace->setMinimumSize((kVideoCells.right() + 2) * kCell.width(), (kVideoCells.bottom() + 2) * kCell.height());
    grid->addWidget(m_videoPlace, 5, 0, 1, 4);
    auto *ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    grid->addWidget(ok, 6, 0, 1, 4);
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_startStop, &QPushButton::clicked, this, &CVideoTest::OnStartStop);
    connect(m_rate, &QLineEdit::textChanged, this, [this](const QString &text) {
        std::vector<uint8_t> rate(2);
        platform::storeLe16(rate.data(), uint16_t(text.isEmpty() ? 33 : text.toUInt()));
        VideoFunction(terminal::VideoRate, rate);
    });
}

CVideoTest::~CVideoTest()
{
    // The image window has this dialog as its host and m_framePlace as its target, so it goes
    // while both still stand.
    m_frame.reset();
    VideoFunction(terminal::VideoClose, {});
}

bool CVideoTest::VideoFunction(int function, std::vector<uint8_t> arguments)
{
    // Only VideoWnd may run without an open window, as it is the call that makes one.
    if (function != terminal::VideoWnd && !Running())
        return false;
    // VideoPeripherals reads at fixed offsets and nothing here pads a short payload, so the
    // arguments must fill all that the function reads: 18 bytes after the number for VideoWnd,
    // four for VideoPvw, two for VideoRate.
    std::vector<uint8_t> payload(2);
    platform::storeLe16(payload.data(), kWindow);
    payload.insert(payload.end(), arguments.begin(), arguments.end());
    return m_peripherals.Video(function, payload, {});
}

QWidget *CVideoTest::Item(int id) const { return findChild<QWidget *>(QString::number(id)); }

void CVideoTest::OnStartStop()
{
    if (Running()) {
        VideoFunction(terminal::VideoClose, {});
    } else {
        // The item's leading number is the driver.
        const unsigned driver = m_drivers->currentText().section(' ', 0, 0).toUInt();
        // The four cell values fill bytes 0 to 15 and the driver bytes 16 and 17. Behind the
        // two-byte window number the driver lands at offset 18, where OpenVideoWnd looks for it.
        std::vector<uint8_t> open = le32s({uint32_t(kVideoCells.x()), uint32_t(kVideoCells.y()),
                                           uint32_t(kVideoCells.width()), uint32_t(kVideoCells.height())});
        open.resize(open.size() + 2);
        platform::storeLe16(&open[16], uint16_t(driver));
        VideoFunction(terminal::VideoWnd, open);
    }
    // The label follows the real state, so an open that fails leaves it at Start.
    m_startStop->setText(Running() ? "Stop" : "Start");
}

void CVideoTest::OnStore()
{
    const auto file = m_services.askFileName(m_services.captureFolder);
    CVideoWnd *video = Video();
    if (!file || !video)
        return;
    if (!video->VideoCapture(file->string(), CVideoCapture::kLocal, 0, CVideoCapture::Requester::User))
        return;
    // The old picture goes before the new one is made; assigning alone would build the new window
    // in m_framePlace while the old one still stood there.
    m_frame.reset();
    print::ui::CImgWnd::Request shown;
    shown.fileName = *file;
    shown.target = m_framePlace;
    shown.options = 0xF00;
    m_frame = std::make_unique<print::ui::CImgWnd>(static_cast<print::ui::ImageWindowHost &>(*this), shown);
}

void CVideoTest::done(int result)
{
    // QDialog sends accept, reject and the close button through done, so the capture stops when
    // the dialog is dismissed, even if the object lives on.
    VideoFunction(terminal::VideoClose, {});
    QDialog::done(result);
}

} // namespace video::ui

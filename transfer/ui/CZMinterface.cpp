/*
 * Shows the progress of a protocol engine, which reports through the ZmodemProgress calls while
 * this window only displays and counts. newFile() resets the figures of one file, position() and
 * fileDone() move them on, and error messages raise both the file's count and the total. The
 * figures go through refreshFigures(), which limits how often they are redrawn. Cancel asks the
 * engine to stop through the callback; the window can be closed only after finished() has been
 * called.
 */
#include "transfer/ui/CZMinterface.h"

#include "transfer/TransferFigures.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace transfer {

namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// %L1 groups the digits by the locale: 1234567 reads "1,234,567 bytes" in an English one.
QString sizeText(uint64_t bytes) { return QStringLiteral("%L1 bytes").arg(bytes); }

// Positions beyond this no longer fit the field; the rest of the window still updates.
constexpr uint64_t kLargestShownPosition = 99999999;

} // namespace

CZMinterface::CZMinterface(const QString &title, std::function<void()> onCancel, QWidget *parent)
    : QDialog(parent), m_onCancel(std::move(onCancel))
{
    setWindowTitle(title);
    auto *form = new QFormLayout;
    auto field = [&](const QString &label) {
        auto *l = new QLabel;
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(label, l);
        return l;
    };
    m_protocol = field(tr("Protocol:"));
    m_fileName = field(tr("File:"));
    m_fileCount = field(tr("File number:"));
    m_filePos = field(tr("Position:"));
    m_length = field(tr("Length:"));
    m_rate = field(tr("Rate:"));
    m_elapsed = field(tr("Elapsed:"));
    m_left = field(tr("Time left:"));
    m_blockLength = field(tr("Block length:"));
    m_tx = field(tr("Sent:"));
    m_rx = field(tr("Received:"));
    m_errors = field(tr("Errors (file):"));
    m_totalErrorsLabel = field(tr("Errors (total):"));
    m_skipped = field(tr("Skipped:"));
    m_bar = new QProgressBar;
    m_bar->setRange(0, 100);
    m_status = new QLabel;
    m_errorLine = new QLabel;
    m_errorLine->setStyleSheet(QStringLiteral("color: #b00000"));
    m_note = new QLabel;
    m_transaction = new QLabel;
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    // Cancel and the Close button that later replaces it both have the reject role, so this one
    // connection serves both.
    connect(buttons, &QDialogButtonBox::rejected, this, &CZMinterface::reject);

    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(m_bar);
    for (QLabel *l : {m_status, m_transaction, m_note, m_errorLine})
        top->addWidget(l);
    top->addWidget(buttons);
    m_errors->setText(QStringLiteral("0"));
    m_totalErrorsLabel->setText(QStringLiteral("0"));
    m_skipped->setText(QStringLiteral("0"));
    setMinimumWidth(460);
}

// Escape and the window's own close button arrive here as well, so none of them can close the
// window during a transfer. Pressing Cancel again before the end calls m_onCancel again, so the
// callback must bear repeated calls.
void CZMinterface::reject()
{
    // Cancel stops the transfer; the window closes when the engine has finished.
    if (m_done) {
        QDialog::reject();
        return;
    }
    m_cancelled = true;
    if (m_onCancel)
        m_onCancel();
}

// Both error kinds replace the error line and are kept in m_reason, which finished() quotes after
// a failure. Only Error raises the counters; ErrorUncounted leaves them as they are.
void CZMinterface::message(MessageKind kind, std::string_view text)
{
    switch (kind) {
    case MessageKind::Status: m_status->setText(qs(text)); break;
    case MessageKind::Error:
        ++m_fileErrors;
        ++m_totalErrors;
        m_errors->setNum(m_fileErrors);
        m_totalErrorsLabel->setNum(m_totalErrors);
        m_errorLine->setText(qs(text));
        m_reason = qs(text);
        break;
    case MessageKind::ErrorUncounted:
        m_errorLine->setText(qs(text));
        m_reason = qs(text);
        break;
    case MessageKind::Note: m_note->setText(qs(text)); break;
    case MessageKind::Transaction: m_transaction->setText(qs(text)); break;
    }
}

void CZMinterface::txLine(std::string_view text) { m_tx->setText(qs(text)); }
void CZMinterface::rxLine(std::string_view text) { m_rx->setText(qs(text)); }
void CZMinterface::protocol(std::string_view text) { m_protocol->setText(qs(text)); }
void CZMinterface::blockLength(unsigned length) { m_blockLength->setNum(int(length)); }

// Starts a new file's figures; the total errors and the skipped count run on over the whole
// transfer. With an expected count of 5 the second file shows "2/5", with 0 just "2". A length of
// 0 is treated like an unknown one. Length, start time and position must be set before the
// refresh, which computes from all three.
void CZMinterface::newFile(std::string_view name, uint64_t length, int64_t, unsigned number, unsigned expected)
{
    m_fileName->setText(qs(name));
    m_fileCount->setText(expected ? QStringLiteral("%1/%2").arg(number).arg(expected) : QString::number(number));
    m_fileLength = length;
    m_length->setText(length == 0 || length == kUnknownLength ? tr("unknown") : sizeText(length));
    m_fileStart = Clock::now();
    m_fileErrors = 0;
    m_errors->setNum(0);
    m_pos = 0;
    refreshFigures(true);
}

void CZMinterface::position(uint64_t pos)
{
    m_pos = pos;
    // Position 0 marks a start, so it is drawn at once even if the last update was a moment ago.
    refreshFigures(pos == 0);
}

void CZMinterface::refreshFigures(bool force)
{
    const auto now = Clock::now();
    const bool known = m_fileLength != 0 && m_fileLength != kUnknownLength;
    // A position beyond a known length is held at the length, so the figures do not run past the
    // file's end.
    const uint64_t pos = known ? std::min(m_pos, m_fileLength) : m_pos;
    // At most one redraw a second, except when forced or when a known length is reached: at 5000
    // of 5000 bytes the last figures appear at once instead of staying at the previous update.
    if (!force && now - m_lastUpdate < std::chrono::seconds(1) && (!known || pos < m_fileLength))
        return;
    m_lastUpdate = now;
    const double elapsed = std::chrono::duration<double>(now - m_fileStart).count();
    // A larger position leaves the last text standing, while rate, times and bar go on.
    if (pos <= kLargestShownPosition)
        m_filePos->setText(sizeText(pos));
    // An average since the file began, not the speed of the moment.
    m_rate->setText(QStringLiteral("%1 bps").arg(bitsPerSecond(pos, elapsed)));
    m_elapsed->setText(QString::fromStdString(clockText(uint64_t(elapsed))));
    // Without a known length there is nothing to count down to, so the field is emptied.
    m_left->setText(known ? QString::fromStdString(clockText(secondsLeft(elapsed, pos, m_fileLength))) : QString());
    m_bar->setValue(percentDone(pos, m_fileLength));
}

void CZMinterface::fileDone(uint64_t finalSize)
{
    // The position line still stops at the announced length if the final size is larger; the
    // status below shows the final size itself.
    m_pos = finalSize;
    refreshFigures(true);
    m_status->setText(tr("File complete: %1").arg(sizeText(finalSize)));
}

void CZMinterface::skipped(std::string_view name)
{
    m_skipped->setNum(++m_skippedCount);
    m_note->setText(tr("Skipped: %1").arg(qs(name)));
}

void CZMinterface::finished(uint64_t bytes, bool success)
{
    // From here on reject() really closes the window.
    m_done = true;
    m_success = success;
    m_status->setText(success ? tr("Transfer complete, %1 on the line").arg(sizeText(bytes))
                      : m_reason.isEmpty() ? tr("Transfer failed")
                                           : tr("Transfer failed: %1").arg(m_reason));
    // Replaces Cancel by Close in the same button box, so the connection made in the constructor
    // still applies.
    if (auto *b = findChild<QDialogButtonBox *>())
        b->setStandardButtons(QDialogButtonBox::Close);
}

} // namespace transfer

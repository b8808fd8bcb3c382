// The progress window of a ZMODEM, YMODEM or XMODEM transfer: every step, the counters,
// times and rates, and a Cancel button that stops the engine.
#pragma once

#include "transfer/ZmodemProgress.h"

#include <QDialog>

#include <chrono>
#include <functional>

class QLabel;
class QProgressBar;

namespace transfer {

class CZMinterface final : public QDialog, public ZmodemProgress {
public:
    // title: what the transfer does ("Receiving files", "Sending files"); onCancel stops it.
    CZMinterface(const QString &title, std::function<void()> onCancel, QWidget *parent = nullptr);

    void message(MessageKind kind, std::string_view text) override;
    void txLine(std::string_view text) override;
    void rxLine(std::string_view text) override;
    void protocol(std::string_view text) override;
    void blockLength(unsigned length) override;
    void newFile(std::string_view name, uint64_t length, int64_t time, unsigned number,
                 unsigned expected) override;
    void position(uint64_t pos) override;
    void fileDone(uint64_t finalSize) override;
    void skipped(std::string_view name) override;
    void finished(uint64_t bytes, bool success) override;
    // How the transfer ended: whole, or stopped by the user's Cancel.
    bool succeeded() const { return m_done && m_success; }
    bool cancelled() const { return m_cancelled; }


private:
    using Clock = std::chrono::steady_clock;
    void refreshFigures(bool force);
    void reject() override;

    std::function<void()> m_onCancel;
    QLabel *m_protocol, *m_fileName, *m_fileCount, *m_filePos, *m_length, *m_rate, *m_elapsed,
        *m_left, *m_tx, *m_rx, *m_errors, *m_totalErrorsLabel, *m_skipped, *m_blockLength,
        *m_status, *m_errorLine, *m_note, *m_transaction;
    QProgressBar *m_bar;
    Clock::time_point m_fileStart = Clock::now(), m_lastUpdate{};
    uint64_t m_pos = 0, m_fileLength = 0;
    int m_fileErrors = 0, m_totalErrors = 0, m_skippedCount = 0;
    bool m_done = false, m_success = false, m_cancelled = false;
    QString m_reason; // the last error told: why a failed transfer ended
};

} // namespace transfer

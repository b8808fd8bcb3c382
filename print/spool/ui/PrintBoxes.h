// The windows of printing: the capture's status box with the page being received, and the
// progress box of a running copy, whose Cancel stops the spooler's job.
#pragma once

#include <QPointer>
#include <QProgressDialog>

#include <cstdint>
#include <functional>
#include <string>

namespace print::ui {

class PrintBoxes {
public:
    explicit PrintBoxes(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    ~PrintBoxes();
    PrintBoxes(const PrintBoxes &) = delete;
    PrintBoxes &operator=(const PrintBoxes &) = delete;

    bool hasStatusBox() const { return !m_status.isNull(); }
    void openStatusBox();
    void showPrintStatus(uint32_t page);
    void closeStatusBox();

    void beginProgress(const std::string &printer);
    void reportProgress(uint64_t done, uint64_t size);
    void endProgress();

private:
    std::function<void()> m_cancel;
    QPointer<QProgressDialog> m_status, m_progress;
};

} // namespace print::ui

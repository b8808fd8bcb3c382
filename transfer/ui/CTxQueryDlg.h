// The question before a transfer of the two-pane dialog: how many files, how large, how long
// at the rate measured last time, between which folders, with which translation, and what
// happens to targets that exist (skip, replace or ask).
#pragma once

#include "transfer/FtxTranslate.h"

#include <QDialog>

#include <cstdint>
#include <string>

class QButtonGroup;

namespace transfer {

class CTxQueryDlg final : public QDialog {
public:
    // storedRate: bits per second of the last transfer, 0 when none was measured.
    CTxQueryDlg(unsigned files, uint64_t totalBytes, const std::string &firstPath, const std::string &secondPath,
                int translation, uint16_t options, uint32_t storedRate, QWidget *parent = nullptr);
    // The options bits of the chosen rule: skip 0x0002, replace 0x0001, ask 0x0080.
    uint16_t GetTargetFlags() const;
    int translation() const;

private:
    QButtonGroup *m_translation, *m_rule;
};

// "hh:mm:ss" of the time the bytes take at the rate; empty without a rate.
std::string EstimatedTimeText(uint64_t bytes, uint32_t bitsPerSecond);

} // namespace transfer

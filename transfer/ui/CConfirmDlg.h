// The replace prompt: both files with size, date and time; Replace, Resume (when the source
// is at least as large as the target), Skip or Cancel.
#pragma once

#include "transfer/TransferOwner.h"

#include <QDialog>

#include <cstdint>
#include <functional>

namespace transfer {

class CConfirmDlg final : public QDialog {
public:
    CConfirmDlg(const FileFacts &source, const FileFacts &target, bool resumeAllowed, QWidget *parent = nullptr);
};

// Runs the prompt (runPrompt gives its end code) and turns the answer into the options word,
// the follow-up through askForAll; the seconds spent go to *promptSeconds. The answer for the
// engine.
ReplaceAnswer FtxAskReplace(uint16_t &options, unsigned *promptSeconds, bool lastFile,
                            const std::function<int()> &runPrompt, const std::function<bool(int text)> &askForAll);

// "size date time" of one side of the prompt.
QString FileFactsLine(const FileFacts &facts);

} // namespace transfer

// The questions a list transfer asks a person: whether to cancel, whether to go on after a
// failed file, the engine's retry and partial-file questions, the replace prompt and the
// failure report. The dialog asks through this interface so that a test can answer.
#pragma once

#include "transfer/TransferOwner.h"

#include <string>

class QWidget;

namespace transfer {

class TransferPrompts {
public:
    virtual ~TransferPrompts() = default;
    // Yes/No with No the default; true for Yes.
    virtual bool confirmCancel(const std::string &text) = 0;
    // OK/Cancel with a box that stops further questions; true for OK.
    virtual bool askContinue(const std::string &text, bool *stopAsking) = 0;
    virtual bool askRetry(const std::string &text) = 0;
    virtual bool askRemovePartial(const std::string &text) = 0;
    // The replace prompt (CConfirmDlg): its end code.
    virtual int askReplace(const FileFacts &source, const FileFacts &target, bool offerResume) = 0;
    // The follow-up after replace or skip: does the answer hold for the rest.
    virtual bool askForAll(const std::string &text) = 0;
    // A failed file; offerNoPrompt adds "do not show again". True when ticked.
    virtual bool showError(const std::string &text, bool offerNoPrompt) = 0;
};

// The questions as message boxes and the replace prompt, over the given window.
class QtTransferPrompts final : public TransferPrompts {
public:
    explicit QtTransferPrompts(QWidget *parent) : m_parent(parent) {}
    bool confirmCancel(const std::string &text) override;
    bool askContinue(const std::string &text, bool *stopAsking) override;
    bool askRetry(const std::string &text) override;
    bool askRemovePartial(const std::string &text) override;
    int askReplace(const FileFacts &source, const FileFacts &target, bool offerResume) override;
    bool askForAll(const std::string &text) override;
    bool showError(const std::string &text, bool offerNoPrompt) override;

private:
    QWidget *m_parent;
};

} // namespace transfer

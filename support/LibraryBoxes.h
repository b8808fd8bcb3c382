// The one way the library's core shows a message box. The core links no widgets: the dialogs
// layer installs the handler that really shows boxes (with their time-out). Until one is
// installed, and whenever no one can answer (headless runs), a box answers with its default
// button, as a timed box does when its time runs out.
#pragma once

#include "support/QscInetExport.h"

#include <string>

// Message-box type bits and answers, with the numbers the callers and stored choices use.
namespace msgbox {
inline constexpr unsigned kOk = 0x0, kOkCancel = 0x1, kAbortRetryIgnore = 0x2, kYesNoCancel = 0x3,
                          kYesNo = 0x4, kRetryCancel = 0x5;
inline constexpr unsigned kDefButton2 = 0x100, kDefButton3 = 0x200;
inline constexpr unsigned kIconStop = 0x10, kIconQuestion = 0x20, kIconExclamation = 0x30,
                          kIconInformation = 0x40;
inline constexpr int kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6,
                     kIdNo = 7;
} // namespace msgbox

// Shows text with the buttons of type; closes itself after timeoutMs (0: never) with the
// default button's answer. Returns the answer.
using LibraryBoxHandler = int (*)(const std::string &text, unsigned type, unsigned timeoutMs);

// Installs the handler (null: back to answering with the default button). Returns the old one.
QSC_INET_API LibraryBoxHandler SetLibraryBoxHandler(LibraryBoxHandler handler);

// Shows a box through the installed handler.
QSC_INET_API int ShowLibraryBox(const std::string &text, unsigned type, unsigned timeoutMs = 0);

// Copying and comparing files behind a progress box. Sizes are 64-bit; holes of sparse
// files are skipped (a copy keeps them as holes), so large sparse files go fast.
#pragma once

#include "support/QscInetExport.h"

#include <string_view>

class CMsgDlg;

// AuxCopyFile flags: the low three bits say what happens to an existing (non-empty) target.
inline constexpr unsigned _COPY_REPLACE = 0, _COPY_SKIP = 1, _COPY_PROMPT = 2;
// Failures are shown in a message box as well.
inline constexpr unsigned _COPY_SHOW_ERRORS = 0x80;

// True when both files exist, are not empty, are the same size and hold the same bytes. A
// comparison the user cancels in its progress box gives false.
QSC_INET_API bool CmpFiles(std::string_view first, std::string_view second);

// True when every byte of the source was copied. box (may be null) shows the progress and
// can cancel the copy.
QSC_INET_API bool AuxCopyFile(std::string_view source, std::string_view target, CMsgDlg *box, unsigned flags);

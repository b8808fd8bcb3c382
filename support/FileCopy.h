// Copying and comparing files behind a progress box. Sizes are 64-bit; holes of sparse
// files are skipped (a copy keeps them as holes), so large sparse files go fast.
#pragma once

#include "support/QscInetExport.h"

#include <cstdint>
#include <memory>
#include <string>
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

// The library's forced progress box of a file operation (the library's own template, a Cancel
// button setting *cancelled): line 0 the first file and its size, line 1 the second, and the
// copy animation. None where no window can be shown.
QSC_INET_API std::unique_ptr<CMsgDlg> OpenFileProgressBox(const char *title, int *cancelled, const std::string &first,
                                                          uint64_t size, const std::string &second);
// The texts and the animation of such a box: line 0 the first file and its size, line 1 the
// second, lines 2 and 3 empty.
QSC_INET_API void ShowFileProgressTexts(CMsgDlg &box, const std::string &first, uint64_t size,
                                        const std::string &second);
// Between blocks: lets the box's Cancel be pressed, then shows the progress and the time to go
// of the work begun at the tick start; false when the user cancelled.
QSC_INET_API bool FileProgress(CMsgDlg &box, const int &cancelled, uint64_t start, uint64_t done, uint64_t all);

// The library's message boxes: every box of the library and of the program goes through
// them. A box closes itself after the box time-out with its default button's answer (so an
// unattended station never hangs on a question), the start-up logo steps out of the topmost
// layer meanwhile, and each box and its answer are recorded in a trace text.
#pragma once

#include "support/QscInetExport.h"

#include <cstdint>
#include <string>
#include <string_view>

class QDialog;

// Box types, answers and system error codes keep the numbers callers and traces use; see
// LibraryBoxes.h (msgbox::) for the names.
inline constexpr unsigned kMsgIconInformation = 0x40;

// While one lives, the boxes shown carry caption as their title instead of the program's name:
// a window of its own (the form designer) names the questions it asks. Main thread only.
class QSC_INET_API BoxCaption {
public:
    explicit BoxCaption(std::string caption);
    ~BoxCaption();
    BoxCaption(const BoxCaption &) = delete;
    BoxCaption &operator=(const BoxCaption &) = delete;

private:
    std::string m_previous;
};

// Seconds after which ZAV_MessageBox boxes close themselves (0: never).
QSC_INET_API void SetMsgBoxTimer(unsigned seconds);
// That time-out in milliseconds (0: never), for boxes of the program's own that close with it.
QSC_INET_API unsigned MsgBoxTimeoutMs();
// The record of the most recent timed box.
QSC_INET_API std::string GetMsgBox_Traces();

// The answer of the default button: MB_DEFBUTTONn picks button n, or the last one when n is
// larger than the box's count of buttons.
QSC_INET_API int DefaultMsgAnswer(unsigned type);
// "0x%08x - <name>" of the type's buttons / of an answer, into out; returns its text (null
// without out).
QSC_INET_API const char *FormatMsgButtons(std::string *out, unsigned type);
QSC_INET_API const char *FormatMsgAnswer(std::string *out, int answer);

// Shows the box and returns the answer, or the default answer after timeoutMs (0: never).
QSC_INET_API int ZAV_TimedMsgBox(std::string_view text, unsigned type, unsigned helpId, unsigned timeoutMs);
// The same with the text of stringId in the current resources; with format, its "%s" becomes
// the calling program's application name. -1 for a missing or empty text.
QSC_INET_API int ZAV_TimedMsgBox(uint32_t stringId, unsigned type, unsigned helpId, bool format,
                                 unsigned timeoutMs);

// ZAV_TimedMsgBox with the box time-out, the logo out of the topmost layer meanwhile.
QSC_INET_API int ZAV_MessageBox(std::string_view text, unsigned type, unsigned helpId = 0);
QSC_INET_API int ZAV_MessageBox(uint32_t stringId, unsigned type, unsigned helpId, bool format);

// Runs the dialog modally with the logo out of the topmost layer; 0 for a null dialog.
QSC_INET_API int ZAV_DoModal(QDialog *dialog);
// ZAV_DoModal with the library's resources current.
QSC_INET_API int DLL_DoModal(QDialog *dialog);

// A text of the library's own table into out; a missing one is reported (format 50000).
QSC_INET_API bool DLL_LoadString(uint32_t id, std::string &out);
QSC_INET_API int DLL_MessageBox(std::string_view text, unsigned type, unsigned helpId = 0);
// ZAV_MessageBox by id with the library's resources current.
QSC_INET_API int DLL_MessageBox(uint32_t stringId, unsigned type, unsigned helpId, bool format);

// Tells which resource (formatId: 50000 a string, 50001 a dialog) was not found in which
// module; the answer, or 1 when the format itself is missing.
QSC_INET_API int DLL_ResNotFound_ErrorMsgBox(uint32_t formatId, uint32_t resourceId, unsigned type);

// Builds "<prefix>\n<system text> - dwError=0x%08x (%u)" for the error number, shows it with
// the information icon when show is set, appends it to out when given; returns code (0 at
// once for 0). There is no network provider with its own errors here: the network flag gives
// the system's text as well.
QSC_INET_API uint32_t ShowLastError(uint32_t code, const char *prefix, bool show, bool network, std::string *out);
// The same for the calling thread's errno.
QSC_INET_API uint32_t ShowLastError(const char *prefix, bool show, bool network, std::string *out);

// The one list of the program's string tables; see ProgramStrings.h.
#include "app/frame/ProgramStrings.h"

#include "shell/ShellStrings.h"
#include "app/frame/CaptureStrings.h"
#include "shell/ui/DialogStrings.h"
#include "app/frame/FrameStrings.h"
#include "app/printing/PrinterDataDump.h"
#include "app/printing/PrinterSelection.h"
#include "app/settings/SettingsStrings.h"
#include "print/image/ImageStrings.h"
#include "print/image/ui/CPrtTestDlg.h"
#include "print/media/MediaCodes.h"
#include "print/winprt/WinPrtText.h"
#include "serial/modem/ModemStrings.h"
#include "serial/modem/ui/ModemDialogs.h"
#include "serial/phonebook/PhoneBookStrings.h"
#include "serial/qcom/QcomStrings.h"
#include "serial/ui/DialDialogs.h"
#include "serial/ui/SerialDialogs.h"
#include "session/SessionStrings.h"
#include "connection/ui/SessionDialogs.h"
#include "support/DialogStrings.h"
#include "support/SupportStrings.h"
#include "terminal/EmulationDumpStrings.h"
#include "terminal/ui/TerminalStrings.h"

namespace app::ui {

// The calls run one after another, and an exception from one leaves the function at once, so the
// tables after it are not added. A new module's table needs its call here; otherwise a number it
// shares with another table goes unnoticed until that table is added elsewhere.
void RegisterProgramStrings()
{
    support::strings::registerSupportStrings();
    support::dialogs::registerDialogStrings();
    RegisterShellStrings();
    RegisterDialogStrings();
    // Repeating the whole list is harmless for this table because RegisterFrameStrings keeps its
    // own once flag. A function added to this list has to tolerate repeated calls in the same way.
    RegisterFrameStrings();
    RegisterDiagnosticsStrings();
    RegisterCaptureStrings();
    RegisterPrinterStrings();
    RegisterPrinterDataDumpStrings();
    RegisterSettingsStrings();
    session::registerSessionStrings();
    connection::ui::RegisterSessionDialogs();
    terminal::RegisterEmulationDumpStrings();
    terminal::ui::RegisterTerminalStrings();
    serial::ui::RegisterSerialDialogs();
    serial::ui::RegisterDialDialogs();
    serial::modem::RegisterModemStrings();
    serial::modem::ui::RegisterModemDialogs();
    serial::phonebook::RegisterPhoneBookStrings();
    serial::qcom::RegisterQcomStrings();
    print::RegisterImageStrings();
    // Called on the class itself, so the texts are added without creating the dialog.
    print::ui::CPrtTestDlg::RegisterStrings();
    print::winprt::RegisterWinPrtStrings();
    media::RegisterMediaStrings();
}

} // namespace app::ui

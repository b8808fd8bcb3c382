// The demo host's commands that drive the work station, and what it makes of the answers:
//   "title"  sets the main window's host title,
//   "mouse"  switches mouse reporting on and asks where the pointer is (a 9-byte report),
//   "run"    asks the work station to run the demo program (EXE_APP) with arguments a shell
//            would take apart, and waits for its result typed as "%04x\r",
//   "exec COMMAND" asks the work station to run the command line as typed (EXE_APP), the same way,
//   "edit FILE" asks the work station to run the demo program on its copy of the host file FILE
//            (in capitals, as the host names its files; EXE_APP with host file arguments) and
//            to send the copy back after it; the same answer,
//   "putfile" sends the host's welcome file to the PC's transfer folder (FTX_REC),
//   "getfile" fetches it back from there under another host name (FTX_SEND); both wait for
//            the result typed as "%04x\r",
//   "putfile caption", "putfile hidden" send it again asking the user about the file already
//            there, with the transfer's progress as a caption only or hidden behind a box of
//            its own; the same answer,
//   "form"   opens a form over the remote GUI (the demo host's DemoForm serves it),
//   "pick"   opens the picking form over the remote GUI: a combo box, a list, a spin button,
//   "sz"     sends the welcome file with lrzsz's sz (ZMODEM) on the session's line; the prompt
//            comes when sz has ended,
//   "rz"     sends the host's batch (the welcome file and the batch file beside it) with sz,
//            which starts with ZMODEM's batch command ("rz" CR),
//   "rb"     sends the same batch with lrzsz's sb (YMODEM) after the YMODEM batch command
//            ("rb" CR), which a work station takes on a serial line only,
//   "zmodem rec ..." (the work station's command line for the host's ZMODEM receive) receives
//            files with lrzsz's rz on the line (the serial host runs it),
//   "resources" runs the form of the host's resource script over the remote GUI,
//   "sound"  plays the host's chime over the remote GUI,
//   "video"  asks for the work station's video drivers and a video window over the remote GUI,
//   "window" opens two child terminals over the window-manager link, one with the small caption
//            along its top and one down its left edge; the second takes the output,
//   "select 1", "select 2" make that window the output window again,
//   "picture" shows the host's picture in the terminal view (NewPicture) at column 10, row 4,
//   "print"  prints a page: print-on (the terminal's mc5, ESC d #), the page ending in a form
//            feed, print-off (mc4, DC4); "print start" sends the page without the print-off,
//            so the job stays open until the next "print"; "print line" sends a job of one
//            line with no form feed at its end, which the work station ends after its delay.
// The demo program is found by ORVEXWS_DEMO_APP, else beside the demo host.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace demohost {

inline constexpr std::string_view kDemoTitle = "ORVEX demo host";
// The arguments "run" gives the demo program: each must reach it as one literal argument.
inline constexpr std::string_view kDemoRunArguments = "hello; rm -rf ~ $(touch pwned) \"a b\" 'q'";
// What the demo program exits with, so the host can tell its result from a refusal (ffff).
inline constexpr int kDemoAppExitCode = 7;

// The page "print" sends, as the printer receives it.
inline constexpr std::string_view kDemoPrintPage = "ORVEX demo host\r\nTest page\r\n\f";
// The job "print line" sends: no form feed ends it.
inline constexpr std::string_view kDemoPrintLine = "ORVEX demo host: one line\r\n";

std::string DemoAppPath();

// Where "picture" puts the picture's top left corner, in cells of the view.
inline constexpr int kDemoPictureColumn = 10, kDemoPictureRow = 4;

// The files of "putfile" and "getfile": host names, and the PC name inside the transfer folder.
inline constexpr std::string_view kDemoHostFile = "DEMO/WELCOME.TXT", kDemoReturnedFile = "DEMO/RETURNED.TXT",
                                  kDemoPcFile = "welcome.txt";
inline constexpr std::string_view kDemoWelcomeText = "Welcome to the ORVEX demo host.\r\nThis file came by FTX.\r\n";

// What a host sends once the user has logged in (ACCANDPRG): the account, the program it runs
// and the account's number, a single byte on the wire.
inline constexpr std::string_view kDemoProgram = "SHELL";
inline constexpr uint8_t kDemoAccountNumber = 42;
std::string AccountReport(std::string_view account);

// The stream for one of the commands above (with the prompt after it), or nothing.
std::optional<std::string> DemoHostCommand(std::string_view command, std::string_view account);
// The commands that start a program on the work station, which types its answer code back.
bool AnswersTyped(std::string_view command);

// What a command runs on the session's line: lrzsz's sz with the welcome file for "sz", sz or sb
// with the batch for "rz" and "rb", its rz for "zmodem rec ..."; and what the host writes to the
// line before the program starts (the batch command a YMODEM sender does not send itself).
// No program for the other commands.
struct LineCommand {
    std::vector<std::string> argv;
    std::string announce;
};
LineCommand LineProgramOf(std::string_view command, const std::string &welcomeFile);

// The second file of the host's batches, beside the welcome file (and listed before it): every
// byte value, longer than a block of either protocol and no whole number of them.
std::filesystem::path BatchFileBeside(const std::filesystem::path &welcomeFile);
bool WriteBatchFile(const std::filesystem::path &welcomeFile);

// A mouse report packet as text ("mouse report: column 5, row 3, status 0x00"), or nothing when
// the bytes are no whole report with a right check byte.
std::optional<std::string> DescribeMouseReport(std::string_view bytes);

// What the work station typed, without the window manager's answer frames (0xEE, the frame's
// length at 8); a frame cut between two reads is kept until its end comes.
class WindowAnswers {
public:
    std::string Drop(std::string_view bytes);

private:
    std::string m_pending;
};

} // namespace demohost

/*
 * Keeps the built-in texts of the exchange in one table and looks them up by number. The table
 * joins the program's shared string resources once, and qcomText sees to that itself, so a caller
 * need not register anything first.
 */
#include "serial/qcom/QcomStrings.h"

#include "platform/resources.h"

#include <mutex>

namespace serial::qcom {
namespace {

// Entries written as plain numbers lie above kAnswerBase: the text for result n = 73 is 7499 + 73
// = 7572.
constexpr platform::resources::StringEntry kStrings[] = {
    {kTitleConnect, "Connecting to the QCOM server"},
    {kTitleEnd, "Ending the QCOM session"},
    {kPermissionLetters, "ACSRDE"},
    {kIdentifying, "Identifying with the QCOM server..."},
    {kCommandLine, "Sending a command to the QCOM server..."},
    {kTerminalLine, "Starting the terminal session"},
    {kEndingLine, "Ending the session"},
    {7538, "The server has no free line for this session."},
    {7539, "The server refused the session for this account."},
    {7540, "The server asks for a %s transfer, which this work station does not start here."},
    {7549, "Terminal class %s is not set up on the server."},
    {7550, "The QCOM server gave an answer this work station does not know."},
    {7552, "The server does not support terminal class %s."},
    {7553, "Check the emulation of the session profile."},
    {7564, "The account %s is not allowed on this server."},
    {7565, "The password %s was not accepted."},
    {7572, "The server is shutting down."},
    {kQueryLine1, "Asking the QCOM server for the permissions..."},
    {kQueryLine2, "Reading the permissions"},
    {kIdentFailed, "The QCOM server did not identify itself."},
    {kNoCode, "The QCOM session could not be started."},
};
static_assert(platform::resources::idsAreUnique(kStrings));

} // namespace

void RegisterQcomStrings()
{
    static std::once_flag once;
    std::call_once(once, [] { platform::resources::addStrings(platform::resources::Module::Program, "QCOM", kStrings); });
}

std::string qcomText(uint32_t id, std::string_view argument)
{
    RegisterQcomStrings();
    const auto text = platform::resources::findText(id);
    if (!text)
        return "QCOM message " + std::to_string(id);
    std::string out(*text);
    // Only the first marker is replaced and the inserted argument is not searched again, so a "%s"
    // inside it stays as typed. With the default argument the marker just disappears.
    if (const size_t at = out.find("%s"); at != std::string::npos)
        out.replace(at, 2, argument);
    return out;
}

} // namespace serial::qcom

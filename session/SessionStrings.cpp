// English texts of the session wire. Their format arguments are fixed by the callers.
#include "session/SessionStrings.h"

#include "platform/resources.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace session {
namespace {

using platform::resources::StringEntry;

constexpr StringEntry kStrings[] = {
    {500, "The server does not support the request %s."},
    {514, "Cannot connect to the server %s at %s:%u."},
    {521, "Resuming the session with %s %s"},
    {522, "Negotiating encryption with %s %s"},
    {594, "Opening the remote GUI channel with %s %s"},
    {2007, "The server %s does not answer (%s)."},
    {4018, "The network is not available."},
    {4035, "The socket function %s is missing (library %04x %s)."},
    {4036, "The socket function %s is not available."},
    {7018, "Reading the session list of %s %s"},
    {33464, "No answer from the server %s (%s)."},
    {62003, " (%d s)"},
    {62004, "Looking for the server %s %s"},
    {62005, "Starting the session on %s %s"},
    {62006, "Ending the session on %s %s"},
    {62007, "Looking for sessions on %s %s"},
    {62008, "Connecting to the session on %s %s"},
    {62024, "%d seconds left"},
    {62123, "Reading the host folder on %s %s"},
    {641, "The link to %s (%s:%u) cannot be encrypted with %s (%u). Continue without encryption?"},
    {62027, "The network is down."},
    {62028, "A buffer address is not valid."},
    {62029, "An argument is not valid."},
    {62030, "Too many open sockets."},
    {62031, "Too many open files."},
    {62032, "The operation would block."},
    {62033, "An operation is in progress."},
    {62034, "The operation is already in progress."},
    {62035, "The handle is not a socket."},
    {62036, "A destination address is required."},
    {62037, "The message is too long."},
    {62038, "The protocol is not supported."},
    {62039, "The protocol option is not available."},
    {62040, "The address family is not supported."},
    {62041, "The protocol family is not supported."},
    {62042, "The socket type is not supported."},
    {62043, "The operation is not supported."},
    {62045, "The address is already in use."},
    {62046, "The address is not available."},
    {62047, "The connection was aborted."},
    {62048, "No buffer space is available."},
    {62049, "The socket is already connected."},
    {62050, "The socket is not connected."},
    {62051, "The connection timed out."},
    {62052, "The connection was refused."},
    {62053, "The connection was lost."},
    {62054, "The socket was shut down."},
    {62056, "The socket layer is not started."},
    {62057, "Not enough memory."},
    {62058, "The connection was reset by the peer."},
    {62059, "Unknown socket error."},
};
static_assert(platform::resources::idsAreUnique(kStrings));

} // namespace

void registerSessionStrings()
{
    static std::once_flag once;
    std::call_once(once, [] { platform::resources::addStrings(platform::resources::Module::Program, "session", kStrings); });
}

std::string_view sessionText(uint32_t id)
{
    registerSessionStrings();
    return platform::resources::text(id);
}

std::string formatSessionText(uint32_t id, ...)
{
    const std::string_view format = sessionText(id);
    char buf[1024];
    if (format.empty()) {
        std::snprintf(buf, sizeof buf, "MessageBox Error: (ID=%u) not found!!", id);
        return buf;
    }
    const std::string fmt(format);
    va_list args;
    va_start(args, id);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::vsnprintf(buf, sizeof buf, fmt.c_str(), args);
#pragma GCC diagnostic pop
    va_end(args);
    return buf;
}

} // namespace session

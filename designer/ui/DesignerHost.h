// What the designer asks of the host connection: commands run on the host, files sent to it
// through the terminal's transfer, and the remote GUI's local creators that run a form live as
// a test. The program gives it while a session is up; tests give fakes.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace designer {
class LocalCreators;
}

namespace designer::ui {

class DesignerShell;

class DesignerHost {
public:
    virtual ~DesignerHost() = default;

    // The host connection is up.
    virtual bool Connected() const = 0;
    // Connected, the terminal view exists and the profile names a host account.
    virtual bool CanSend() const = 0;
    // Runs a command on the host: its exit code, the host's status when that is not 0, -1 when
    // the exchange fails (error says why, when it can).
    virtual int RunOnHost(const std::string &command, std::string &error) = 0;
    // Sends a local file under the host name through the terminal view's transfer; the
    // transfer reports its own errors. False when it did not run or failed.
    virtual bool SendFile(const std::string &localPath, const std::string &hostName) = 0;

    // The remote GUI's executor, through which a form runs live; none without one. For a
    // preview, an executor of the program's own that needs no host.
    virtual LocalCreators *LiveCreators(bool preview) = 0;
    // Calls ended once, from the event loop, when the user closes the live form that these
    // creators (from LiveCreators) made.
    virtual void WatchLiveForm(LocalCreators &creators, int window, std::function<void()> ended) = 0;
    // Closes the live form (and stops watching it).
    virtual void CloseLiveForm(int window) = 0;
};

// Sends a local file to the host under a name: when the host lists a file of that name
// already, the user is asked first, and No sends nothing. A name that is no host file name is
// refused with a message. False when nothing was sent.
bool SendToHost(DesignerHost &host, DesignerShell &shell, QWidget *owner, const std::string &localPath,
                const std::string &hostName);

} // namespace designer::ui

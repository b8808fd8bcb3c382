/*
 * Puts MCI commands and error numbers into words for people. describe() joins a command's text and
 * its separately held file name into one line for reading, and mciErrorText looks an error number
 * up in a fixed table. Neither changes any state.
 */
#include "print/media/MciChannel.h"

#include <utility>

namespace media {

std::string MciCommand::describe() const
{
    if (element.empty())
        return text;
    // open <element> ...; save <alias> <element> ...
    const bool save = text.rfind("save ", 0) == 0;
    // `at` is the blank after which the rest of the command begins: the first one for "open", the
    // second for "save", whose alias comes before the file. "save x wait" with a.wav is cut at 6
    // and becomes save x "a.wav" wait.
    size_t at = text.find(' ');
    if (save && at != std::string::npos)
        at = text.find(' ', at + 1);
    const std::string quoted = " \"" + element + "\"";
    // Nothing follows the verb or alias, as in "save x", so the file goes at the end.
    if (at == std::string::npos)
        return text + quoted;
    return text.substr(0, at) + quoted + text.substr(at);
}

std::string mciErrorText(uint32_t error)
{
    static const std::pair<uint32_t, const char *> kTexts[] = {
        {kMciErrUnrecognizedKeyword, "The driver cannot recognize the specified command parameter."},
        {kMciErrUnrecognizedCommand, "The driver cannot recognize the specified command."},
        {kMciErrHardware, "There is a problem with your media device."},
        {kMciErrInvalidDeviceName, "The specified device is not open or is not recognized by MCI."},
        {kMciErrOutOfMemory, "There is not enough memory available for this task."},
        {kMciErrCannotLoadDriver, "The specified device driver could not be loaded."},
        {kMciErrMissingParameter, "The specified command requires a parameter."},
        {kMciErrFileNotFound, "Cannot find the specified file."},
        {kMciErrDeviceNotReady, "The device is not ready."},
        {kMciErrOutOfRange, "The specified parameter is out of range for the specified command."},
        {kMciErrFileWrite, "Cannot save the specified file."},
        {kMciErrDuplicateAlias, "The specified alias is already being used in this application."},
        {kMciErrBadTimeFormat, "The specified time format is invalid."},
        {kMciErrInvalidFile, "The specified file cannot be played on the specified MCI device. The file may be "
                             "corrupt, or not in the correct format."},
        {kMciErrWaveOutputsInUse, "All wave devices that can play files in the current format are in use."},
        {kMciErrNoDevice, "There is no audio device to play or record on."},
        {kMciErrDeviceLocked, "The device is already in use by another item."},
    };
    // The table is searched in order, so its rows need no sorting. A number without a row, 0
    // included, gets the general text below.
    for (const auto &[code, text] : kTexts)
        if (code == error)
            return text;
    return "Unknown MCI error.";
}

} // namespace media

/*
 * Pairs each message number of modem calls with its English text and hands the table to the
 * program's string resources. ModemText later looks a text up by number and fills each "{}" from
 * its arguments in order, so the placeholders here and the arguments of the callers have to agree
 * in number and order.
 */
#include "serial/modem/ModemStrings.h"

#include "platform/resources.h"

namespace serial::modem {
namespace {

using platform::resources::StringEntry;

// Order matters within a text: kOfferLongerSetup takes the time that was too short first and the
// proposed one second. The kDisconnectedFirst rows are reached by offset, so their order is fixed
// too: offset 6 is number 10125, "No answer".
constexpr StringEntry kStrings[] = {
    {kLongerSetupNotStored, "The call set-up time of {} seconds could not be stored with the modem's settings."},
    {kOfferLongerSetup, "The call failed after the modem's call set-up time of {} seconds. Wait {} seconds for the next calls?"},
    {kLineInUse, "The modem is already making a call."},
    {kModemNotOpened, "The modem {} cannot be used: {}"},
    {kCallFailed, "The call failed."},
    {kStateDialTone, "Dial tone"},
    {kStateDialing, "Dialing"},
    {kStateProceeding, "Proceeding"},
    {kStateRingback, "Ringing"},
    {kStateBusy, "The line is busy"},
    {kStateIdle, "The line is idle"},
    {kStateSpecialInfo, "The network gave special information"},
    {kDisconnectedFirst + 0, "The remote end hung up"},
    {kDisconnectedFirst + 1, "The call was disconnected (no carrier)"},
    {kDisconnectedFirst + 2, "The remote end rejected the call"},
    {kDisconnectedFirst + 3, "The call was picked up elsewhere"},
    {kDisconnectedFirst + 4, "The call was forwarded"},
    {kDisconnectedFirst + 5, "The remote end is busy"},
    {kDisconnectedFirst + 6, "No answer"},
    {kDisconnectedFirst + 7, "The modem refused the number"},
    {kDisconnectedFirst + 8, "The number cannot be reached"},
    {kDisconnectedFirst + 9, "The network is congested"},
    {kDisconnectedFirst + 10, "The remote end is not a compatible modem"},
    {kDisconnectedFirst + 11, "The call is unavailable"},
    {kDisconnectedFirst + 12, "No dial tone"},
    {kDisconnectedOther, "The call was disconnected"},
    {kStateConnected, "Connected"},
    {kStateUnknown, "Unknown call state"},
    {kNoModems, "No modem is set up. Add your modem (a name and its serial device) in the modem list."},
    {kNoNumber, "There is no phone number to dial."},
    {kNoDevice, "The phone book entry names no modem of the modem list."},
    {kNumberRefused, "The number '{}' cannot be dialled: {}."},
    {kModemRefused, "The modem {} did not take the command {}: {}"},
    {kNoDialResult, "The modem gave no result within {} seconds; the call was ended."},
    {kCallCancelled, "The call was cancelled."},
};
// The offsets 0 to 12 fill 10119 to 10131. One more would be 10132, which is kDisconnectedOther,
// and the build would stop here.
static_assert(platform::resources::idsAreUnique(kStrings));

} // namespace

void RegisterModemStrings() { platform::resources::addStrings(platform::resources::Module::Program, "modem calls", kStrings); }

} // namespace serial::modem

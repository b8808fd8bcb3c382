// The numbered messages of the session cycle with their English texts; "{}" marks where the
// arguments go, in order.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace connection::msg {

// These are plain ints rather than an enum, so numbers that come from elsewhere, such as a
// feature's id or a question of the ENCRYPT exchange, go through the same functions without a
// cast. The values are neither contiguous nor sorted, and nothing relies on their order. A
// constant does not imply an entry in kTexts: kSessionInUse and kQWindowsPreferred have none, so
// hasText is false for them and format(kQWindowsPreferred) yields "message 592". The text of
// kLoginRefused spells out its own number, 50007, so the two must change together.
inline constexpr int kSessionLimit = 37, kPromptReconnect = 418, kPortChanged = 499, kAskUdpForTcp = 513,
                     kStopOrphan = 517, kStoppingHalfSession = 518, kTcpUnavailable = 526, kEncryptionNeedsTcp = 527,
                     kEncryptionNeedsTcpPreferred = 529, kDwmRequestFailed = 575, kDwmUnavailable = 577,
                     kHostDidNotConnect = 614, kEncryptionNotAgreed = 634, kDesFallback = 636,
                     kEncryptionUnsupported = 637, kEncryptionRefusedByHost = 654, kWorkStationTooOld = 658,
                     kSocketLibraryRestart = 669, kSocketFailed = 670, kSessionGone = 7019, kReconnectLost = 7020,
                     kNoAnswer = 2007, kWaitingForHost = 62018, kReconnectFailed = 62060, kServerUnavailable = 62063,
                     kStopAnyway = 50070, kHostProgramHoldsFocus = 2011, kEndQcomSession = 620,
                     kHostProgramRunning = 501, kSerialStartRefused = 511, kConfirmSerialUse = 569, kHangingUp = 570, kTcpForRemoteGui = 596,
                     kUpgradeCaption = 506, kFeaturesOfVersion = 507, kNeedsNewestServer = 580,
                     kServerLacksFeatures = 33473, kNotSupportedList = 33476, kSupportedList = 33480,
                     kSocketsNotReady = 4018, kTryAgainLater = 50999, kSocketErrorStart = 50998,
                     kStartRefusedCode = 51008, kStartFailedCode = 2013, kSessionInUse = 53333,
                     kSessionInUseText = 53334, kRetryServer = 2112, kStoreNewServerName = 2113,
                     kEncryptionRefusedWithAlgorithm = 655, kEncryptionModeRefused = 656,
                     kEncryptionModeRefusedWithAlgorithm = 657, kStoreFoundLocation = 593, kFoundOnQWindowsPort = 676,
                     kSearchLocalNetworks = 681, kSearchingServer = 516, kConfirmFoundLocation = 682, kProfileNotWritten = 683,
                     kModemCallLost = 659, kModemCallLostAsk = 534, kRedialQuestion = 616, kQcomModeOff = 630,
                     kQcomModeOn = 631, kLoginRefused = 50007, kQWindowsPreferred = 592,
                     kModeRemoteGui = 443, kModeTerminal = 444, kModeNewDisplay = 445, kModeImages = 446,
                     kModePlainDisplay = 447, kModeNoSupport = 448, kModeHostPort = 449, kComUnavailable = 60000,
                     kModemLink = 538, kNetworkLink = 62118, kComLink = 62119,
                     kFeatureTextMissing = 504, kFeatureNotInTable = 505, kFeatureAskedBy = 510,
                     kFeatureNeedsNewestServer = 586, kNewestServerAdvice = 587, kWarnAfterOlderServer = 33481,
                     kWarnAfterConnecting = 33482;

// One row of the message table. It stays an aggregate of literal types so that kTexts can be built
// at compile time from braced pairs, without any allocation or start-up code.
struct Text {
    int id;
    // A view that owns nothing: it must refer to characters that outlive the table, as the string
    // literals below do. A view of a temporary string would dangle.
    std::string_view text;
};

// The array's length is deduced from its entries, so each one must be written as Text{...}.
// Lookups scan the whole table, so entries may stand in any order, but each id should appear once:
// format would take the last of two. The nth "{}" takes the nth argument, so rewording a text so
// that its gaps change places means changing its callers too. In kModemCallLost the last "{}"
// follows the full stop directly: its argument brings its own leading space or is empty. Passing
// only two arguments there would end the text in "lost.659". kReconnectLost is a fragment without
// a capital or full stop, fit to stand inside another sentence.
inline constexpr std::array kTexts{
    Text{kSessionLimit, "This session already holds the most sessions allowed with one server ({})."},
    Text{kPromptReconnect, "The host still keeps a session of this work station, {} on {}. Take it over?"},
    Text{kPortChanged, "The server answered on port {} ({}). Make it the default port?"},
    Text{kAskUdpForTcp, "The link would use TCP. Use UDP instead?"},
    Text{kStopOrphan, "The host keeps an orphan session (PID={}). Stop it?"},
    Text{kStoppingHalfSession, "Stopping the session the host had started..."},
    Text{kTcpUnavailable, "The host server cannot start sessions over TCP."},
    Text{kEncryptionNeedsTcp, "Link encryption needs a TCP link. Go on without encryption?"},
    Text{kEncryptionNeedsTcpPreferred, "Link encryption is off on this link. Go on without encryption?"},
    Text{kDwmRequestFailed, "The remote GUI could not be started. Go on without it?"},
    Text{kDwmUnavailable, "The server {} [{}:{}] cannot run the remote GUI. Go on without it?"},
    Text{kHostDidNotConnect, "The host (session {}) on {} did not connect from {}:{} in time."},
    Text{kEncryptionNotAgreed, "No encryption could be agreed with {} [{}:{}] for {} (mode {})."},
    Text{kDesFallback, "{} (mode {}) is more than the host server {} [{}:{}] supports. Use {} (algorithm {}) instead?"},
    Text{kEncryptionUnsupported,
         "Link encryption with {} (mode {}) is more than the host server {} [{}:{}] supports. Go on without it?"},
    Text{kWorkStationTooOld,
         "The server {} [{}:{}] needs version {}.{}.{} of the work station (this is {}.{}.{}). Look for an update?"},
    Text{kSocketLibraryRestart, "The network could still not be used."},
    Text{kSocketFailed, "The network could not be used. Restart the socket library?"},
    Text{kSessionGone, "The host session {} on {} [{}] no longer exists. Start a new one?"},
    Text{kReconnectLost, "the connection with {} [{}]"},
    Text{kNoAnswer, "The host server {} [{}] did not answer."},
    Text{kWaitingForHost, "Waiting for {} [{}] to connect"},
    Text{kReconnectFailed, "Could not re-establish {} (session {})."},
    Text{kServerUnavailable, "The host server {} [{}] takes no sessions now."},
    Text{kComUnavailable, "{} is disabled: it could not be opened, or it took too long to open. Try it again?"},
    Text{kStopAnyway, "The host server {} [{}] did not end the session. End it anyway?"},
    Text{kHostProgramHoldsFocus, "The host program {} holds the work station; end it on the host first."},
    Text{kEndQcomSession, "The host program {} is running over the serial link. Disconnect anyway?"},
    Text{kHostProgramRunning, "The host program {} is still running; end it before disconnecting."},
    Text{kSerialStartRefused, "The host did not start the session over the serial line: its answer carries no "
                              "version of its server."},
    Text{kModemCallLost, "The call to {} ({}) was lost.{}"},
    Text{kModemCallLostAsk, "The modem call was lost.{}\n{} ({})"},
    Text{kRedialQuestion, "Dial again?"},
    Text{kQcomModeOff, "Modem"},
    Text{kQcomModeOn, "Modem, QCOM"},
    Text{kConfirmSerialUse, "This session runs over the serial line {}. Use the serial line?"},
    Text{kHangingUp, "Hanging up the call to {} ({})..."},
    Text{kTcpForRemoteGui, "The remote GUI needs a TCP link. Use TCP?"},
    Text{kUpgradeCaption, "Host server version"},
    Text{kFeaturesOfVersion, "Version {}:"},
    Text{kNeedsNewestServer, "needs the newest server"},
    Text{kServerLacksFeatures, "The host server has version {}; version {} is needed."},
    Text{kNotSupportedList, "Features this server does not support:"},
    Text{kSupportedList, "\n\nFeatures this server supports:"},
    Text{kFeatureTextMissing, "Feature {} (its description is missing)"},
    Text{kFeatureNotInTable, "Feature {} ({}) is not in the table of host server features."},
    Text{kFeatureAskedBy, "Asked for by: "},
    Text{kFeatureNeedsNewestServer, "This feature needs the newest host server: {}"},
    Text{kNewestServerAdvice, "Ask the host's administrator to install it before using this feature."},
    Text{kWarnAfterOlderServer, "Warn me again after connecting to an older host server"},
    Text{kWarnAfterConnecting, "Warn me after connecting to an older host server"},
    // The descriptions of the host server's features (the ids of the feature table).
    Text{502, "Sessions started over TCP"},
    Text{33474, "Pictures and the work station's general functions"},
    Text{33475, "The advanced print commands"},
    Text{33477, "The new file transfer and the creation of host folders"},
    Text{33478, "Long file names in file transfers"},
    Text{33479, "Terminal-services sessions"},
    Text{520, "Link encryption"},
    Text{566, "Sessions over a modem"},
    Text{33484, "Video"},
    Text{635, "DES link encryption"},
    Text{639, "MP3 sound"},
    Text{33485, "The host's settings of the PC's printers"},
    Text{9026, "Registry exchange with the host"},
    Text{574, "The remote GUI"},
    Text{kSocketsNotReady, "The network is not ready."},
    Text{kTryAgainLater, "Try again later or ask the host's administrator."},
    Text{kSocketErrorStart, "The connection failed (socket error {})."},
    Text{kStartRefusedCode, "The host refused the session (code {}) on {} [{}]."},
    Text{kStartFailedCode, "The session on {} [{}] could not be started (code {})."},
    Text{kSessionInUseText, "The host session is in use by another work station."},
    Text{kModeRemoteGui, "Terminal with the remote GUI"},
    Text{kModeTerminal, "Terminal only"},
    Text{kModeNewDisplay, "new display"},
    Text{kModeImages, "pictures"},
    Text{kModePlainDisplay, "display"},
    Text{kModeNoSupport, "without the work station's remote-GUI support"},
    Text{kModeHostPort, "port chosen by the host"},
    Text{kModemLink, "Modem connection"},
    Text{kNetworkLink, "Network connection"},
    Text{kComLink, "Serial connection"},
    Text{kLoginRefused, "The host {} [{}] refused the login (code 50007): the account or the password is not right."},
    Text{kRetryServer, "The server {} at {} answers as {}. Go on?"},
    Text{kStoreNewServerName,
         "The profile names the server {} at {}:{}; it now answers as {} at {}:{}. Store the new name in {}?"},
    Text{kEncryptionRefusedByHost, "The server {} [{}:{}] refused the encryption the profile asks for ({}: {})."},
    Text{kEncryptionRefusedWithAlgorithm, "The server {} [{}:{}] refuses algorithm {} ({})."},
    Text{kEncryptionModeRefused, "The server {} [{}:{}] needs another encryption mode ({}: {})."},
    Text{kEncryptionModeRefusedWithAlgorithm, "The server {} [{}:{}] needs encryption with {} ({})."},
    Text{kStoreFoundLocation, "Store {} as the server of {}?"},
    Text{kFoundOnQWindowsPort, "The server {} answers on the Q-Windows port, not on the port {} names. Connect there?"},
    Text{kSearchLocalNetworks, "The server {} did not answer at {}:{}. Search the local networks for it?"},
    Text{kSearchingServer, "Searching the local networks for the server..."},
    Text{kConfirmFoundLocation,
         "A machine at {}:{} answers as the server {}, which {} expects at {}:{}. Connect to it and send the "
         "account there?"},
    Text{kProfileNotWritten, "The server's place was not stored in {}: {}"},
    // The ENCRYPT exchange's questions (numbers of session/crypt/encrypt_negotiation.h).
    Text{519, "The server {} [{}:{}] refused the link encryption (code {}; offered {}, answered {}). "
              "Go on without encryption?"},
    Text{633, "The server {} [{}:{}] does not support {} ({}) but accepts {} ({}). Use it?"},
    Text{646, "The server {} [{}:{}] does not hold the key file {} for {} ({}). Sending the key itself "
              "instead shows 64 bytes of that key file to anyone who records this connection. Send it anyway?"},
    Text{652, "The server {} [{}:{}] does not support the link encryption asked for (it answered {}: {})."},
    Text{653, "The server {} [{}:{}] does not support a key from a key file (it answered {}: {})."},
};

// Tells a number that has an entry from one for which format would only produce its "message"
// fallback. format itself gives no sign of a missing entry, so a caller that wants other words in
// that case has to ask here first.
inline bool hasText(int id)
{
    // A linear scan is enough for a table of this size, and it keeps the entries free of any
    // sorting rule that a binary search would need.
    for (const Text &t : kTexts)
        if (t.id == id)
            return true;
    return false;
}

// Finds the pattern for the id, then copies it from left to right, putting the next argument in
// place of each "{}". It does not fail on a wrong count: gaps without an argument show the message
// number, and surplus arguments are dropped. For example, kPortChanged with "8000" and "TCP" gives
// "The server answered on port 8000 (TCP). Make it the default port?"; with "8000" alone the
// brackets would hold 499.
inline std::string format(int id, std::initializer_list<std::string> args)
{
    // The pattern for an id that is not in the table. Without arguments its gap takes the id, so
    // format(592) returns "message 592"; if arguments are given, the first one fills the gap
    // instead and the number is not shown.
    std::string_view pattern = "message {}";
    // The loop runs to the end without a break, so a later entry with the same id would win.
    // Assigning the view copies no characters; it goes on referring to the table's literal.
    for (const Text &t : kTexts)
        if (t.id == id)
            pattern = t.text;
    std::string out;
    auto arg = args.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Only the exact pair "{}" marks a gap; a single brace is copied like other text, and
        // there is no way to escape the pair. At the last character compare looks at the one
        // character that is left, so it finds no match and does not read past the end.
        if (pattern.compare(i, 2, "{}") == 0) {
            // The test against end() must come before the dereference, as the list may be empty or
            // shorter than the number of gaps. The argument goes straight to the output and is not
            // scanned again, so a server name that itself contains "{}" appears as it is and takes
            // no argument away from a later gap.
            out += arg != args.end() ? *arg++ : std::to_string(id);
            // Steps over the closing brace; together with the loop's own increment this moves past
            // both characters. Without it each gap would leave a stray "}" behind its argument.
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// Lets callers pass loose arguments, or none, instead of a braced list. Each one must be
// convertible to std::string, such as a string, a string_view or a C string; a number does not
// compile and has to go through std::to_string first. A null C string is not allowed, as
// std::string cannot be built from one.
template <class... A>
std::string format(int id, const A &...args)
{
    // This reaches the overload above and does not recurse: both functions match an
    // initializer_list argument equally well, and a non-template is preferred over a template
    // then. The temporary strings live until the end of the full expression, so they outlast the
    // call that reads them.
    return format(id, std::initializer_list<std::string>{std::string(args)...});
}

} // namespace connection::msg

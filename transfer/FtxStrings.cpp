/*
 * Keeps the transfer's texts in one table and turns a number into a message. FtxText is the only
 * function that reads the table; FtxFormat and FtxTextHead start from its result, one filling the
 * places with values, the other cutting the text before the first of them. A number without a text
 * gives an empty string in all three, so a forgotten entry shows as a blank message and not as an
 * error. The order of the places in a text is a contract with the callers, who pass their values
 * by position.
 */
#include "transfer/FtxStrings.h"

#include "transfer/CTransferFile.h"

#include <map>

namespace transfer {

// Error texts are found under kErrorBase plus the code: local error 105 is looked up as 53105,
// "Access to the file is denied." The translation names likewise count up from kTranslationBase.
// The text is returned as a copy, so callers may change it.
std::string FtxText(int number)
{
    // Built once, on the first call, and only read afterwards. A map holds one text per number, so
    // a new constant that repeats an existing value would silently lose one of the two texts.
    static const std::map<int, std::string> texts = {
        {txt::kSkipped, "The target exists and was not replaced."},
        {txt::kErasing, "Please wait..."},
        {txt::kRemoveTitle, "Removing the incomplete file"},
        {txt::kKeepPartial, "The transfer was canceled.\nRemove the incomplete target file?"},
        {txt::kChecking, "Checking the target..."},
        {txt::kEraseFailed, "The incomplete host file could not be erased (error %d):\n%s"},
        {txt::kUnknownCode, "Error code %d."},
        {txt::kNoData, "No data has arrived for %d seconds for\n%s"},
        {txt::kResendAsk, "The existing target does not match the start of the source."},
        {txt::kResumeCheck, "Comparing the existing part..."},
        {txt::kRetry, "The exchange with the host failed while transferring\n%s\nto %s"},
        {txt::kFileHeader, "Source: %s  %s  %s\nTarget: %s  %s  %s"},
        {txt::kErrorBase + ftxerr::kResumeMismatch, "The existing target is not the start of the source."},
        {txt::kErrorBase + ftxerr::kBlockNumber, "The host answered with a wrong block number."},
        {txt::kErrorBase + 23, "The host stopped the transfer."},
        {txt::kErrorBase + 101, "The file cannot be opened."},
        {txt::kErrorBase + 102, "The file does not exist."},
        {txt::kErrorBase + 103, "The path is not valid."},
        {txt::kErrorBase + 104, "Too many files are open."},
        {txt::kErrorBase + 105, "Access to the file is denied."},
        {txt::kErrorBase + 109, "The file position is not valid."},
        {txt::kErrorBase + 110, "A read or write error occurred."},
        {txt::kErrorBase + 111, "The file is in use."},
        {txt::kErrorBase + 113, "The disk is full."},
        {txt::kErrorBase + ftxerr::kNotPlainFile, "The host source is not a plain file."},
        {txt::kErrorBase + ftxerr::kTooLarge, "The file is 4 GiB or larger; the host takes files below 4 GiB only."},
        {ftxerr::kExchange, "The exchange with the host failed."},
        {txt::kReceiveHint, "The file could not be written on the PC."},
        {txt::kSendHint, "The file could not be written on the host."},
        {txt::kNoticeHint, "The incomplete target was kept."},
        {txt::kNotNewerHint, "The target is not older than the source."},
        {txt::kEqualHint, "The target has the size and date of the source."},
        {txt::kRemoving, "Removing %s"},
        {txt::kAskReplace, "The target exists."},
        {txt::kDone, "Transfer complete."},
        {txt::kSkipping, "Skipped."},
        {txt::kListingHintAccess, "Access to the host folder is denied."},
        {txt::kListingHint1000, "The host folder does not exist."},
        {txt::kListingHint1001, "The host is busy with another listing."},
        {txt::kListingHint1002, "The host could not write the listing."},
        {txt::kListingRefused, "The host answered %s to the listing of %s."},
        {txt::kReadingFiles, "Reading host files... %d"},
        {txt::kReadingFolders, "Reading host folders... %d"},
        {txt::kHostNameRefused, "No target name can be made of %s."},
        {txt::kAskCreateHostFolder, "No file matches %s in the folder %s.\nCreate the empty folder %s on the host?"},
        {txt::kZmodemCheckTitle, "ZMODEM on the host"},
        {txt::kZmodemCheckText, "Looking for the host's ZMODEM programs..."},
        {txt::kZmodemProgramMissing, "The host has no %s.\nKeep ZMODEM as the transfer protocol?"},
        {txt::kBannerTitle, "File transfer"},
        {txt::kDefaultTitle, "Transfer"},
        {txt::kProgressBoxTitle, "File transfer"},
        {txt::kConfirmCancel, "Cancel the transfer of\n%s\nto %s?"},
        {txt::kCanceledGoOn, "The transfer of %s to %s was canceled."},
        {txt::kCanceledRest, "Go on with the other %s files (%s)?"},
        {txt::kFailedGoOn, "The transfer of %s to %s failed."},
        {txt::kFailedRest, "Go on with the other %s files (%s)?"},
        {txt::kTransferred, "%s transferred"},
        {txt::kCanceling, "Canceling..."},
        {txt::kTranslationBase, "No translation"},
        {txt::kTranslationBase + 1, "DOS text"},
        {txt::kTranslationBase + 2, "Windows text"},
        {txt::kSkipAll, "Skip every other existing target of this transfer too?"},
        {txt::kReplaceAll, "Replace every other existing target of this transfer too?"},
        {txt::kFolderNotMade, "The %s folder %s could not be created."},
        {txt::kFolderHoldsNoFiles, "No file in the folder %s or below it matches %s."},
        {txt::kNothingDropped, "There is no file to send in it."},
        {txt::kListingTree, "Listing the folder tree"},
        {txt::kTreeCanceled, "The listing of the folder tree was canceled with %s files listed."},
        {txt::kTransferListed, "Transfer the files listed?"},
        {txt::kMayNotSend, "This session may not send files to the host."},
        {txt::kMayNotReceive, "This session may not receive files from the host."},
        {txt::kAskCreateLocalFolder, "No file matches %s in the host folder %s.\nCreate the empty folder %s on the PC?"},
    };
    const auto it = texts.find(number);
    return it == texts.end() ? std::string() : it->second;
}

// Values are strings even for "%d", so callers convert numbers themselves. For kListingRefused,
// the values "5" and "/tmp" give "The host answered 5 to the listing of /tmp."
std::string FtxFormat(int number, std::initializer_list<std::string> values)
{
    const std::string pattern = FtxText(number);
    std::string out;
    auto next = values.begin();
    // Only the pattern is scanned, never the values put in. A file name that itself contains "%s"
    // is therefore copied as it is and does not use up the next value.
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Only these two forms are places. A '%' at the end or before another character is copied
        // literally, and "%%" stays two characters.
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd')) {
            // With too few values the remaining places vanish from the text; surplus values are
            // ignored.
            if (next != values.end())
                out += *next++;
            // Steps over the letter after the '%', whether or not a value was left for the place.
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// For kReadingFiles this gives "Reading host files... " with its trailing space, so a count can be
// appended directly.
std::string FtxTextHead(int number)
{
    const std::string text = FtxText(number);
    // Without a '%' find returns npos, and substr then yields the whole text.
    return text.substr(0, text.find('%'));
}

} // namespace transfer

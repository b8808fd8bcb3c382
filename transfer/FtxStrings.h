// The texts of the file transfer by number.
#pragma once

#include <initializer_list>
#include <string>

namespace transfer {

// Empty when the number has no text.
std::string FtxText(int number);
// The text with its "%s" and "%d" places filled in order.
std::string FtxFormat(int number, std::initializer_list<std::string> values);
// The text up to its first '%' (a count text shown before there is a count).
std::string FtxTextHead(int number);

// The texts the engine uses.
namespace txt {
inline constexpr int kSkipped = 36, kErasing = 485, kRemoveTitle = 486, kKeepPartial = 487, kChecking = 488,
                     kEraseFailed = 489, kUnknownCode = 490, kNoData = 523, kResendAsk = 1040, kResumeCheck = 1041,
                     kRetry = 4033, kFileHeader = 50995, kErrorBase = 53000, kReceiveHint = 54010,
                     kSendHint = 54011, kNoticeHint = 54012, kNotNewerHint = 54013, kEqualHint = 54014,
                     kRemoving = 61734, kAskReplace = 62009, kDone = 62011, kSkipping = 62013;
// The listings and names of the transfer lists.
inline constexpr int kListingHintAccess = 415, kListingHint1000 = 2108, kListingHint1001 = 2109,
                     kListingHint1002 = 2110, kListingRefused = 2111, kReadingFiles = 62015, kReadingFolders = 62016,
                     kHostNameRefused = 62019, kAskCreateHostFolder = 597, kFolderNotMade = 599, kFolderHoldsNoFiles = 602,
                     kAskCreateLocalFolder = 604, kZmodemProgramMissing = 4017, kNothingDropped = 4024, kSkipAll = 4025,
                     kReplaceAll = 4026, kMayNotSend = 624, kMayNotReceive = 625,
                     kListingTree = 600, kTreeCanceled = 601, kTransferListed = 603;
// The check of the host's ZMODEM programs.
inline constexpr int kZmodemCheckTitle = 4021, kZmodemCheckText = 4022;
// The progress dialog.
inline constexpr int kBannerTitle = 58, kDefaultTitle = 605, kConfirmCancel = 632, kCanceledGoOn = 4013,
                     kCanceledRest = 4014, kFailedGoOn = 4027, kFailedRest = 4028, kTransferred = 62010,
                     kCanceling = 62012, kTranslationBase = 62111;
// The box that shows a hidden progress dialog's progress.
inline constexpr int kProgressBoxTitle = 11000;
}

} // namespace transfer

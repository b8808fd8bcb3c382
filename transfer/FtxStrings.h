// The texts of the file transfer by number.
#pragma once

#include <initializer_list>
#include <string>

namespace transfer {

// Empty when the number has no text.
std::string FtxText(int number);
// The text with its "%s" and "%d" places filled in order.
std::string FtxFormat(int number, std::initializer_list<std::string> values);

// The texts the engine uses.
namespace txt {
inline constexpr int kSkipped = 36, kErasing = 485, kRemoveTitle = 486, kKeepPartial = 487, kChecking = 488,
                     kEraseFailed = 489, kUnknownCode = 490, kNoData = 523, kResendAsk = 1040, kResumeCheck = 1041,
                     kRetry = 4033, kFileHeader = 50995, kErrorBase = 53000, kReceiveHint = 54010,
                     kSendHint = 54011, kNoticeHint = 54012, kNotNewerHint = 54013, kEqualHint = 54014,
                     kRemoving = 61734, kAskReplace = 62009, kDone = 62011, kSkipping = 62013;
}

} // namespace transfer

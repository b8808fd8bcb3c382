// The rules for targets that exist: the replace prompt's answers turned into the options
// word, and the transfer query's choice of skip, replace or query.
#pragma once

#include "transfer/TransferOwner.h"

#include <cstdint>
#include <functional>

namespace transfer {

// The replace prompt's end codes.
namespace confirm {
inline constexpr int kCancel = 2, kReplace = 3, kResume = 4, kSkip = 5;
}

// The options word after the prompt's answer: only the query bit stays, then the answer's
// bit; a replace or skip that is not for the last file asks (askForAll with text 4026 or
// 4025) whether the answer holds for every remaining file, which clears the query bit.
void ApplyReplaceAnswer(uint16_t &options, int answer, bool lastFile, const std::function<bool(int text)> &askForAll);
ReplaceAnswer ReplaceAnswerOf(int answer);

// The transfer query's rule for existing targets: 0 skip, 1 replace, 2 query.
int TargetRuleOf(uint16_t options);
uint16_t TargetFlagsOf(int rule);

// Resume is offered when the source is at least as large as the target (twice the host's
// size when receiving with translation).
bool ResumeAllowed(uint64_t sourceSize, uint64_t targetSize, bool receivingTranslated);

} // namespace transfer

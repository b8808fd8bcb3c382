/*
 * Converts between the replace prompt's answers, the transfer query's rule numbers and the bits of
 * the options word, and decides when resuming is possible.
 */
#include "transfer/ReplaceRule.h"

#include "transfer/FtxStrings.h"

namespace transfer {

void ApplyReplaceAnswer(uint16_t &options, int answer, bool lastFile, const std::function<bool(int text)> &askForAll)
{
    // Drops the bits of the previous file's answer, so that replace, resume and skip never pile
    // up.
    options &= opt::kQuery;
    switch (answer) {
    case confirm::kReplace:
        options |= opt::kReplace;
        if (!lastFile && askForAll(txt::kReplaceAll))
            options &= uint16_t(~opt::kQuery);
        break;
    case confirm::kResume:
        options |= opt::kResume;
        break;
    case confirm::kSkip:
        options |= opt::kSkip;
        if (!lastFile && askForAll(txt::kSkipAll))
            options &= uint16_t(~opt::kQuery);
        break;
    default:
        // Assigned, not or-ed: the query bit goes too.
        options = opt::kCancelRest;
        break;
    }
}

ReplaceAnswer ReplaceAnswerOf(int answer)
{
    switch (answer) {
    case confirm::kReplace:
        return ReplaceAnswer::Replace;
    case confirm::kResume:
        return ReplaceAnswer::Resume;
    case confirm::kSkip:
        return ReplaceAnswer::Skip;
    default:
        return ReplaceAnswer::Cancel;
    }
}

int TargetRuleOf(uint16_t options)
{
    // The query bit outranks skip; with neither set the rule is 1, replace.
    if (options & opt::kQuery)
        return 2;
    return options & opt::kSkip ? 0 : 1;
}

uint16_t TargetFlagsOf(int rule)
{
    switch (rule) {
    case 0:
        return opt::kSkip;
    case 2:
        return opt::kQuery;
    default:
        return opt::kReplace;
    }
}

bool ResumeAllowed(uint64_t sourceSize, uint64_t targetSize, bool receivingTranslated)
{
    // With translation a 600-byte source counts as 1200, so a 1000-byte target can be resumed;
    // without it, it cannot.
    return (receivingTranslated ? 2 * sourceSize : sourceSize) >= targetSize;
}

} // namespace transfer

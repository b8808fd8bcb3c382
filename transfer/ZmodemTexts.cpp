/*
 * Turns a transfer message number into its English text, with an empty string for a number that
 * has none.
 */
#include "transfer/ZmodemTexts.h"

#include <map>

namespace transfer {

std::string ZmodemText(int number)
{
    // Built once, on the first call; callers get a copy, so the table itself stays unchanged.
    static const std::map<int, std::string> texts = {
        {ztxt::kReceiveNotOffered, "This protocol only sends: choose another one to receive files."},
        {ztxt::kSendNotOffered, "This protocol only receives: choose another one to send files."},
        {ztxt::kTimeout, "Timeout: nothing came from the other side."},
        {ztxt::kLineNoise, "Noise on the line"},
        {ztxt::kEotNoise, "EOT followed by noise"},
    };
    const auto found = texts.find(number);
    return found == texts.end() ? std::string() : found->second;
}

} // namespace transfer

// Look-ups in the algorithm table.
#include "session/crypt/link_algorithm.h"

namespace session::crypt {

const LinkAlgorithm *findLinkAlgorithm(uint16_t word)
{
    for (const auto &a : kLinkAlgorithms)
        if (a.id == (word & kAlgorithmIdMask))
            return &a;
    return nullptr;
}

std::string GetEncrAlgorithmName(uint16_t word)
{
    std::string name;
    if ((word & kAlgorithmIdMask) == kAlgorithmNone)
        name = "NO_ENCR";
    else if (const LinkAlgorithm *a = findLinkAlgorithm(word))
        name = a->name;
    else
        return {};
    if (word & kAlgorithmKeyFileBit)
        name += '*';
    return name;
}

} // namespace session::crypt

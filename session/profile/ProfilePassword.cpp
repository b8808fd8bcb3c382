// Typed passwords into the host's character set and the scrambled stored form, and back.
#include "session/profile/ProfilePassword.h"

#include "session/crypt/password_scrambler.h"

#include "platform/codepage.h"

namespace session::profile {

std::string StoredPassword(std::string_view typed)
{
    return crypt::PasswordScrambler().ScramblePassword(platform::codepage::utf8ToAnsi(typed));
}

std::string TypedPassword(std::string_view stored)
{
    if (stored.empty())
        return {};
    return platform::codepage::ansiToUtf8(crypt::PasswordScrambler().UnscramblePassword(stored));
}

} // namespace session::profile

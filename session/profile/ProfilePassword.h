// The password between what the user types and what the profile stores. The host reads it in
// the Windows character set (as the work station's dialogs always typed it), one byte a
// character, so its 8 stored bytes are its first 8 characters, never half of one.
#pragma once

#include <string>
#include <string_view>

namespace session::profile {

// The stored (scrambled) form of a password typed as UTF-8; empty for an empty text.
std::string StoredPassword(std::string_view typed);
// What a stored form shows in a dialog: UTF-8, without the padding blanks.
std::string TypedPassword(std::string_view stored);

} // namespace session::profile

// Text helpers of the support library: values cut out of "KEY=value, KEY=value" texts and the
// one number reader of stored texts.
#pragma once

#include "support/QscInetExport.h"

#include <cstdint>
#include <string>
#include <string_view>

// Finds the first occurrence of key (such as "IP=") that starts a key of the text: at its start
// or after a character that cannot be part of a key name, so "IP=" never matches inside "ZIP=".
// The value runs to the next ',' or the end, untrimmed. False when the key is empty or absent;
// out is emptied first.
QSC_INET_API bool ExtractFromStr(std::string_view text, std::string_view key, std::string &out);

// The leading unsigned number of a stored text: hexadecimal after "0x" or "0X", otherwise
// decimal, leading zeros included ("010" is ten). Blanks before it are skipped; stops at the
// first character that is not a digit; 0 when there is none; saturates at UINT32_MAX.
QSC_INET_API uint32_t ReadStoredNumber(std::string_view text);
// As ReadStoredNumber, but a leading zero makes the number octal ("010" is eight), as the
// runtime's automatic base reads it.
QSC_INET_API uint32_t ReadAutoBaseNumber(std::string_view text);

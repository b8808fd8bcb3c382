// What the user's locale says about numbers and dates, read once from the environment's
// LC_NUMERIC / LC_TIME. The plain "C" locale says nothing about the user, so it gives the
// program's own defaults: the English decimal point, as the texts are English, and day
// before month.
#pragma once

#include "support/QscInetExport.h"

namespace support::locale {

QSC_INET_API char decimalSeparator();
QSC_INET_API bool dayBeforeMonth();

} // namespace support::locale

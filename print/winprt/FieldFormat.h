// The texts of the print command InsertField: the page number placed by the host's format,
// of which only one unsigned conversion (with flags and width) and "%%" are taken, the rest
// printed as it stands; dates and times by the host's Windows picture.
#pragma once

#include <QDateTime>
#include <QLocale>

#include <string>
#include <string_view>

namespace print::winprt {

std::string FormatPageNumber(std::string_view format, unsigned page);
// Windows date and time pictures ("dd/MM/yyyy", "HH:mm:ss tt") in the locale's names; an
// empty picture is the locale's short date or its time format (with seconds).
std::string FormatFieldDate(const QDate &date, std::string_view picture);
std::string FormatFieldTime(const QTime &time, std::string_view picture, const QLocale &locale = QLocale::system());

} // namespace print::winprt

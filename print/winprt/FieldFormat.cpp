// InsertField's texts; see FieldFormat.h.
#include "print/winprt/FieldFormat.h"

#include <QLocale>

#include <cctype>
#include <cstring>

namespace print::winprt {

std::string FormatPageNumber(std::string_view format, unsigned page)
{
    if (format.empty())
        return std::to_string(page);
    std::string out;
    bool placed = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out.push_back(format[i]);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < format.size() && std::strchr("-+ #0", format[j]))
            ++j;
        const std::string_view flags = format.substr(i + 1, j - i - 1);
        size_t width = 0;
        for (size_t digits = 0;
             j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])) && digits < 3; ++j, ++digits)
            width = width * 10 + size_t(format[j] - '0');
        if (!placed && j < format.size() && format[j] == 'u') {
            // printf's %u: '+', ' ' and '#' change nothing of an unsigned number, '-' pads on
            // the right with blanks, '0' on the left with zeros.
            std::string number = std::to_string(page);
            const bool left = flags.find('-') != std::string_view::npos;
            const char pad = !left && flags.find('0') != std::string_view::npos ? '0' : ' ';
            if (number.size() < width)
                number.insert(left ? number.size() : 0, width - number.size(), pad);
            out += number;
            placed = true;
            i = j;
            continue;
        }
        // Anything else is the host's text, not a conversion.
        out.push_back('%');
    }
    return out;
}

namespace {

// Windows pictures name the day, month, year, hour, minute and second as Qt does; only the
// AM/PM marker differs ("t", "tt").
QString qtPicture(std::string_view picture)
{
    QString out;
    for (size_t i = 0; i < picture.size(); ++i) {
        const char c = picture[i];
        if (c == '\'') {
            const size_t end = picture.find('\'', i + 1);
            const size_t stop = end == std::string_view::npos ? picture.size() : end;
            out += QString::fromLatin1(picture.data() + i, qsizetype(std::min(stop + 1, picture.size()) - i));
            i = stop;
        } else if (c == 't') {
            while (i + 1 < picture.size() && picture[i + 1] == 't')
                ++i;
            out += QStringLiteral("AP");
        } else {
            out += QChar::fromLatin1(c);
        }
    }
    return out;
}

// The locale's time format as Windows keeps one: hours, minutes, seconds and the day's half
// where the locale has one, without the time zone that Qt's long format adds.
QString localeTimeFormat(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            out += c;
    }
    // The printer's character set has no narrow or fixed blanks, which newer locale data uses.
    return out.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ').trimmed();
}

} // namespace

std::string FormatFieldDate(const QDate &date, std::string_view picture)
{
    const QLocale locale = QLocale::system();
    const QString text =
        picture.empty() ? locale.toString(date, QLocale::ShortFormat) : locale.toString(date, qtPicture(picture));
    return text.toStdString();
}

std::string FormatFieldTime(const QTime &time, std::string_view picture, const QLocale &locale)
{
    const QString text = picture.empty() ? locale.toString(time, localeTimeFormat(locale))
                                         : locale.toString(time, qtPicture(picture));
    return text.toStdString();
}

} // namespace print::winprt

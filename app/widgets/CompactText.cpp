// Fitting a text into a width; see CompactText.h.
#include "app/widgets/CompactText.h"

#include <QFontMetrics>
#include <QString>

namespace app::ui {

std::string CompactTextToWidth(const QFontMetrics &metrics, int width, std::string_view text, char separator)
{
    const QString whole = QString::fromUtf8(text.data(), qsizetype(text.size()));
    auto fits = [&](const QString &s) { return metrics.horizontalAdvance(s) <= width; };
    auto utf8 = [](const QString &s) { return s.toUtf8().toStdString(); };
    if (fits(whole))
        return std::string(text);
    if (separator != 0) {
        const QChar sep = QLatin1Char(separator);
        const qsizetype first = whole.indexOf(sep);
        if (first >= 0) {
            const QString head = whole.left(first + 1) + QStringLiteral("...");
            // With a backslash as separator, "C:\dir\sub\file.txt" is tried as
            // "C:\...\sub\file.txt", then as "C:\...\file.txt"; the first that fits is the
            // longest.
            for (qsizetype at = whole.indexOf(sep, first + 1); at >= 0; at = whole.indexOf(sep, at + 1))
                if (const QString candidate = head + whole.mid(at); fits(candidate))
                    return utf8(candidate);
        }
    }
    // Starts again from the whole text, without the dots, and keeps at least its last character.
    // When even that is too wide, the result is empty.
    for (qsizetype drop = 1; drop < whole.size(); ++drop)
        if (const QString candidate = whole.mid(drop); fits(candidate))
            return utf8(candidate);
    return {};
}

} // namespace app::ui

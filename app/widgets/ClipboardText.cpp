// The clipboard's text by format; see ClipboardText.h.
#include "app/widgets/ClipboardText.h"

#include "platform/codepage.h"

#include <QClipboard>
#include <QGuiApplication>

namespace app::ui {

namespace {

bool knownFormat(unsigned format) { return format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT; }

// Without a GUI application (a headless tool, a core test) there is no clipboard.
QClipboard *clipboard()
{
    // The cast also gives null when there is no application object at all.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

// Without a clipboard or with an unknown format, out is left untouched; a clipboard without text
// empties it.
size_t GetClipboardText(std::string *out, unsigned format)
{
    QClipboard *board = clipboard();
    if (!board || !knownFormat(format))
        return 0;
    const QByteArray utf8 = board->text().toUtf8();
    const std::string_view text(utf8.constData(), size_t(utf8.size()));
    std::string converted = format == CF_TEXT      ? platform::codepage::utf8ToAnsi(text)
                            : format == CF_OEMTEXT ? platform::codepage::utf8ToOem(text)
                                                   : std::string(text);
    // Taken before the move below, which may leave the converted string empty. The length counts
    // bytes of the requested form: a lone "é" is 1 as ANSI text and 2 as Unicode text.
    const size_t length = converted.size();
    if (out)
        *out = std::move(converted);
    return length;
}

size_t SetClipboardText(std::string_view text, unsigned format)
{
    QClipboard *board = clipboard();
    if (!board || text.empty() || !knownFormat(format))
        return 0;
    const std::string utf8 = format == CF_TEXT      ? platform::codepage::ansiToUtf8(text)
                             : format == CF_OEMTEXT ? platform::codepage::oemToUtf8(text)
                                                    : std::string(text);
    board->setText(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    // The caller's bytes are counted, not those of the UTF-8 made from them: an ANSI "é" returns
    // 1.
    return text.size();
}

} // namespace app::ui

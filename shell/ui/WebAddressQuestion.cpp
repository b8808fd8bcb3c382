// The web address question; see WebAddressQuestion.h.
#include "shell/ui/WebAddressQuestion.h"

#include "shell/ui/HostQuestion.h"

#include <QDesktopServices>
#include <QUrl>

namespace app::ui {

namespace {

// Names the site an address leads to and opens the address once the user agrees. WebAddressShown
// reduces it to scheme, host and port, and AskToOpenWebAddress puts that text into a host
// question. Both parse the address in strict mode, so the site shown and the page opened come from
// the same reading.
void dropInvisible(QString &text)
{
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format; });
}

} // namespace

std::optional<std::string> WebAddressShown(const std::string &address)
{
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    const QString ace = url.host(QUrl::FullyEncoded);
    if (!url.isValid() || ace.isEmpty())
        return std::nullopt;
    // QUrl gives -1 when the address names no port, and then none is shown.
    const QString port = url.port() >= 0 ? ":" + QString::number(url.port()) : QString();
    QString shown = url.scheme() + "://" + ace + port;
    QString letters = QUrl::fromAce(ace.toLatin1());
    dropInvisible(shown);
    dropInvisible(letters);
    // The second line appears only when decoding changes the host, so a plain ASCII name is shown
    // once.
    if (!letters.isEmpty() && letters != ace)
        shown += "\n(not plain ASCII: a browser may show it as " + url.scheme() + "://" + letters + port + ")";
    return shown.toStdString();
}

bool AskToOpenWebAddress(const std::string &address)
{
    const std::optional<std::string> shown = WebAddressShown(address);
    if (!shown)
        return false;
    if (!AskHostQuestion(nullptr, {QObject::tr("Web page"),
                                   QObject::tr("The host program asks to open a page of this site in your web browser:"),
                                   QString::fromStdString(*shown), QObject::tr("Open"), {}}))
        return false;
    // Opens the whole address, path and query included, though the question showed only the site.
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode));
}

} // namespace app::ui

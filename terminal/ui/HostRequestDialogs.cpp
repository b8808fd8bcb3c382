// The host request questions; see HostRequestDialogs.h.
#include "terminal/ui/HostRequestDialogs.h"

#include "shell/ui/HostQuestion.h"

#include <QObject>

namespace terminal::ui {

using app::ui::AskHostQuestion;

bool AskHostRun(QWidget *parent, const ExecRequest &request)
{
    QString argv;
    for (const std::string &a : request.argv)
        argv += QStringLiteral("  [%1]\n").arg(QString::fromStdString(a));
    QString folder = QString::fromStdString(request.folder);
    if (request.folder == ExecRules::RunFolder({}).string())
        folder += QObject::tr(" (your home folder)");
    return AskHostQuestion(parent, {QObject::tr("Host program request"),
                                    QObject::tr("The host %1 asks to run a program on this computer (%2).")
                                        .arg(QString::fromStdString(request.server), QString::fromStdString(request.verb)),
                                    QObject::tr("Program and arguments, each exactly as it would be passed:\n%1\nFolder: %2")
                                        .arg(argv, folder),
                                    {}, {}});
}

bool AskSettingsExchange(QWidget *parent, bool import, const std::filesystem::path &file, bool overwrite)
{
    const QString name = QString::fromStdString(file.string());
    const QString text = import ? QObject::tr("The host asks to import settings from %1.").arg(name)
                         : overwrite ? QObject::tr("The host asks to export the settings over the existing file %1.").arg(name)
                                     : QObject::tr("The host asks to export the settings to %1.").arg(name);
    return AskHostQuestion(parent, {QObject::tr("Host settings request"), text,
                                    import ? QObject::tr("Encryption settings and program rules are never imported.")
                                           : QString(),
                                    {}, {}});
}

} // namespace terminal::ui

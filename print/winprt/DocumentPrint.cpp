// The document to CUPS through lp; see DocumentPrint.h.
#include "print/winprt/DocumentPrint.h"

#include <QProcess>

namespace print::winprt {

bool PrintDocumentOnPrinter(const std::string &printer, const std::filesystem::path &file, std::string &error)
{
    if (printer.empty()) {
        error = "no printer for the document";
        return false;
    }
    QProcess lp;
    lp.setProcessChannelMode(QProcess::MergedChannels);
    lp.start("lp", {"-d", QString::fromStdString(printer), "--", QString::fromStdString(file.string())});
    // lp only queues the document: it answers at once unless the scheduler is gone.
    if (!lp.waitForFinished(30000)) {
        lp.kill();
        lp.waitForFinished();
        error = "lp did not run or did not finish";
        return false;
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        error = "lp: " + lp.readAll().trimmed().toStdString();
        return false;
    }
    return true;
}

} // namespace print::winprt

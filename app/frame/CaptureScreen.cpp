// The screen capture on the desktop; see CaptureScreen.h.
#include "app/frame/CaptureScreen.h"

#include "shell/ui/CCaptureDialog.h"

#include "platform/codepage.h"
#include "terminal/CWSWnd.h"
#include "terminal/ScreenSelection.h"

#include <QImage>
#include <QImageWriter>

namespace app::ui {

namespace {

QString qs(const std::string &text) { return QString::fromStdString(text); }

} // namespace

std::optional<CaptureDialogAnswer> AskCaptureNameDialog(QWidget *parent, const CaptureDialogRequest &request)
{
    // The capture choice judges the name's extension itself, so none is added here.
    CCaptureDialog dialog(false, {}, {}, request.filter, parent);
    dialog.setWindowTitle(qs(request.title));
    dialog.setDirectory(qs(request.initialFolder));
    if (!request.initialName.empty())
        dialog.selectFile(qs(request.initialName));
    const QStringList filters = dialog.nameFilters();
    // The request counts filters from 1 and the list from 0, so index 2 selects filters[1]. An
    // index outside the list leaves the dialog's own selection.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // indexOf gives -1 for a filter not in the list, which becomes 0 here; ChooseCaptureFile then
    // takes it as text.
    return CaptureDialogAnswer{dialog.selectedFiles().front().toStdString(),
                               int(filters.indexOf(dialog.selectedNameFilter())) + 1};
}

std::string ScreenText(const terminal::CWSWnd &window)
{
    const terminal::CScreenBuf &cells = window.shownBuffer();
    std::string out;
    for (int row = 0; row < int(cells.rows()); ++row) {
        // Each row is taken as a selection of its own, from column 0 to the last one, cols - 1.
        std::string line = terminal::selectionText(cells, {0, row, int(cells.cols()) - 1, row}, false);
        // Line ends at the row's end are dropped first, so that the one added below is the only
        // one and the text has exactly one line per screen row.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        out += platform::codepage::oemGlyphsToUtf8(line);
        out += '\n';
    }
    return out;
}

std::optional<std::string> WriteCaptureBitmap(const std::string &path, const QImage &picture)
{
    // The format is named outright, so the path's extension has no say in what is written.
    QImageWriter writer(qs(path), "bmp");
    if (writer.write(picture))
        return std::nullopt;
    return writer.errorString().toStdString();
}

} // namespace app::ui

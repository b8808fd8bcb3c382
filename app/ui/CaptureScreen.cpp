// The screen capture on the desktop; see CaptureScreen.h.
#include "app/ui/CaptureScreen.h"

#include "platform/codepage.h"
#include "terminal/CWSWnd.h"
#include "terminal/ScreenSelection.h"

#include <QFileDialog>
#include <QImage>
#include <QImageWriter>

namespace app::ui {

namespace {

QString qs(const std::string &text) { return QString::fromStdString(text); }

} // namespace

std::optional<CaptureDialogAnswer> AskCaptureNameDialog(QWidget *parent, const CaptureDialogRequest &request)
{
    QFileDialog dialog(parent, qs(request.title), qs(request.initialFolder), qs(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The choice asks about an existing file itself (replace, or append to a text capture).
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = dialog.nameFilters();
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (!request.initialName.empty())
        dialog.selectFile(qs(request.initialName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return CaptureDialogAnswer{dialog.selectedFiles().front().toStdString(),
                               int(filters.indexOf(dialog.selectedNameFilter())) + 1};
}

std::string ScreenText(const terminal::CWSWnd &window)
{
    const terminal::CScreenBuf &cells = window.shownBuffer();
    std::string out;
    for (int row = 0; row < int(cells.rows()); ++row) {
        std::string line = terminal::selectionText(cells, {0, row, int(cells.cols()) - 1, row}, false);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        out += platform::codepage::oemGlyphsToUtf8(line);
        out += '\n';
    }
    return out;
}

std::optional<std::string> WriteCaptureBitmap(const std::string &path, const QImage &picture)
{
    QImageWriter writer(qs(path), "bmp");
    if (writer.write(picture))
        return std::nullopt;
    return writer.errorString().toStdString();
}

} // namespace app::ui

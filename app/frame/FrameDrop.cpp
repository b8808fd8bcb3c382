// Files dropped on the main frame; see FrameDrop.h.
#include "app/frame/FrameDrop.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace app::ui {

bool AcceptsDroppedFiles(const DropFacts &facts)
{
    return !facts.pasting && facts.connected && facts.haveProfile && !facts.hostLogin.empty() && facts.mayTransfer;
}

std::vector<std::string> DroppedFiles(const QMimeData &data)
{
    std::vector<std::string> files;
    for (const QUrl &url : data.urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (QFileInfo::exists(path))
            files.push_back(path.toStdString());
    }
    return files;
}

} // namespace app::ui

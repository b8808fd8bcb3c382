// The web-update button of the shell's dialogs; see WebUpdateButton.h.
#include "shell/ui/WebUpdateButton.h"

#include "shell/ui/DialogHost.h"
#include "shell/ui/VersionString.h"

#include <QAbstractButton>

namespace app::ui {

void InitWebUpdateButton(QAbstractButton *button)
{
    const DialogHost *host = dialogHost();
    if (!button || !host)
        return;
    if (const std::optional<bool> available = host->webUpdateAvailable())
        button->setEnabled(*available);
}

void OnWebUpdateButton(QAbstractButton *button)
{
    if (!QueryWebUpdate() && button)
        button->setEnabled(false);
}

} // namespace app::ui

// The web-update button of the shell's dialogs; see WebUpdateButton.h.
#include "app/ui/WebUpdateButton.h"

#include "app/ui/DialogHost.h"
#include "app/ui/VersionString.h"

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

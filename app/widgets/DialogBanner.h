// The side banner the settings dialogs carry along their top edge: button-face text on the
// shell's blue, a 16-pixel title and an icon.
#pragma once

#include <QStyle>

namespace app::ui {

class CJXSideBannerWnd;

// Attaches the banner to an opened dialog (it grows the dialog by the banner's height).
CJXSideBannerWnd *AttachTopBanner(QWidget *dialog, unsigned titleId, QStyle::StandardPixmap icon);

} // namespace app::ui

// The settings dialogs' banner; see DialogBanner.h.
#include "app/widgets/DialogBanner.h"

#include "app/widgets/CJXSideBannerWnd.h"

#include "platform/resources.h"

namespace app::ui {

// The dialog must not be null; it becomes the banner's parent and deletes it, so the returned
// pointer is good only as long as the dialog lives.
CJXSideBannerWnd *AttachTopBanner(QWidget *dialog, unsigned titleId, QStyle::StandardPixmap icon)
{
    auto *banner = new CJXSideBannerWnd;
    banner->Attach(dialog, banner::kTop);
    banner->m_fillColor1 = dialog->palette().color(QPalette::Button);
    banner->m_fillColor2 = QColor(101, 142, 190);
    banner->m_edgeColor = Qt::black;
    // Placement 6 is 2 and 4: at the right end, centred across the band.
    banner->SetIcon(dialog->style()->standardIcon(icon).pixmap(32, 32), 6);
    QFont titleFont = banner->GetTitleFont();
    titleFont.setPixelSize(16);
    banner->SetTitleFont(titleFont);
    banner->SetTitle(std::string(platform::resources::text(titleId)));
    // Replaces the sample caption a new banner starts with.
    banner->SetCaption("");
    dialog->update();
    return banner;
}

} // namespace app::ui

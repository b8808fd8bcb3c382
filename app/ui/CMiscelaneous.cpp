// The preferences sheet; see CMiscelaneous.h.
#include "app/ui/CMiscelaneous.h"

#include "shell/COrvexwsAppCore.h"
#include "app/ui/CJXSideBannerWnd.h"
#include "app/ui/DialogBanner.h"
#include "app/ui/SettingsStrings.h"

#include "platform/resources.h"

#include <QVBoxLayout>

#include <sstream>

namespace app::ui {

namespace {

// Every application value the sheet can change, as one text to compare.
std::string snapshotOf(const COrvexwsAppCore &app)
{
    const CSettingsModel &m = app.m_model;
    std::ostringstream out;
    out << m.m_bMessages << '|' << m.m_bMouse << '|' << app.m_dwGenOptions << '|' << app.m_dwExtOptions << '|'
        << app.m_wLinkTypes << '|' << m.m_wCharPacing << '|' << app.m_settings.m_strQpfPath << '|'
        << app.m_settings.m_strScrPath << '|' << m.m_ftx.dosWd << '|' << m.m_ftx.orvexWd << '|' << app.m_dwMMOptions
        << '|' << m.m_bDwmSupport << '|' << int(m.m_byMaxSessions) << '|' << int(m.m_byReconnect) << '|'
        << m.m_wClassicPort << '|' << m.m_wNdwmPort << '|' << m.m_bHostgateDefault << '|' << m.m_wPrtOffDelay << '|'
        << m.m_dwKeepAliveMs;
    return out.str();
}

int presentPage(int page)
{
    // Without the remote-GUI and encryption pages: general, folders, advanced values.
    switch (page) {
    case CMiscelaneous::kFolders:
        return 1;
    case CMiscelaneous::kAdvanced:
    case CMiscelaneous::kEncryption:
        return 2;
    default:
        return 0;
    }
}

} // namespace

CMiscelaneous::CMiscelaneous(unsigned captionId, COrvexwsAppCore &app, QWidget *parent, int firstPage)
    : CPropertySheet((RegisterSettingsStrings(), std::string(platform::resources::text(captionId))), parent),
      m_app(app), m_general(app), m_folders(app), m_advanced(tpl::kAdvancedValues, false, app),
      m_snapshot(snapshotOf(app))
{
    AddPage(&m_general);
    AddPage(&m_folders);
    AddPage(&m_advanced);
    SetActivePage(presentPage(firstPage));
}

void CMiscelaneous::showEvent(QShowEvent *event)
{
    if (!m_bannered) {
        m_bannered = true;
        // The banner takes the top edge; the pages and buttons move below it.
        AttachTopBanner(this, ids::kPreferencesTitle, QStyle::SP_FileDialogDetailedView);
        QMargins margins = layout()->contentsMargins();
        margins.setTop(margins.top() + banner::kExtent);
        layout()->setContentsMargins(margins);
    }
    CPropertySheet::showEvent(event);
}

void CMiscelaneous::OnSheetOK() { m_bChanged = snapshotOf(m_app) != m_snapshot; }

} // namespace app::ui

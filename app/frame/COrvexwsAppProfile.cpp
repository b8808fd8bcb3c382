// The frame's session profile as the settings see it: the file that the current profile's
// settings go to, and the sections the profile reads and writes with the application's.
#include "app/frame/COrvexwsApp.h"

#include "app/frame/CMainFrame.h"
#include "app/base/FrameSession.h"

#include "session/profile/CProfile.h"

namespace app::ui {

void COrvexwsApp::BindProfileSettings()
{
    auto profile = [this]() -> session::profile::CProfile * {
        FrameSession *session = m_frame ? m_frame->session() : nullptr;
        return session ? session->Profile() : nullptr;
    };
    m_settings.m_sessionProfile = [profile]() -> std::optional<CSettingsStore::SessionProfileFile> {
        const session::profile::CProfile *p = profile();
        if (!p)
            return std::nullopt;
        return CSettingsStore::SessionProfileFile{p->m_bFileUnreadable, p->m_strProfileFile};
    };
    // A file that could not be read takes no settings either: they stay with the program's.
    m_model.hooks.sessionProfileHasFile = [profile] {
        const session::profile::CProfile *p = profile();
        return p && !p->m_strProfileFile.empty() && !p->m_bFileUnreadable;
    };
    m_model.hooks.sessionProfileFile = [profile] {
        const session::profile::CProfile *p = profile();
        return p ? p->m_strProfileFile : std::string();
    };
    m_model.hooks.loadSessionProfile = [profile](const std::string &file) {
        if (session::profile::CProfile *p = profile())
            p->ReadSections(file);
    };
    m_model.hooks.saveSessionProfile = [profile](const std::string &file) {
        if (session::profile::CProfile *p = profile())
            p->WriteSections(file);
    };
    // A profile loaded from its file has read its sections already (and the frame may have
    // taken up what they asked for); the default profile reads them now.
    if (session::profile::CProfile *p = profile(); p && p->m_strProfileFile.empty()) {
        m_model.LoadProfileSectionsFromProfileFile();
        p->m_bModified = 0;
    }
}

} // namespace app::ui

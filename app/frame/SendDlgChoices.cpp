// The remembered transfer choices; see SendDlgChoices.h.
#include "app/frame/SendDlgChoices.h"

namespace app::ui {

namespace {

// A remembered folder may still carry the pattern it was chosen with.
void cutPattern(std::string &folder)
{
    const size_t at = folder.find_first_of("*#@?");
    if (at != std::string::npos)
        folder.resize(at);
}

} // namespace

SendDlgChoices::Built SendDlgChoices::Build(const std::optional<TransferIdentity> &session, bool fixedPaths)
{
    cutPattern(m_values.pcFolder);
    cutPattern(m_values.hostFolder);
    bool hostChanged = false;
    if (!fixedPaths && (!session || !m_identity || *session != *m_identity)) {
        m_values.hostFolder.clear();
        hostChanged = true;
    }
    return {m_values, hostChanged};
}

void SendDlgChoices::Store(const SendDlgValues &dialog, const std::optional<TransferIdentity> &session,
                           bool storeIdentity, bool keepDirection, bool fixedPaths)
{
    if (!keepDirection)
        m_values.direction = dialog.direction;
    m_values.secondMode = dialog.secondMode;
    if (!fixedPaths) {
        m_values.pcFolder = dialog.pcFolder;
        m_values.hostFolder = dialog.hostFolder;
    }
    m_values.pcFiles = dialog.pcFiles;
    m_values.hostFiles = dialog.hostFiles;
    if (storeIdentity)
        m_identity = session;
}

} // namespace app::ui

#include "app/wiring/HostListingProbe.h"

#include "session/FileRequests.h"
#include "session/SessionShell.h"
#include "support/CMsgDlg.h"
#include "transfer/HostListing.h"

#include <QWidget>

namespace app::ui {

namespace {

constexpr unsigned kMessageTemplate = 158;

// Cancel stops the request's wait.
class ProbeBox final : public CMsgDlg {
public:
    ProbeBox(const char *const *texts, QWidget *parent)
        : CMsgDlg(kMessageTemplate, "File Transfer", texts, true, true, 0, nullptr, nullptr, parent, nullptr, true,
                  false, 0, 0)
    {
        // Nothing to go on with: the question ends by its answer or by Cancel.
        if (QWidget *button = Control(kContinueButton))
            button->hide();
    }

protected:
    void OnCancel() override
    {
        session::packetcanceled = true;
        CMsgDlg::OnCancel();
    }
};

} // namespace

std::optional<bool> ProbeHostListing(const session::PacketProfile &values, const std::string &lineName,
                                     QWidget *parent, const std::function<void()> &dropListing)
{
    session::PacketProfile asked = values;
    // The wait's status line names the line, and a host that stays silent is not asked again.
    asked.serverName = lineName;
    asked.askUser = false;
    const std::string text = "Asking the host on " + lineName + " for its folders...";
    const char *texts[] = {text.c_str(), nullptr};
    ProbeBox box(texts, parent);
    session::CPacketDirRead request(&asked, "/:S", transfer::dirmask::kAll);
    request.SetQuickProbe(true);
    const bool answered = request.Do();
    if (dropListing)
        dropListing();
    if (session::packetcanceled && !answered)
        return std::nullopt;
    return answered && request.rc() == 0;
}

} // namespace app::ui

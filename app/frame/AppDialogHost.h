// The application as the shell's dialogs see it (DialogHost): its connected session, options,
// reported version, dialog time-out and web update.
#pragma once

#include "shell/ui/DialogHost.h"

namespace app::ui {

class COrvexwsApp;

class AppDialogHost : public DialogHost {
public:
    explicit AppDialogHost(COrvexwsApp &app) : m_app(app) {}

    std::optional<ConnectedHost> connectedHost() const override;
    bool isOptionOn(uint32_t mask) const override;
    unsigned reportedVersion() const override;
    unsigned dialogTimeoutSeconds() const override;
    // The web update's state for the About box's buttons: the running query's object, else the
    // stored choice of the features page; a press starts a query.
    std::optional<bool> webUpdateAvailable() const override;
    bool queryWebUpdate() override;

private:
    COrvexwsApp &m_app;
};

} // namespace app::ui

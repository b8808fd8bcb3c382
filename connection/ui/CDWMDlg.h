// The remote GUI's settings page: remote-GUI support, the message-box and multimedia options
// the host's forms may use, the prompts on remote-GUI errors and warnings, column detection and
// the local cache folder of host files. Turning remote-GUI use on or off moves the profile's
// port between the Hostgate and the Q-Windows server.
#pragma once

#include "shell/ui/CTemplateDlg.h"
#include "session/profile/CProfile.h"

#include <cstdint>
#include <string>

namespace connection::ui {

// The values the page edits: "DWM Support", the "MultiMedia Preferences" word and the host
// file cache's "CACHE_PATH" and "CACHE_DISABLED"; the settings sheet binds them.
struct RemoteGuiSettings {
    bool dwmSupport = false;
    uint32_t multimedia = 0;
    std::string cachePath;
    bool cacheDisabled = false;
};

// What the page needs of the running program.
struct DwmPageSession {
    bool connected = false;
    bool mixerPresent = false; // the machine can play sound
    session::profile::CProfile *profile = nullptr;
    uint16_t classicPort = 3256, ndwmPort = 3299;
};

class CDWMDlg : public app::ui::CTemplateDlg {
public:
    static constexpr unsigned kTemplate = 216;
    static constexpr int kNewSound = 1205, kImages = 1207, kObjectsFirst = 1038, kDwmSupport = 1159,
                         kCachePath = 1203, kErrorPrompt = 1160, kWarningPrompt = 1161, kAutoColumns = 1258,
                         kCacheOff = 1237, kDefaultCache = 5059;
    static constexpr uint32_t kObjectsMsgBox = 1, kNewSoundBit = 2, kImageBit = 4, kNoErrorPrompt = 0x80000000,
                              kNoWarningPrompt = 0x10000000, kAutoDetectCols = 0x20000000;
    static constexpr unsigned kTakesEffectNextTime = 428, kPortToQWindows = 441, kPortToClassic = 442;

    CDWMDlg(RemoteGuiSettings &settings, DwmPageSession session, QWidget *parent = nullptr);

    // The new-sound option, the image option or remote-GUI support is set.
    bool AnyOptionSet() const;

    bool m_bNewSound, m_bImages, m_bDwmSupport, m_bErrorPrompt, m_bWarningPrompt, m_bAutoColumns, m_bCacheOff;
    int m_nObjects; // 0: complete, 1: message boxes only
    std::string m_strCachePath;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(app::ui::DataExchange &dx) override;
    void OnCommand(int id) override;
    void OnOK() override;

private:
    void updateControls();
    bool remoteGuiOn(bool dwmSupport, uint32_t word) const;
    RemoteGuiSettings &m_settings;
    DwmPageSession m_session;
};

} // namespace connection::ui

// A diagnostics dialog that collects the parameters of a picture-window test: the BMP file,
// position and size, a number given to the window afterwards, and nine switches. The
// diagnostics command keeps one for the whole run and reads its members after each OK.
#pragma once

#include "shell/ui/CTemplateDlg.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace app::ui {

class CBmpDlg : public CTemplateDlg {
public:
    static constexpr unsigned kTemplate = 238;
    static constexpr int kFile = 1035, kBrowse = 1000;
    static constexpr std::array<int, 5> kNumbers = {1002, 1003, 1004, 1005, 1006};
    static constexpr std::array<int, 9> kSwitches = {1008, 1009, 1042, 1043, 1225, 1226, 1227, 1228, 1229};

    // folder: where the browse dialog starts (the host-file cache).
    CBmpDlg(std::string file, std::string folder, QWidget *parent = nullptr);

    std::string m_strFile, m_strFolder;
    std::array<uint32_t, 5> m_dwNumbers{};
    std::array<int, 9> m_bSwitches{};

    // The open dialog of the browse button (a file dialog unless a test gives its own):
    // the chosen file, none when cancelled.
    std::function<std::optional<std::string>(const std::string &file, const std::string &folder)> askFile;

protected:
    void DoDataExchange(DataExchange &dx) override;
    void OnCommand(int id) override;
};

} // namespace app::ui

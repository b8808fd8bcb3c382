// A message dialog the user can switch off: the program's version text, then the message, and
// a check box bound to one bit of a caller's flags word. The bit means "show this message";
// the box shows it plainly (ticked: show) or inverted (ticked: do not show again).
#pragma once

#include "shell/ui/CTemplateDlg.h"

#include <cstdint>
#include <optional>
#include <string>

namespace app::ui {

class CTipOfDay : public CTemplateDlg {
public:
    static constexpr unsigned kTemplate = 30740;
    static constexpr int kMessage = 1123, kCheck = 1231;

    // flags may be null (no check box); it must outlive the dialog. An empty check-box text
    // or caption keeps the template's.
    CTipOfDay(std::string message, uint32_t *flags, uint32_t bitMask, bool forced, std::string checkText = {},
              bool inverted = false, std::string caption = {}, unsigned templateId = kTemplate,
              QWidget *parent = nullptr);
    // Writes the check box back into the bit.
    ~CTipOfDay() override;

    // Shows the dialog when forced or not suppressed; otherwise IDOK at once, with no window.
    int DoModal() override;
    bool checked() const { return m_bChecked; }
    bool suppressed() const { return m_bSuppressed; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange &dx) override;

private:
    std::string m_strMessage, m_strCaption, m_strCheckText;
    uint32_t *m_pFlags;
    uint32_t m_dwMask;
    bool m_bForced, m_bInverted;
    bool m_bChecked = false;
    bool m_bSuppressed;
};

} // namespace app::ui

// The one-field input dialog: a caption, a prompt line, a label and either a signed 16-bit
// number (template 243, field 1035) or a line of text (template 30751, field 1217).
#pragma once

#include "shell/ui/CTemplateDlg.h"

#include <cstdint>
#include <string>

namespace app::ui {

class CGenInput : public CTemplateDlg {
public:
    static constexpr unsigned kNumberTemplate = 243, kTextTemplate = 30751;
    static constexpr int kText = 1217, kValue = 1035, kPrompt = 1123, kLabel = 1232;

    // The number form.
    CGenInput(int16_t value, std::string caption = {}, std::string prompt = {}, std::string label = {},
              unsigned templateId = kNumberTemplate, QWidget *parent = nullptr);
    // The text form.
    CGenInput(std::string text, std::string caption = {}, std::string prompt = {}, std::string label = {},
              unsigned templateId = kTextTemplate, QWidget *parent = nullptr);

    std::string m_strText;
    int16_t m_nValue = 0;
    std::string m_strCaption, m_strPrompt, m_strLabel;

protected:
    void DoDataExchange(DataExchange &dx) override;
    bool OnInitDialog() override;
};

} // namespace app::ui

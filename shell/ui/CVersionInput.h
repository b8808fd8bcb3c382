// The version dialog: the work station's version reported to the host and its compatibility
// version, each a 16-bit number (320 is 3.20), on template 30741.
#pragma once

#include "shell/ui/CGenInput.h"

namespace app::ui {

class CVersionInput : public CGenInput {
public:
    static constexpr unsigned kTemplate = 30741;
    static constexpr int kCompat = 1036, kCompatLabel = 1233;

    CVersionInput(uint16_t version, uint16_t compat, QWidget *parent = nullptr);

    uint16_t version() const { return uint16_t(m_nValue); }
    uint16_t compat() const { return uint16_t(m_nCompat); }

protected:
    void DoDataExchange(DataExchange &dx) override;
    bool OnInitDialog() override;

private:
    int16_t m_nCompat;
};

} // namespace app::ui

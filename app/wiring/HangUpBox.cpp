// The hang-up box; see HangUpBox.h.
#include "app/wiring/HangUpBox.h"

#include "serial/modem/CTapiConnection.h"
#include "support/CMsgDlg.h"

namespace app::ui {

namespace {
constexpr unsigned kHangUpTemplate = 158;
}

void HangUpBox::Show(const std::string &text, serial::modem::CTapiConnection *call, QWidget *parent)
{
    Close();
    const char *texts[] = {text.c_str(), nullptr};
    m_box = new CMsgDlg(kHangUpTemplate, nullptr, texts, call != nullptr, true, 0,
                        call ? call->hangUpCancelFlag() : nullptr, &m_box, parent, nullptr, true, false, 0, 0);
}

void HangUpBox::Close() { delete m_box; }

} // namespace app::ui

// The session's progress box; see SessionProgressBox.h.
#include "app/wiring/SessionProgressBox.h"

#include "session/SessionShell.h"
#include "support/CMsgDlg.h"
#include "support/MsgDlgTemplates.h"

namespace app::ui {

namespace {

// Counted from 0, so this is the third of the five texts; the countdown overwrites what Open or
// ShowTexts put there.
constexpr int kCountDownLine = 2;

constexpr MsgDlgControl kSessionLines[] = {
    {-1, MsgCtl::GroupBox, ""},
    {CMsgDlg::kLine0, MsgCtl::Line, ""},
    {CMsgDlg::kLine0 + 1, MsgCtl::Line, ""},
    {CMsgDlg::kLine0 + 2, MsgCtl::Line, ""},
    {CMsgDlg::kLine0 + 3, MsgCtl::Line, ""},
    {CMsgDlg::kLine0 + 4, MsgCtl::Line, ""},
    {CMsgDlg::kCancelButton, MsgCtl::Button, "Cancel"},
};

constexpr MsgDlgTemplate kTemplates[] = {
    {128, "Connecting", false, kSessionLines},
    {129, "Disconnecting", false, kSessionLines},
};

// Cancel stops whatever the session is waiting for.
class Box : public CMsgDlg {
public:
    Box(unsigned templateId, const char *const *texts, CMsgDlg **back, QWidget *parent)
        : CMsgDlg(templateId, nullptr, texts, true, false, 0, nullptr, back, parent, nullptr, true, false, 0, 0)
    {}

protected:
    void OnCancel() override
    {
        // Set before the base class handles the click, so the flag already stands when the box
        // reacts.
        session::packetcanceled = true;
        CMsgDlg::OnCancel();
    }
};

// Borrows the strings, which must outlive it. The sixth pointer stays null and ends the list.
struct Lines {
    explicit Lines(const std::array<std::string, 5> &texts)
    {
        for (size_t i = 0; i < texts.size(); ++i)
            pointers[i] = texts[i].c_str();
    }
    const char *pointers[6] = {};
};

} // namespace

void SessionProgressBox::Open(unsigned templateId, const std::array<std::string, 5> &texts, QWidget *parent)
{
    // Runs on the first Open only, and before the box is made, so that templates 128 and 129 are
    // known by then.
    static const bool registered = (AddMsgDlgTemplates(platform::resources::Module::Program, kTemplates), true);
    (void)registered;
    Close();
    const Lines lines(texts);
    m_box = new Box(templateId, lines.pointers, &m_box, parent);
}

void SessionProgressBox::ShowTexts(const std::array<std::string, 5> &texts)
{
    // The temporary lives until the end of the full statement, so its pointers hold during the
    // call.
    if (m_box)
        m_box->ShowMsgs(Lines(texts).pointers);
}

void SessionProgressBox::ShowCountDown(const std::string &text)
{
    if (m_box)
        m_box->DispMsg(text, kCountDownLine);
}

void SessionProgressBox::EnableCancel()
{
    if (m_box)
        m_box->CancelEnable(true);
}

// The box clears m_box as it goes, so a second Close deletes null, which does nothing.
void SessionProgressBox::Close() { delete m_box; }

} // namespace app::ui

#include "app/frame/FrameDesigner.h"

#include <QTimer>

#include "shell/CSettingsStore.h"
#include "shell/QWSMessageBox.h"
#include "designer/DesignerStrings.h"
#include "designer/ui/CFrameDlg.h"
#include "support/LibraryBoxes.h"

namespace app::ui {

using designer::ui::Answer;

// The designer's settings in the program's own settings (the registry); its questions in the
// program's message boxes.
class FrameDesigner::Shell : public designer::ui::DesignerShell {
public:
    Shell(CSettingsStore &settings, designer::ui::DesignerHost &host) : m_settings(settings), m_host(host) {}
    designer::ui::DesignerHost *Host() override { return &m_host; }
    std::optional<std::string> ReadSetting(std::string_view section, std::string_view key) override
    {
        std::string value;
        if (m_settings.GetProfileStringEx(section, key, "", value, 4096, "") == 0)
            return std::nullopt;
        return value;
    }
    void WriteSetting(std::string_view section, std::string_view key, std::string_view value) override
    {
        m_settings.WriteProfileStringEx(section, key, value.empty() ? std::nullopt : std::optional(value), "");
    }
    Answer AskYesNo(QWidget *owner, const std::string &text, bool warning) override
    {
        const unsigned type = msgbox::kYesNo | (warning ? msgbox::kIconExclamation : msgbox::kIconQuestion);
        return box(owner, text, type) == msgbox::kIdYes ? Answer::Yes : Answer::No;
    }
    Answer Ask(QWidget *owner, const std::string &text, bool yesNoCancel) override
    {
        const unsigned type = (yesNoCancel ? msgbox::kYesNoCancel : msgbox::kOk) | msgbox::kIconExclamation;
        switch (box(owner, text, type)) {
        case msgbox::kIdYes:
        case msgbox::kIdOk:
            return Answer::Yes;
        case msgbox::kIdNo:
            return Answer::No;
        default:
            return Answer::Cancel;
        }
    }
    void Inform(QWidget *owner, const std::string &text) override
    {
        box(owner, text, msgbox::kOk | msgbox::kIconInformation);
    }

private:
    // The program's box under the designer's title; the designer is the active window again
    // afterwards.
    static int box(QWidget *owner, const std::string &text, unsigned type)
    {
        const BoxCaption caption{std::string(designer::LoadDesignerString(designer::kStrDesignerTitle))};
        const int answer = QWSMessageBox(text, type);
        designer::ui::ActivateAgain(owner);
        return answer;
    }

    CSettingsStore &m_settings;
    designer::ui::DesignerHost &m_host;
};

FrameDesigner::FrameDesigner(CSettingsStore &settings, designer::ui::DesignerHost &host)
    : m_shell(std::make_unique<Shell>(settings, host))
{
}

FrameDesigner::~FrameDesigner() { delete m_window.data(); }

bool FrameDesigner::IsOpen() const { return !m_window.isNull(); }

designer::ui::CFrameDlg *FrameDesigner::window() const { return m_window; }

void FrameDesigner::SessionChanged()
{
    if (m_window)
        m_window->UpdateCommands();
}

void FrameDesigner::Open(const QRect &fallback, QObject *owner, std::function<void()> closed)
{
    if (m_window)
        return;
    m_window = new designer::ui::CFrameDlg(*m_shell, fallback);
    // The window is half gone when it says so: the owner hears of it from the event loop, and
    // not at all once it is gone itself.
    QObject::connect(m_window, &QObject::destroyed, owner,
                     [owner, closed = std::move(closed)] { QTimer::singleShot(0, owner, closed); });
    m_window->show();
}

bool FrameDesigner::CloseAsking(bool symbolsToo)
{
    if (!m_window)
        return true;
    if (symbolsToo && m_window->PromptSaveChanges(designer::ui::kSaveSymbols) == Answer::Cancel)
        return false;
    if (m_window->PromptSaveChanges(designer::ui::kSaveResource) == Answer::Cancel)
        return false;
    return m_window->CloseDesigner(false);
}

} // namespace app::ui

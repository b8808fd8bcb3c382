// A template dialog of another subsystem as a page of a property sheet: the dialog sits inside
// the page, leaving the page takes its controls' values, and the sheet's OK is the dialog's own
// OK (which stores what it edits). A leave hook runs after the dialog took its controls' values.
#pragma once

#include "app/settings/CPropertySheet.h"

#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace app::ui {

class EmbeddedPage : public CPropertyPage {
public:
    explicit EmbeddedPage(std::unique_ptr<CTemplateDlg> dialog) : CPropertyPage(0), m_dialog(std::move(dialog))
    {
        m_dialog->setParent(this, Qt::Widget);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_dialog.get());
    }
    ~EmbeddedPage() override { m_dialog.reset(); }

    std::string pageCaption() const override { return m_dialog->windowTitle().toStdString(); }
    void SetLeaveHook(std::function<void()> hook) { m_leaveHook = std::move(hook); }
    bool OnKillActive() override
    {
        if (!m_dialog->UpdateData(true))
            return false;
        if (m_leaveHook)
            m_leaveHook();
        return true;
    }
    void OnOK() override { static_cast<QDialog &>(*m_dialog).accept(); }

private:
    std::unique_ptr<CTemplateDlg> m_dialog;
    std::function<void()> m_leaveHook;
};

} // namespace app::ui

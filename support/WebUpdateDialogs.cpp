// The web update's windows; see WebUpdateDialogs.h.
#include "support/WebUpdateDialogs.h"

#include "support/CMsgDlg.h"
#include "support/CProdUpdate.h"
#include "support/CProduct.h"
#include "support/CUpdForm.h"
#include "support/FileCopy.h"
#include "support/LibraryBoxes.h"
#include "support/MsgBoxes.h"
#include "support/RegStore.h"
#include "support/SupportStrings.h"
#include "support/TickSource.h"

#include <QFileDialog>

#include <filesystem>

namespace web = support::web;

namespace {

constexpr unsigned kTemplateFileCopy = 30732, kTemplateWebSearch = 30736;

CMsgDlg *makeBox(unsigned templateId, const std::string &title, bool cancel)
{
    CMsgDlg::SetDLL_Resources(true);
    auto *box = new CMsgDlg(templateId, title.c_str(), nullptr, cancel, true, 0, nullptr, nullptr, nullptr, nullptr,
                            true, false, 0, 0);
    CMsgDlg::SetDLL_Resources(false);
    return box;
}

class ProgressBox : public web::DownloadBox {
public:
    ProgressBox(const CProduct &product, int offset, std::function<void()> cancel)
        : m_box(makeBox(kTemplateFileCopy,
                        support::strings::text(support::strings::kDownloadingTitle, {product.m_name}), true))
    {
        m_box->m_hInternet = std::move(cancel);
        ShowFileProgressTexts(*m_box, product.m_download, product.m_size, product.m_localFile);
        m_box->move(m_box->pos() + QPoint(offset, offset));
        m_box->show();
    }
    ~ProgressBox() override { delete m_box; }
    void Progress(uint64_t done, uint64_t total) override
    {
        m_box->ReportProgress(done, total);
        m_box->Time2Go(m_start, total, done, true);
    }

private:
    CMsgDlg *m_box;
    const uint64_t m_start = support::TickCount();
};

class Dialogs : public web::WebUpdateUi {
public:
    ~Dialogs() override { delete m_searching; }

    int Ask(const std::string &text, unsigned type) override { return DLL_MessageBox(text, type); }

    void ShowSearching(bool on) override
    {
        delete m_searching;
        m_searching = on ? makeBox(kTemplateWebSearch, {}, false) : nullptr;
    }

    int ChooseProducts(const std::vector<CProduct *> &products, uint32_t &configuration) override
    {
        CProdUpdate dialog(products, configuration);
        if (DLL_DoModal(&dialog) != QDialog::Accepted)
            return msgbox::kIdCancel;
        configuration = dialog.configuration();
        return msgbox::kIdOk;
    }

    bool UpdateForm(web::ContactData &contact) override
    {
        CUpdForm form;
        form.SetData(contact);
        if (DLL_DoModal(&form) != QDialog::Accepted)
            return false;
        contact = form.GetData();
        return true;
    }

    std::unique_ptr<web::DownloadBox> OpenDownloadBox(const CProduct &product, int offset,
                                                      std::function<void()> cancel) override
    {
        return std::make_unique<ProgressBox>(product, offset, std::move(cancel));
    }

    bool SaveFileCopyAs(const std::string &file) override
    {
        std::string folder;
        GetDownloadFolder(folder);
        const std::filesystem::path source(file);
        const QString target = QFileDialog::getSaveFileName(
            nullptr, {}, QString::fromStdString(folder + source.filename().string()));
        if (target.isEmpty())
            return false;
        SetDownloadFolder(target.toStdString());
        // The dialog asked before replacing a file; a failure is shown with its cause as well.
        const bool copied = AuxCopyFile(file, target.toStdString(), nullptr, _COPY_REPLACE | _COPY_SHOW_ERRORS);
        DLL_MessageBox("Copy(" + file + ", " + target.toStdString() + ") -> " + (copied ? "OK" : "Error"), msgbox::kOk);
        return copied;
    }

private:
    CMsgDlg *m_searching = nullptr;
};

} // namespace

std::unique_ptr<web::WebUpdateUi> MakeWebUpdateDialogs()
{
    return std::make_unique<Dialogs>();
}

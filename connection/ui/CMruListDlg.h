// The recent-connections dialog: the last hosts the work station connected to, with when,
// how often and at which server version, sortable by each column; the host picked is the
// connect dialog's choice.
#pragma once

#include "session/profile/CMruList.h"
#include "shell/ui/CGeneralDlg.h"

#include <vector>

class QTreeWidget;

namespace connection::ui {

class CMruListDlg : public app::ui::CGeneralDlg {
public:
    static constexpr unsigned kTemplate = 30750;
    static constexpr int kList = 1246;

    explicit CMruListDlg(QWidget *parent = nullptr);

    // After IDOK: the host picked (empty when none was).
    const CHostEntry &chosen() const { return m_list.chosen(); }
    QTreeWidget *list() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void FillList(size_t sortColumn);
    void StoreWidths() const;

    session::profile::CMruList m_list;
    std::vector<session::profile::CMruList::Row> m_rows;
};

} // namespace connection::ui

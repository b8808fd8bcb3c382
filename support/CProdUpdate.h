// "Products Available For Updating": the user ticks the products to update and reads their
// details; "More Info" opens a product's release notes in the desktop's browser (https only).
#pragma once

#include "support/QscInetExport.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class CProduct;
class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class QSC_INET_API CProdUpdate : public QDialog {
public:
    // products: the ones offered; configuration: flag 1 is the check box's state, set back on OK.
    CProdUpdate(const std::vector<CProduct *> &products, uint32_t configuration, QWidget *parent = nullptr);

    uint32_t configuration() const { return m_dwConfig; }
    // The line of a product: its name in 40 columns and its size in KB in 8.
    static QString LineText(const CProduct &product);
    // Opens the current product's release notes when they are an https address; false otherwise.
    bool OnMoreInfo();

    QListWidget *list() const { return m_list; }
    QLabel *info() const { return m_info; }

    // OK: the ticks become the products' choice and the check box flag 1.
    void accept() override;

private:
    void OnSelChange();
    CProduct *current() const;
    CProduct *productOf(const QListWidgetItem *item) const;

    std::vector<CProduct *> m_products;
    uint32_t m_dwConfig;
    QListWidget *m_list;
    QLabel *m_info;
    QPushButton *m_moreInfo;
    QCheckBox *m_notify;
};

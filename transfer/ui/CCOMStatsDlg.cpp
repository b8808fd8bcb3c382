// The serial transfer statistics dialog; see CCOMStatsDlg.h.
#include "transfer/ui/CCOMStatsDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace transfer::ui {

namespace {

// The column headings sit in size class order, because the constructor uses the same index for a
// heading and for its column of cells. A new size class needs its title here, or its entry stays
// null and the column gets an empty heading.
constexpr const char *kSizeTitles[SerialBlockStats::kSizeClasses] = {"< 128", "< 256", "< 512", "< 1024", ">= 1024"};

QString controlName(int id) { return QString::number(id); }

} // namespace

std::string CCOMStatsDlg::CellText(const SerialBlockStats &stats, int level, int sizeClass)
{
    // The percentage is the good share of all blocks in the cell, cut to a whole number: 2 good
    // and 1 failed give 200 / 3, shown as "2/1" over "[66 %]". A cell without blocks shows 0 %,
    // which also avoids a division by zero.
    const SerialBlockStats::Pair &p = stats.pair(level, sizeClass);
    const unsigned total = unsigned(p.good) + p.failed;
    char text[48];
    std::snprintf(text, sizeof text, "%u/%u\n[%u %%]", unsigned(p.good), unsigned(p.failed),
                  total ? unsigned(p.good) * 100 / total : 0u);
    return text;
}

std::string CCOMStatsDlg::TotalsText(const SerialBlockStats &stats)
{
    unsigned good = 0, failed = 0;
    for (int level = 0; level < SerialBlockStats::kLevels; ++level)
        for (int c = 0; c < SerialBlockStats::kSizeClasses; ++c) {
            good += stats.pair(level, c).good;
            failed += stats.pair(level, c).failed;
        }
    // The percentage is taken of the recorded count, not of good plus failed. With 8 recorded, 6
    // good and 2 failed the text is "8 (6/2) [75 %]". The product is formed in 64 bits because
    // good * 100 can pass the 32-bit range.
    const uint32_t recorded = stats.recorded();
    char text[64];
    std::snprintf(text, sizeof text, "%lu (%u/%u) [%u %%]", static_cast<unsigned long>(recorded), good, failed,
                  recorded ? unsigned(uint64_t(good) * 100 / recorded) : 0u);
    return text;
}

std::string CCOMStatsDlg::RecommendedText(SerialBlockStats &stats)
{
    // This call must come before currentLevel() is read, since it sets the level printed beside
    // the size.
    const uint16_t size = stats.ComputeBlockSize();
    char text[32];
    std::snprintf(text, sizeof text, "%u/%u", unsigned(size), unsigned(stats.currentLevel()));
    return text;
}

// The dialog keeps a reference to the statistics, so they must outlive it.
CCOMStatsDlg::CCOMStatsDlg(SerialBlockStats &stats, std::function<bool(const std::string &)> ask, QWidget *parent)
    : QDialog(parent), m_stats(stats), m_ask(std::move(ask))
{
    setWindowTitle(QStringLiteral("Serial Transfer Statistics"));
    auto *grid = new QGridLayout;
    for (int c = 0; c < SerialBlockStats::kSizeClasses; ++c)
        grid->addWidget(new QLabel(QString::fromLatin1(kSizeTitles[c])), 0, c + 1, Qt::AlignCenter);
    for (int level = 0; level < SerialBlockStats::kLevels; ++level) {
        grid->addWidget(new QLabel(QStringLiteral("Level %1").arg(level)), level + 1, 0);
        for (int c = 0; c < SerialBlockStats::kSizeClasses; ++c) {
            auto *cell = new QLabel;
            // The factor 6 leaves room for six levels per size class: class 3, level 2 becomes
            // 1138 + 18 + 2 = 1158. More levels than that would give two cells the same name, and
            // Refresh() would find only one of them.
            cell->setObjectName(controlName(kFirstCell + 6 * c + level));
            cell->setAlignment(Qt::AlignCenter);
            cell->setFrameShape(QFrame::StyledPanel);
            grid->addWidget(cell, level + 1, c + 1);
        }
    }
    auto *form = new QFormLayout;
    auto *totals = new QLabel;
    totals->setObjectName(controlName(kTotals));
    auto *recommended = new QLabel;
    recommended->setObjectName(controlName(kRecommended));
    form->addRow(QStringLiteral("Blocks (good/failed):"), totals);
    form->addRow(QStringLiteral("Recommended block size/level:"), recommended);
    m_limit1 = new QSpinBox;
    m_limit2 = new QSpinBox;
    for (auto [box, id, value] : {std::tuple{m_limit1, kLimit1, stats.limit1}, std::tuple{m_limit2, kLimit2, stats.limit2}}) {
        box->setObjectName(controlName(id));
        // The range is set before the value because a new spin box ends at 99 and would cut 100
        // down. A limit above 100 is shown as 100, and OK then stores that 100.
        box->setRange(0, 100);
        box->setValue(std::min<int>(value, 100));
    }
    form->addRow(QStringLiteral("Blocks that count as good:"), m_limit1);
    form->addRow(QStringLiteral("Penalty per level:"), m_limit2);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton *clear = buttons->addButton(QStringLiteral("&Clear"), QDialogButtonBox::ResetRole);
    clear->setObjectName(controlName(kClear));
    // A button with the reset role triggers neither accepted nor rejected, so it needs its own
    // connection and leaves the dialog open.
    connect(clear, &QPushButton::clicked, this, [this] { OnClear(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CCOMStatsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCOMStatsDlg::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The labels were created without a parent and become children of the dialog when their
    // layouts join the main one. Refresh() looks them up with findChild, so it has to run after
    // that.
    Refresh();
}

void CCOMStatsDlg::Refresh()
{
    for (int level = 0; level < SerialBlockStats::kLevels; ++level)
        for (int c = 0; c < SerialBlockStats::kSizeClasses; ++c)
            if (auto *cell = findChild<QLabel *>(controlName(kFirstCell + 6 * c + level)))
                cell->setText(QString::fromStdString(CellText(m_stats, level, c)));
    findChild<QLabel *>(controlName(kTotals))->setText(QString::fromStdString(TotalsText(m_stats)));
    findChild<QLabel *>(controlName(kRecommended))->setText(QString::fromStdString(RecommendedText(m_stats)));
}

void CCOMStatsDlg::OnClear()
{
    // Without an ask function the counts are cleared at once. Clearing acts directly on the
    // statistics, so a later Cancel doesn't bring them back.
    if (m_ask && !m_ask("Clear the serial transfer statistics?"))
        return;
    m_stats.ResetStats();
    Refresh();
}

void CCOMStatsDlg::accept()
{
    // The limits are stored before the base class closes the dialog, so whoever waits for its
    // result already sees the new values. Cancel goes through reject() and leaves them alone.
    m_stats.limit1 = uint16_t(m_limit1->value());
    m_stats.limit2 = uint16_t(m_limit2->value());
    QDialog::accept();
}

} // namespace transfer::ui

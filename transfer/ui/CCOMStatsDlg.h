// The serial transfer statistics of the run: good and failed blocks by escalation level and
// block size, their totals, the block size they recommend, the two limits of the scoring (set
// on OK) and a button that clears the counts after asking.
#pragma once

#include "transfer/SerialBlockStats.h"

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QSpinBox;

namespace transfer::ui {

class CCOMStatsDlg : public QDialog {
public:
    // Cells: kFirstCell + 6 x size class + level. Controls are found by their number as object
    // name.
    static constexpr int kFirstCell = 1138, kTotals = 1168, kRecommended = 1169, kLimit1 = 1035, kLimit2 = 1036,
                         kClear = 5058;

    // ask: the Yes/No question before the counts are cleared.
    CCOMStatsDlg(SerialBlockStats &stats, std::function<bool(const std::string &)> ask, QWidget *parent = nullptr);

    // The texts the dialog shows, from the statistics as they are.
    static std::string CellText(const SerialBlockStats &stats, int level, int sizeClass);
    static std::string TotalsText(const SerialBlockStats &stats);
    // Computes the recommendation (which makes its level current).
    static std::string RecommendedText(SerialBlockStats &stats);

    void accept() override;

private:
    void Refresh();
    void OnClear();

    SerialBlockStats &m_stats;
    std::function<bool(const std::string &)> m_ask;
    QSpinBox *m_limit1 = nullptr, *m_limit2 = nullptr;
};

} // namespace transfer::ui

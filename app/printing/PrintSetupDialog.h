// The print set-up as desktop programs offer it: the print queues, the default one marked,
// where the chosen one stands and what it is doing, its paper sizes and the orientation. It
// chooses; the printer selection keeps the choice (PrinterSelection::OnFilePrintSetup).
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QRadioButton;

namespace app::ui {

struct PrintQueueChoice {
    struct Paper {
        int16_t id; // the Windows paper number
        std::string name;
    };
    std::string name;
    bool isDefault = false;
    std::string where, state;
    std::vector<Paper> papers;
    int16_t defaultPaper = 0;
};

class PrintSetupDialog : public QDialog {
public:
    // How the default queue is marked in the list.
    static constexpr const char *kDefaultMark = " (default)";

    PrintSetupDialog(std::vector<PrintQueueChoice> queues, const std::string &current, int16_t paper, bool landscape,
                     QWidget *parent = nullptr);

    std::string queue() const;
    int16_t paper() const;
    bool landscape() const;

private:
    // Shows the chosen queue's place, state and papers, keeping the paper when it has it.
    void showQueue(int index);

    std::vector<PrintQueueChoice> m_queues;
    QComboBox *m_queue, *m_paper;
    QLabel *m_where, *m_state;
    QRadioButton *m_portrait, *m_landscape;
};

} // namespace app::ui

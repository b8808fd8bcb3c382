/*
 * Asks the question in a modal message box and turns the button and check box into one answer. The
 * call blocks until the box is closed.
 */
#include "remotegui/ui/ColumnsQuestion.h"

#include "remotegui/widgets/CwmMsgBox.h"

namespace remotegui::ui {

namespace {

// Bits of the extended box's button mask (kMaskButtons): Yes and No.
constexpr uint16_t kYesNoMask = 0x04 | 0x20;

} // namespace

std::optional<ListColumnChoice::Answer> AskShowColumns(int columns, bool yesDefault, QWidget *parent)
{
    MsgBoxContent content;
    content.buttonMask = kYesNoMask;
    content.title = "Columns";
    content.message = "The list's lines hold " + std::to_string(columns) +
                      " columns.\nShow them as columns with a header?";
    content.icon = MsgBoxIcon::Question;
    // Counts the shown buttons from the left: 0 is Yes, 1 is No.
    content.defaultIndex = yesDefault ? 0 : 1;
    content.checkShown = true;
    content.checkText = "Do not ask again";
    CwmMsgBox box(content, nullptr, parent);
    const int answer = box.exec();
    // Leaving the box without Yes or No gives no answer, and a ticked check box is then ignored.
    if (answer != kAnsYes && answer != kAnsNo)
        return std::nullopt;
    return ListColumnChoice::Answer{answer == kAnsYes, box.checkState()};
}

} // namespace remotegui::ui

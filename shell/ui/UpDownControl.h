// The small pair of arrows beside a number field that step its number within a range, by a
// click or by the Up and Down keys in the field; the field keeps whatever the user types.
#pragma once

#include <QWidget>

class QLineEdit;

namespace app::ui {

class UpDownControl : public QWidget {
public:
    UpDownControl(QLineEdit &buddy, QWidget *parent);

    void setRange(int min, int max);
    // One step up (+1) or down (-1) from the field's number, held within the range; a field
    // without a number starts from the range's lower end.
    void step(int by);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit &m_buddy;
    int m_min = 0, m_max = 100;
};

} // namespace app::ui

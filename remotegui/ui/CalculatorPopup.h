// The text box's calculator button: a drop-down calculator whose result goes into the box, as
// the desktop edit with a calculator button has. The arithmetic is the desktop calculator's:
// each operator applies the one before it, "=" the last, "C" starts again.
#pragma once

#include <QFrame>
#include <QIcon>
#include <QString>

#include <functional>

class QLineEdit;

namespace remotegui::ui {

class Calculator {
public:
    // Starts from a value (the box's number; 0 when it holds none).
    explicit Calculator(double start = 0);
    // One key: a digit, '.', '+', '-', '*', '/', '=', 'C' or backspace ('\b'); false for others.
    bool Press(QChar key);
    QString display() const { return m_entry.isEmpty() ? Format(m_value) : m_entry; }
    static QString Format(double value);

private:
    void Apply();

    double m_value = 0;
    QString m_entry;
    QChar m_pending;
    bool m_error = false;
};

// The button's picture: a small calculator.
QIcon CalculatorIcon();

// The drop-down under a text box; done gets the result when the user takes it (= or Enter).
class CalculatorPopup final : public QFrame {
public:
    CalculatorPopup(QWidget *under, double start, std::function<void(const QString &)> done);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void Key(QChar key);

    Calculator m_calc;
    QLineEdit *m_display;
    std::function<void(const QString &)> m_done;
};

} // namespace remotegui::ui

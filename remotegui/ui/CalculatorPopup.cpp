/*
 * A four-function calculator and the popup that shows it. Button clicks and typed keys meet in
 * CalculatorPopup::Key, which passes them to Calculator::Press and then redraws the display. The
 * calculator keeps a running value, the number being typed as text, and the operator still waiting
 * for its right-hand side.
 */
#include "remotegui/ui/CalculatorPopup.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace remotegui::ui {

Calculator::Calculator(double start) : m_value(start) {}

QString Calculator::Format(double value)
{
    // Up to 15 significant digits, as many as a double keeps.
    return QString::number(value, 'g', 15);
}

bool Calculator::Press(QChar key)
{
    const char16_t k = key.unicode();
    // Handled before the error check because clearing is the one way out of an error.
    if (k == 'C' || k == 'c') {
        *this = Calculator();
        return true;
    }
    if (m_error)
        return false;
    if (key.isDigit() || k == '.') {
        if (k == '.' && m_entry.contains('.'))
            return true;
        // Zeroing the old result matters when the new number is erased again: after a result of
        // 12, typing 5 and then backspace shows 0, not 12.
        if (m_pending.isNull() && m_entry.isEmpty())
            m_value = 0; // a new number after a result starts a new sum
        m_entry += key;
        return true;
    }
    if (k == '\b') {
        m_entry.chop(1);
        return true;
    }
    if (k == '+' || k == '-' || k == '*' || k == '/' || k == '=') {
        Apply();
        m_pending = k == '=' ? QChar() : key;
        return true;
    }
    return false;
}

// Works strictly left to right, without precedence: 2+3*4= stores 2, makes it 5 at the "*" and 20
// at the "=".
void Calculator::Apply()
{
    // With nothing typed the value stays and Press just replaces the operator, so 5+-3= gives 2.
    if (m_entry.isEmpty())
        return;
    const double operand = m_entry.toDouble();
    m_entry.clear();
    switch (m_pending.unicode()) {
    case '+': m_value += operand; break;
    case '-': m_value -= operand; break;
    case '*': m_value *= operand; break;
    case '/': m_value = operand == 0 ? NAN : m_value / operand; break;
    default: m_value = operand; break;
    }
    // Catches division by zero, stored as NAN, as well as overflow to infinity.
    m_error = !std::isfinite(m_value);
}

QIcon CalculatorIcon()
{
    QPixmap picture(12, 14);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.setBrush(QColor(224, 224, 224));
    // The one-pixel pen adds a pixel each way, so 11 by 13 fills the 12 by 14 picture.
    painter.drawRect(0, 0, 11, 13);
    painter.fillRect(2, 2, 8, 3, QColor(64, 96, 64));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            painter.fillRect(2 + 3 * column, 7 + 2 * row, 2, 1, Qt::black);
    painter.end();
    return QIcon(picture);
}

CalculatorPopup::CalculatorPopup(QWidget *under, double start, std::function<void(const QString &)> done)
    : QFrame(under, Qt::Popup), m_calc(start), m_display(new QLineEdit(this)), m_done(std::move(done))
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The popup deletes itself once closed, so its creator must not delete it or keep a plain
    // pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    m_display->setReadOnly(true);
    m_display->setAlignment(Qt::AlignRight);
    // Neither the display nor the buttons take the focus, so typed keys reach keyPressEvent of the
    // popup.
    m_display->setFocusPolicy(Qt::NoFocus);
    m_display->setText(m_calc.display());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(3, 3, 3, 3);
    column->setSpacing(2);
    column->addWidget(m_display);
    auto *keys = new QGridLayout;
    keys->setSpacing(2);
    const char *rows[] = {"789/", "456*", "123-", "0.=+"};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const QChar key = QChar::fromLatin1(rows[r][c]);
            auto *button = new QPushButton(QString(key), this);
            button->setFocusPolicy(Qt::NoFocus);
            button->setFixedSize(26, 22);
            connect(button, &QPushButton::clicked, this, [this, key] { Key(key); });
            keys->addWidget(button, r, c);
        }
    auto *clear = new QPushButton(QStringLiteral("C"), this);
    clear->setFocusPolicy(Qt::NoFocus);
    connect(clear, &QPushButton::clicked, this, [this] { Key('C'); });
    keys->addWidget(clear, 4, 0, 1, 4);
    column->addLayout(keys);
    // A popup is a top-level window, so its position is in screen coordinates.
    move(under->mapToGlobal(QPoint(0, under->height())));
}

void CalculatorPopup::Key(QChar key)
{
    m_calc.Press(key);
    m_display->setText(m_calc.display());
    if (key == '=') {
        if (m_done)
            m_done(m_calc.display());
        close();
    }
}

void CalculatorPopup::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return Key('=');
    // The base class closes a popup on Escape, and m_done is not called.
    if (e->key() == Qt::Key_Escape)
        return QFrame::keyPressEvent(e);
    if (e->key() == Qt::Key_Backspace)
        return Key('\b');
    if (!e->text().isEmpty())
        Key(e->text()[0]);
}

} // namespace remotegui::ui

// The host's buttons: the push button (CWMPButton), and the check box, option button and
// group box (CWMButton). A click raises Click with the check state, or Change when the host
// takes no Click; Enter clicks the focused button. Option buttons form their own rings, so
// Qt's exclusive groups are off.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "remotegui/ui/HostControl.h"

namespace terminal {
class CWMObj;
}

namespace remotegui::ui {

// Keys, focus and the right button of every button kind.
class ButtonBehaviour {
protected:
    // True when the key was taken (the widget's own handling must not run).
    bool keyPress(QAbstractButton &button, QKeyEvent &event);
    bool keyRelease(QKeyEvent &event);
    terminal::CWMObj *m_owner = nullptr;
};

class CWMPButton : public QPushButton, public HostControl, private ButtonBehaviour {
public:
    explicit CWMPButton(QWidget *parent);
    void SetOwnerObj(terminal::CWMObj *owner);

    QWidget *widget() override { return this; }
    terminal::WindowKind controlKind() const override { return terminal::WindowKind::PushButton; }
    QString controlText() const override { return text(); }
    void setControlText(const QString &t) override { setText(t); }
    int checkState() const override { return isChecked() ? 1 : 0; }
    void setChecked(bool on) override { QPushButton::setChecked(on); }
    void postClick() override;
    // Kind 0: the file's picture (an icon as it is, others with the light grey of a palette in
    // the button's face), kind 1: a cursor's; the button grows to its content.
    std::optional<int> loadPicture(const std::filesystem::path &file, int kind) override;
    // The picture button: an icon of the host's icon table beside the caption, left of it
    // (alignment 0) or right of it (1).
    bool setButtonIcon(const std::filesystem::path &iconFile) override;
    std::optional<int> buttonIconAlignment() const override { return m_iconAlignment; }
    bool setButtonIconAlignment(int alignment) override;

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    int m_iconAlignment = 0;
};

// Check box (Base QCheckBox) or option button (Base QRadioButton).
template <class Base>
class CWMButton : public Base, public HostControl, private ButtonBehaviour {
public:
    explicit CWMButton(QWidget *parent);
    void SetOwnerObj(terminal::CWMObj *owner);

    QWidget *widget() override { return this; }
    terminal::WindowKind controlKind() const override;
    QString controlText() const override { return Base::text(); }
    void setControlText(const QString &t) override { Base::setText(t); }
    bool setTextColor(const QColor &c) override;
    bool setBackColor(const QColor &c) override;
    int checkState() const override { return Base::isChecked() ? 1 : 0; }
    void setChecked(bool on) override { Base::setChecked(on); }
    void postClick() override;

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
};

using CWMCheckBox = CWMButton<QCheckBox>;
using CWMOptionButton = CWMButton<QRadioButton>;

// A frame with a caption: a group box that draws and colours, and takes no focus.
class CWMGroupBox : public QGroupBox, public HostControl {
public:
    explicit CWMGroupBox(QWidget *parent);
    void SetOwnerObj(terminal::CWMObj *owner);

    QWidget *widget() override { return this; }
    terminal::WindowKind controlKind() const override { return terminal::WindowKind::GroupBox; }
    QString controlText() const override { return title(); }
    void setControlText(const QString &t) override { setTitle(t); }
    bool setTextColor(const QColor &c) override;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    // The desktop's group box: an etched frame whose top line runs through the caption's middle.
    void paintEvent(QPaintEvent *e) override;

private:
    terminal::CWMObj *m_owner = nullptr;
};

// Text and background colours of a palette-coloured control; the redraw comes at once.
void SetTextColour(QWidget &widget, const QColor &colour);
void SetBackColour(QWidget &widget, const QColor &colour);

} // namespace remotegui::ui

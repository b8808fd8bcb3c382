/*
 * Builds the host's push buttons, check boxes, option buttons and group frames on Qt's widgets.
 * Keys and right-button presses are offered to the owner's handling first, and Qt's base class
 * gets just what that leaves. Clicks from the mouse, from Enter and from postClick all end in Qt's
 * clicked signal, whose handler reports the check state to the owner. The owner is null until
 * SetOwnerObj is called, which also enables the button events on it.
 */
#include "remotegui/ui/Buttons.h"

#include <QPainter>

#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>

#include "remotegui/pictures/PictureFile.h"
#include "remotegui/ui/ControlEvents.h"
#include "terminal/CWMObj.h"

namespace remotegui::ui {

using namespace terminal;

// Qt widgets take their text colour from different palette roles: check boxes from WindowText,
// push buttons from ButtonText, entry fields from Text. Setting all three lets one function serve
// every kind.
void SetTextColour(QWidget &widget, const QColor &colour)
{
    QPalette p = widget.palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::ButtonText, colour);
    p.setColor(QPalette::Text, colour);
    widget.setPalette(p);
    widget.update();
}

// Window is the background of plain widgets, Base that of entry fields.
void SetBackColour(QWidget &widget, const QColor &colour)
{
    QPalette p = widget.palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Base, colour);
    widget.setPalette(p);
    // A child widget does not fill its Window background by itself, so the new colour would not
    // show without this.
    widget.setAutoFillBackground(true);
    widget.update();
}

namespace {
// A null owner is passed over, so SetOwnerObj(nullptr) simply detaches the control.
void offerButtonEvents(CWMObj *owner)
{
    if (owner)
        for (uint16_t event : {wEVENT_Click, wEVENT_Change})
            owner->EnableEvent(event, kEventNoCallback);
}

// Qt reports the main key as Key_Return and the keypad's as Key_Enter.
bool isEnter(const QKeyEvent &e) { return e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter; }

// Tab must reach the key handling, not Qt's focus chain.
bool takesTab(QEvent *e)
{
    // The type is tested first, because the cast below holds for key events alone. Shift+Tab
    // arrives as Key_Backtab.
    if (e->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(e)->key();
    return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}
} // namespace

bool ButtonBehaviour::keyPress(QAbstractButton &button, QKeyEvent &event)
{
    // The click is queued, so the owner sees the key through ControlKeyDown first and the click
    // runs after this handler has returned. Qt drops the queued call if the button is destroyed in
    // between.
    if (isEnter(event) && m_owner)
        QMetaObject::invokeMethod(&button, &QAbstractButton::click, Qt::QueuedConnection);
    if (ControlKeyDown(m_owner, event))
        return true;
    // Enter is done, and Qt's own Enter and Tab handling would repeat it.
    return isEnter(event) || event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab;
}

bool ButtonBehaviour::keyRelease(QKeyEvent &event) { return ControlKeyUp(m_owner, event); }

// ---- CWMPButton ----

CWMPButton::CWMPButton(QWidget *parent) : QPushButton(parent)
{
    // In a QDialog a push button is otherwise auto-default, and Qt would press it on Enter in
    // addition to the click from keyPress.
    setAutoDefault(false);
    // clicked comes from a user's click or from click(), not from setChecked, so a state set by
    // the host is not reported back as a click. The owner is read when the click comes, so a later
    // SetOwnerObj takes effect.
    connect(this, &QPushButton::clicked, this, [this] { FireButtonClick(m_owner, checkState()); });
}

void CWMPButton::SetOwnerObj(CWMObj *owner)
{
    m_owner = owner;
    offerButtonEvents(owner);
}

void CWMPButton::postClick() { QMetaObject::invokeMethod(this, &QAbstractButton::click, Qt::QueuedConnection); }

bool CWMPButton::setButtonIcon(const std::filesystem::path &iconFile)
{
    // A file that gives no picture returns false and leaves the present icon in place.
    const QPixmap picture(QString::fromStdString(iconFile.string()));
    if (picture.isNull())
        return false;
    setIcon(QIcon(picture));
    return true;
}

bool CWMPButton::setButtonIconAlignment(int alignment)
{
    // The caption stays as it reads; only the picture changes sides.
    m_iconAlignment = alignment;
    // Qt draws the icon at the leading side of the caption, so a right-to-left layout puts it on
    // the right. Every value but 1 puts it on the left.
    setLayoutDirection(alignment == 1 ? Qt::RightToLeft : Qt::LeftToRight);
    return true;
}

bool CWMPButton::event(QEvent *e)
{
    // QWidget::event moves the focus on Tab before it would call keyPressEvent, so Tab has to be
    // caught here.
    if (takesTab(e)) {
        keyPressEvent(static_cast<QKeyEvent *>(e));
        return true;
    }
    return QPushButton::event(e);
}

void CWMPButton::keyPressEvent(QKeyEvent *e)
{
    if (!keyPress(*this, *e))
        QPushButton::keyPressEvent(e);
}

void CWMPButton::keyReleaseEvent(QKeyEvent *e)
{
    if (!keyRelease(*e))
        QPushButton::keyReleaseEvent(e);
}

void CWMPButton::mousePressEvent(QMouseEvent *e)
{
    if (!RouteRightButton(m_owner, *e))
        QPushButton::mousePressEvent(e);
}

void CWMPButton::focusInEvent(QFocusEvent *e)
{
    QPushButton::focusInEvent(e);
    PropagateStatusText(m_owner);
}

// Answers 0 for a picture shown and -1 for a failure. Kind 0 picks the loader by the file's type,
// and an unknown type or another kind leaves the image empty. The loaders' error text goes no
// further than this method.
std::optional<int> CWMPButton::loadPicture(const std::filesystem::path &file, int kind)
{
    std::string error;
    std::optional<QImage> image;
    if (kind == 1)
        image = LoadIconOrCursor(file, error);
    else if (kind == 0 && GetPictureType(file) == PictureType::Icon)
        image = LoadIconOrCursor(file, error);
    else if (kind == 0 && GetPictureType(file) == PictureType::Other)
        image = LoadPicture(file, palette().color(QPalette::Button), error);
    if (!image) {
        // The cursor kind answers 0 whether or not the file was one.
        return kind == 1 ? 0 : -1;
    }
    setIcon(QIcon(QPixmap::fromImage(*image)));
    // Qt would scale a larger picture down to the style's icon size. The size hint read below
    // counts the icon, so it must come after both calls.
    setIconSize(image->size());
    // The button grows but never shrinks: 80 by 20 with a hint of 60 by 54 becomes 80 by 54.
    resize(size().expandedTo(sizeHint()));
    return 0;
}

// ---- CWMButton ----

template <class Base>
CWMButton<Base>::CWMButton(QWidget *parent) : Base(parent)
{
    // Radio buttons are auto-exclusive by default: Qt would uncheck siblings on its own and refuse
    // to uncheck the last checked one, against the host's states.
    Base::setAutoExclusive(false);
    QObject::connect(this, &QAbstractButton::clicked, this, [this] { FireButtonClick(m_owner, checkState()); });
}

template <class Base>
void CWMButton<Base>::SetOwnerObj(CWMObj *owner)
{
    m_owner = owner;
    offerButtonEvents(owner);
}

template <class Base>
WindowKind CWMButton<Base>::controlKind() const
{
    // The class is instantiated for two bases at the end of its code, so what is not a radio
    // button is a check box.
    return std::is_same_v<Base, QRadioButton> ? WindowKind::RadioButton : WindowKind::CheckBox;
}

template <class Base>
bool CWMButton<Base>::setTextColor(const QColor &c)
{
    SetTextColour(*this, c);
    return true;
}

template <class Base>
bool CWMButton<Base>::setBackColor(const QColor &c)
{
    SetBackColour(*this, c);
    return true;
}

template <class Base>
void CWMButton<Base>::postClick()
{
    QMetaObject::invokeMethod(this, &QAbstractButton::click, Qt::QueuedConnection);
}

template <class Base>
bool CWMButton<Base>::event(QEvent *e)
{
    if (takesTab(e)) {
        keyPressEvent(static_cast<QKeyEvent *>(e));
        return true;
    }
    return Base::event(e);
}

template <class Base>
void CWMButton<Base>::keyPressEvent(QKeyEvent *e)
{
    // The arrows are the form's (option rings), not Qt's.
    const bool arrow = e->key() == Qt::Key_Left || e->key() == Qt::Key_Right || e->key() == Qt::Key_Up ||
                       e->key() == Qt::Key_Down;
    // The owner is offered the arrows too, but one it leaves is dropped here, since Qt would move
    // the focus or the selection with it.
    if (!keyPress(*this, *e) && !arrow)
        Base::keyPressEvent(e);
}

template <class Base>
void CWMButton<Base>::keyReleaseEvent(QKeyEvent *e)
{
    if (!keyRelease(*e))
        Base::keyReleaseEvent(e);
}

template <class Base>
void CWMButton<Base>::mousePressEvent(QMouseEvent *e)
{
    if (!RouteRightButton(m_owner, *e))
        Base::mousePressEvent(e);
}

template <class Base>
void CWMButton<Base>::focusInEvent(QFocusEvent *e)
{
    Base::focusInEvent(e);
    PropagateStatusText(m_owner);
}

// The member bodies are visible in this source alone, so other sources link against these two
// instantiations. A further Base needs its own line here.
template class CWMButton<QCheckBox>;
template class CWMButton<QRadioButton>;

// ---- CWMGroupBox ----

CWMGroupBox::CWMGroupBox(QWidget *parent) : QGroupBox(parent) { setFocusPolicy(Qt::NoFocus); }

void CWMGroupBox::SetOwnerObj(CWMObj *owner)
{
    // The group box keeps an owner pointer of its own, since it takes no focus and needs no key
    // handling.
    m_owner = owner;
    offerButtonEvents(owner);
}

bool CWMGroupBox::setTextColor(const QColor &c)
{
    SetTextColour(*this, c);
    return true;
}

void CWMGroupBox::mousePressEvent(QMouseEvent *e)
{
    if (!RouteRightButton(m_owner, *e))
        QGroupBox::mousePressEvent(e);
}

// Replaces Qt's drawing entirely. The order matters: first the frame, then the patch that clears
// its top line behind the caption, then the caption.
void CWMGroupBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    // With a text height of 16 the frame starts at y 8, the middle of the caption. The last column
    // and row are left for the light rectangle, which is the dark one moved by one pixel right and
    // down.
    const QRect frame = rect().adjusted(0, metrics.height() / 2, -1, -1);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, 0, 0));
    if (title().isEmpty())
        return;
    constexpr int kCaptionLeft = 8, kCaptionGap = 2;
    // The '&' marks the mnemonic and is not drawn, so it is not measured. A caption 40 pixels wide
    // gets a patch of 44, from x 8.
    const QRect caption(kCaptionLeft, 0, metrics.horizontalAdvance(QString(title()).remove('&')) + 2 * kCaptionGap,
                        metrics.height());
    painter.fillRect(caption, palette().window());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption, Qt::AlignCenter | Qt::TextShowMnemonic, title());
}

} // namespace remotegui::ui

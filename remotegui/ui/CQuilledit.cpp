/*
 * Wraps one Qt editor, a line or a multi-line one, in a box that follows the host's style word.
 * After construction exactly one of m_line and m_text is set, and MakeEditor swaps them when the
 * kind bits change, carrying text, focus and colours over. The editor is the focus proxy, and an
 * event filter shows its keys, focus changes and mouse presses to the owner before the editor
 * handles them. Text changes by the user or the host run through the case rule and then fire
 * Change. m_writing and m_fixingCase mark the box's own writes, so that the change handlers do not
 * work on them again.
 */
#include "remotegui/ui/CQuilledit.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QValidator>
#include <algorithm>

#include "remotegui/ui/Buttons.h"
#include "remotegui/ui/CalculatorPopup.h"
#include "remotegui/ui/ControlEvents.h"
#include "remotegui/ui/QtHostWindows.h"
#include "terminal/CWMObj.h"
#include "terminal/ui/FontNames.h"

namespace remotegui::ui {

using namespace terminal;

namespace {
// The style bits whose change makes the editor again.
constexpr uint16_t kKindBits = CQuilledit::kMultiLine | CQuilledit::kUpperCase | CQuilledit::kLowerCase |
                               CQuilledit::kAutoVScroll | CQuilledit::kAutoHScroll;
constexpr int kBrowseWidth = 20;

// The limit of a host's line box is the user's: typing stops at it, while the host's own text,
// set without validation, goes in whole and can still be shortened.
class UserLengthLimit : public QValidator {
public:
    // The validator belongs to the line and dies with it. Starting from the present length keeps a
    // text that is already too long editable.
    UserLengthLimit(QLineEdit &line, int limit) : QValidator(&line), m_limit(limit), m_shown(int(line.text().size()))
    {
        // The allowance follows the text down: with a limit of 5 and a host text of 8, deleting
        // one character makes it 7, and 8 is then refused.
        connect(&line, &QLineEdit::textChanged, this, [this](const QString &text) { m_shown = int(text.size()); });
    }
    // The host's text is about to come: it may be longer than the limit.
    void hostText(const QString &text) { m_shown = int(text.size()); }
    State validate(QString &input, int &) const override
    {
        // The larger of limit and present length is the bound. At limit 5, a text of 8 may become
        // 7 but not 9, and a text of 3 may grow to 5.
        return input.size() > std::max(m_limit, m_shown) ? Invalid : Acceptable;
    }

private:
    const int m_limit;
    int m_shown; // the length of the text before the edit under validation
};
} // namespace

CQuilledit::CQuilledit(QWidget *parent, bool multiLine) : QWidget(parent)
{
    // The colour and the flags come before MakeEditor: it paints the editor with the colour, and
    // setTextBoxStyle later compares the flags to see whether the editor still fits. Several lines
    // start unwrapped, which matches kAutoHScroll.
    m_backColour = palette().color(QPalette::Base);
    m_flags = multiLine ? kMultiLine | kAutoVScroll | kAutoHScroll : kAutoHScroll;
    MakeEditor(multiLine, false);
    setFocusPolicy(Qt::StrongFocus);
}

void CQuilledit::SetOwnerObj(CWMObj *owner)
{
    m_owner = owner;
    if (owner)
        for (uint16_t event : {wEVENT_Scroll, wEVENT_Change, wEVENT_LostFocus, wEVENT_GotFocus, wEVENT_KeyUp,
                               wEVENT_KeyDown, wEVENT_KeyPress})
            owner->EnableEvent(event, kEventNoCallback);
}

void CQuilledit::MakeEditor(bool multiLine, bool wrap)
{
    // On the first call there is no editor yet, and controlText would follow a null pointer.
    const QString text = m_line || m_text ? controlText() : QString();
    // Asked before the deletion, since the focus goes with the old editor.
    const bool hadFocus = focusTarget() && focusTarget()->hasFocus();
    // Deleting the old editor also removes its connections, validator, read-only state and
    // password display. setTextBoxStyle, which asks for the new editor, sets those again
    // afterwards.
    delete m_line;
    delete m_text;
    m_line = nullptr;
    m_text = nullptr;
    QWidget *editor;
    auto changed = [this] {
        // The case is fixed before the owner hears of the change, so a handler that reads the text
        // finds the final letters.
        ApplyCase();
        if (m_owner)
            m_owner->FireEvent(wEVENT_Change, nullptr);
    };
    auto scrolled = [this] {
        if (m_owner)
            m_owner->FireEvent(wEVENT_Scroll, nullptr);
    };
    if (multiLine) {
        m_text = new QPlainTextEdit(this);
        m_text->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        // Matters for a box without an owner, where KeyPress leaves every key to the editor and
        // Tab would be typed into the text.
        m_text->setTabChangesFocus(true);
        // The text goes in before the signals are connected, here and for the single line, so
        // making the editor again fires no Change.
        m_text->setPlainText(text);
        connect(m_text->document(), &QTextDocument::contentsChange, this,
                [this](int position, int, int added) { KeepWithinLimit(position, added); });
        connect(m_text, &QPlainTextEdit::textChanged, this, changed);
        connect(m_text->verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
        connect(m_text->horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
        editor = m_text;
    } else {
        m_line = new QLineEdit(this);
        m_line->setText(text);
        connect(m_line, &QLineEdit::textChanged, this, changed);
        editor = m_line;
    }
    // The filter sees the editor's events ahead of the editor. The focus proxy sends focus given
    // to the box on to the editor, so the new one must be named each time.
    editor->installEventFilter(this);
    setFocusProxy(editor);
    SetTextColour(*editor, m_textColour);
    SetBackColour(*editor, m_backColour);
    LayOut();
    editor->show();
    if (hadFocus)
        editor->setFocus(Qt::OtherFocusReason);
}

QWidget *CQuilledit::focusTarget()
{
    return m_line ? static_cast<QWidget *>(m_line) : static_cast<QWidget *>(m_text);
}

QString CQuilledit::controlText() const { return m_line ? m_line->text() : m_text->toPlainText(); }

void CQuilledit::setControlText(const QString &text)
{
    if (m_line) {
        // The cast gives null when no limit is set. The new length is announced before setText,
        // because the validator runs before textChanged could update it.
        if (auto *limit = dynamic_cast<UserLengthLimit *>(const_cast<QValidator *>(m_line->validator())))
            limit->hostText(text);
        m_line->setText(text);
        return;
    }
    // The limit is the user's: the host's own text goes in whole.
    m_writing = true;
    m_text->setPlainText(text);
    m_writing = false;
}

void CQuilledit::KeepWithinLimit(int position, int added)
{
    // A box of several lines has no limit of its own: what an edit adds past the host's is
    // taken off again.
    if (!m_text || m_writing || m_limit <= 0 || added <= 0)
        return;
    // characterCount includes the document's closing paragraph separator, which is not part of the
    // text.
    const int over = m_text->document()->characterCount() - 1 - m_limit;
    if (over <= 0)
        return;
    QTextCursor cut(m_text->document());
    // Cuts the end of what was just added. With limit 10, pasting 5 characters at position 2 into
    // 8 gives 13, so 3 are over and positions 4 to 7 go. Where the host's text is already too
    // long, the cut stops at the added part: one character typed into 15 removes that one
    // character.
    cut.setPosition(position + added - std::min(over, added));
    cut.setPosition(position + added, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
}

bool CQuilledit::setTextColor(const QColor &c)
{
    // Kept as well as applied, so that MakeEditor can give the colour to a later editor.
    m_textColour = c;
    SetTextColour(*focusTarget(), c);
    return true;
}

bool CQuilledit::setBackColor(const QColor &c)
{
    m_backColour = c;
    SetBackColour(*focusTarget(), c);
    return true;
}


// Takes the whole style word and the length limit; a limit of 0 or less means none. The editor is
// made again just when a kind bit differs, the other bits being applied to the editor at hand, and
// the browse button is made anew on each call.
std::optional<int> CQuilledit::setTextBoxStyle(uint16_t flags, int limit)
{
    int result = 0;
    if ((flags & kKindBits) != (m_flags & kKindBits)) {
        m_flags = uint16_t((m_flags & ~kKindBits) | (flags & kKindBits));
        // Several lines wrap at the box's width unless the style asks for horizontal scrolling.
        MakeEditor(flags & kMultiLine, !(flags & kAutoHScroll));
    }
    m_flags = flags;
    m_limit = limit;
    if (m_line) {
        m_line->setEchoMode(flags & kPassword ? QLineEdit::Password : QLineEdit::Normal);
        // The host's password boxes show '*' for every character.
        m_line->setStyleSheet(flags & kPassword ? "QLineEdit { lineedit-password-character: 42; }" : QString());
        m_line->setReadOnly(flags & kReadOnly);
        // setValidator does not delete the validator it replaces. The new one starts from the
        // length of the text now in the line.
        delete m_line->validator();
        m_line->setValidator(limit > 0 ? new UserLengthLimit(*m_line, limit) : nullptr);
    } else {
        m_text->setReadOnly(flags & kReadOnly);
    }
    // Raised but not lowered here: a later style word without the bit leaves Enter acting as Tab.
    if (flags & kEnterAsTab)
        m_enterAsTab = true;
    // The QPointer becomes null with the deletion, so LayOut gives the editor the full width when
    // no new button follows.
    delete m_browse.data();
    if (flags & (kCalculator | kFileBrowse | kFolderBrowse | kPlainBrowse)) {
        m_browse = new QToolButton(this);
        m_browse->setText("...");
        m_browse->setFocusPolicy(Qt::NoFocus);
        // The calculator's result replaces the box's text, as a user's typing would.
        if (!(flags & (kFileBrowse | kFolderBrowse | kPlainBrowse))) {
            m_browse->setIcon(CalculatorIcon());
            connect(m_browse, &QToolButton::clicked, this, [this] {
                bool number = false;
                // A text such as " 12.5 " opens the calculator at 12.5; an empty box or other text
                // opens it at 0.
                const double start = controlText().trimmed().toDouble(&number);
                // The guarded pointer becomes null if the box is destroyed, and a result that
                // comes later is then dropped.
                auto done = [box = QPointer<CQuilledit>(this)](const QString &value) {
                    if (box)
                        box->setControlText(value);
                };
                (new CalculatorPopup(this, number ? start : 0, done))->show();
            });
        }
        // The last of the bits in the host's order wins.
        const bool folder = (flags & kFolderBrowse) && !(flags & kPlainBrowse);
        // With the file and folder bits both set (0x1800) the folder dialog is used. kPlainBrowse
        // overrides both, and the button then opens no dialog.
        const bool file = (flags & kFileBrowse) && !folder && !(flags & kPlainBrowse);
        if (file || folder)
            connect(m_browse, &QToolButton::clicked, this, [this, folder] {
                const QString chosen = folder ? QFileDialog::getExistingDirectory(this, QString(), controlText())
                                              : QFileDialog::getOpenFileName(this, QString(), controlText());
                // A cancelled dialog gives an empty string, and the text stays as it was.
                if (!chosen.isEmpty())
                    setControlText(chosen);
            });
        m_browse->show();
    }
    if (flags & kWhite)
        setBackColor(Qt::white);
    // The text may predate the case bits, as MakeEditor puts it in without signals, so the rule is
    // run once here. The layout follows because the browse button may have come or gone.
    ApplyCase();
    LayOut();
    return result;
}

std::optional<std::pair<int, int>> CQuilledit::caret() const
{
    if (m_line)
        return std::pair(m_line->cursorPosition(), 0);
    const QTextCursor cursor = m_text->textCursor();
    return std::pair(cursor.positionInBlock(), cursor.blockNumber());
}

// A missing column or line keeps the present one. A single line ignores the line number, while a
// line that a multi-line box does not have gives false and leaves the caret.
bool CQuilledit::setCaret(std::optional<int> column, std::optional<int> line)
{
    if (m_line) {
        if (column)
            m_line->setCursorPosition(*column);
        return true;
    }
    QTextCursor cursor = m_text->textCursor();
    const QTextBlock block = line ? m_text->document()->findBlockByNumber(*line) : cursor.block();
    if (!block.isValid())
        return false;
    // A block's length counts its separator: "Hello" has length 6, so a wanted column of 9 becomes
    // 5, just behind the last letter.
    const int at = column ? std::clamp(*column, 0, block.length() - 1) : std::min(cursor.positionInBlock(), block.length() - 1);
    cursor.setPosition(block.position() + at);
    m_text->setTextCursor(cursor);
    return true;
}

std::optional<int> CQuilledit::browseKind() const
{
    // The order the style word's bits win in.
    if (m_flags & kPlainBrowse)
        return 1;
    if (m_flags & kFolderBrowse)
        return 4;
    if (m_flags & kFileBrowse)
        return 3;
    return m_flags & kCalculator ? 2 : 0;
}

bool CQuilledit::setBrowseKind(int kind)
{
    // Indexed by kind, the reverse of browseKind: kind 3 gives kFileBrowse.
    constexpr uint16_t bits[] = {0, kPlainBrowse, kCalculator, kFileBrowse, kFolderBrowse};
    if (kind < 0 || kind > 4)
        return false;
    const uint16_t all = kPlainBrowse | kCalculator | kFileBrowse | kFolderBrowse;
    // The other style bits and the limit go back unchanged, so the kind bits match and the editor
    // stays, with its caret.
    return setTextBoxStyle(uint16_t((m_flags & ~all) | bits[kind]), m_limit) == 0;
}

bool CQuilledit::setEditFont(const std::optional<terminal::LogFont> &font)
{
    const QFont shown = font ? terminal::ui::qtFont(*font) : QtHostWindows::FixedFont();
    // The box keeps it for an editor made again by a later style.
    setFont(shown);
    focusTarget()->setFont(shown);
    return true;
}

void CQuilledit::ApplyCase()
{
    // Writing the fixed text raises textChanged, which calls this method again; the flag ends that
    // second call at once.
    if (m_fixingCase || !(m_flags & (kUpperCase | kLowerCase)))
        return;
    const QString text = controlText();
    // Upper case wins when both bits are set.
    const QString fixed = m_flags & kUpperCase ? text.toUpper() : text.toLower();
    if (fixed == text)
        return;
    m_fixingCase = true;
    if (m_line) {
        // setText moves the caret to the end, so its place is noted and put back; otherwise typing
        // in the middle of a text would jump.
        const int at = m_line->cursorPosition();
        m_line->setText(fixed);
        m_line->setCursorPosition(at);
    } else {
        QTextCursor cursor = m_text->textCursor();
        const int at = cursor.position();
        m_text->setPlainText(fixed);
        cursor = m_text->textCursor();
        // Changing case can change the length, as when "ß" becomes "SS", so the position is held
        // within the new text.
        cursor.setPosition(std::min<int>(at, fixed.size()));
        m_text->setTextCursor(cursor);
    }
    m_fixingCase = false;
}

void CQuilledit::LayOut()
{
    // A box 200 wide with a button gives the editor 180 and puts the button at x 180. Below a
    // width of 20 the editor gets 0, not a negative width.
    const int button = m_browse ? kBrowseWidth : 0;
    if (QWidget *editor = focusTarget())
        editor->setGeometry(0, 0, std::max(0, width() - button), height());
    if (m_browse)
        m_browse->setGeometry(width() - button, 0, button, height());
}

void CQuilledit::resizeEvent(QResizeEvent *) { LayOut(); }

void CQuilledit::mousePressEvent(QMouseEvent *e)
{
    if (!RouteRightButton(m_owner, *e))
        QWidget::mousePressEvent(e);
}

// Returning true keeps the event from the editor. Focus events are reported but passed on, since
// the editor needs them to show its caret.
bool CQuilledit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != focusTarget())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return KeyPress(*static_cast<QKeyEvent *>(event));
    case QEvent::KeyRelease:
        return KeyRelease(*static_cast<QKeyEvent *>(event));
    case QEvent::FocusIn:
        FireGotFocus(m_owner);
        return false;
    case QEvent::FocusOut:
        FireLostFocus(m_owner);
        return false;
    case QEvent::MouseButtonPress:
        return RouteRightButton(m_owner, *static_cast<QMouseEvent *>(event));
    default:
        return false;
    }
}

// Offers a key in a fixed order: its code to the owner, then ControlKeyDown, and a printable
// character last. False lets the editor act on the key, so an "a" is reported first and inserted
// afterwards. Without an owner the editor handles everything.
bool CQuilledit::KeyPress(QKeyEvent &e)
{
    if (!m_owner)
        return false;
    FireHostKeyCode(m_owner, e);
    const bool enter = e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter;
    const bool tab = e.key() == Qt::Key_Tab || e.key() == Qt::Key_Backtab || (enter && m_enterAsTab);
    if (tab && enter) {
        // The owner gets a Tab with the same modifiers in place of the Enter, though
        // FireHostKeyCode above has already reported the real key. The Enter ends here whatever
        // ControlKeyDown answers.
        QKeyEvent asTab(QEvent::KeyPress, Qt::Key_Tab, e.modifiers());
        ControlKeyDown(m_owner, asTab);
        return true;
    }
    if (ControlKeyDown(m_owner, e))
        return true;
    // The box never inserts a Tab, nor an Enter that acts as Tab.
    if (tab)
        return true;
    const QString text = e.text();
    // Control characters below 0x20 and Delete (0x7F) are not reported as characters.
    if (!text.isEmpty() && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7F) {
        const std::string ansi = ToAnsi(text.left(1));
        // One byte is reported, the first of the converted character, or '?' when the conversion
        // gives nothing.
        FireCharacter(m_owner, uint8_t(ansi.empty() ? '?' : ansi[0]));
    }
    // A single line's Enter has been the form's (default button); Qt would only signal it.
    return enter && m_line;
}

bool CQuilledit::KeyRelease(QKeyEvent &e)
{
    // A held key sends auto-repeat releases, which are not real ones and are left out.
    if (!m_owner || e.isAutoRepeat())
        return false;
    const uint32_t key = VirtualKey(e);
    // A KeyUp event that is taken ends the matter, so F5 then cuts nothing. A key whose virtual
    // code is 0 is not offered to the owner.
    if (key && m_owner->FireInputEvent(wEVENT_KeyUp, key, 1, 0))
        return true;
    if (e.key() == Qt::Key_F5) {
        CutToEnd();
        return false;
    }
    return key && m_owner->OnControlChar(CWMObj::kKeyUp, key) != 0;
}

// The text from the caret to the end goes to the clipboard, through the editor's own cut.
void CQuilledit::CutToEnd()
{
    if (m_line) {
        const int at = m_line->cursorPosition();
        // With "abcdef" and the caret at 2, four characters are selected and "ab" remains.
        m_line->setSelection(at, int(m_line->text().size()) - at);
        m_line->cut();
        return;
    }
    QTextCursor cursor = m_text->textCursor();
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    // textCursor returns a copy, so the selection must be set back before cut can see it.
    m_text->setTextCursor(cursor);
    m_text->ensureCursorVisible();
    m_text->cut();
}

} // namespace remotegui::ui

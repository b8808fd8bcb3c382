/*
 * Shows the host's message boxes in two ways: as a dialog laid out here from a MsgBoxContent, and
 * as Qt's own QMessageBox for a host style word. In the dialog, button clicks, Esc and the close
 * box all arrive in Press, which records the check box and the answer. Then it either ends exec
 * or, if a callback was given, hides the box and calls it. The playSound and openHelp hooks are
 * looked at when the box is shown, so they have to be set before that.
 */
#include "remotegui/widgets/CwmMsgBox.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace remotegui {

namespace {

// '&' marks the letter for the keyboard. The two "All" buttons use different letters, as they can
// stand in the same box.
const char *ButtonText(int id)
{
    switch (id) {
    case kAnsOk: return "OK";
    case kAnsCancel: return "Cancel";
    case kAnsAbort: return "&Abort";
    case kAnsRetry: return "&Retry";
    case kAnsIgnore: return "&Ignore";
    case kAnsYes: return "&Yes";
    case kAnsNo: return "&No";
    case kButton134: return "Yes to &All";
    case kButton135: return "No to A&ll";
    default: return "&Help";
    }
}

QStyle::StandardPixmap IconPixmap(MsgBoxIcon icon)
{
    switch (icon) {
    case MsgBoxIcon::Question: return QStyle::SP_MessageBoxQuestion;
    case MsgBoxIcon::Exclamation: return QStyle::SP_MessageBoxWarning;
    case MsgBoxIcon::Asterisk: return QStyle::SP_MessageBoxInformation;
    case MsgBoxIcon::Hand: break;
    }
    // Reached for Hand, and for a value outside the enumeration.
    return QStyle::SP_MessageBoxCritical;
}

} // namespace

CwmMsgBox::CwmMsgBox(const MsgBoxContent &content, std::function<void(int)> pressed, QWidget *parent)
    : QDialog(parent), m_content(content), m_pressed(std::move(pressed))
{
    setWindowTitle(QString::fromStdString(content.title));
    // Without a callback the caller waits in exec and the box is modal; with one it is not, and
    // the answer comes through the callback.
    setModal(!m_pressed);

    auto *icon = new QLabel(this);
    // The parts and buttons are named by their id in digits, so they can be looked up by number.
    icon->setObjectName(QString::number(kIconId));
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(IconPixmap(content.icon), nullptr, this).pixmap(side, side));
    icon->setAlignment(Qt::AlignCenter);

    auto *message = new QLabel(QString::fromStdString(content.message), this);
    message->setObjectName(QString::number(kMessageId));
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long message wraps at half the screen's width.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        message->setMaximumWidth(screen->availableGeometry().width() / 2);

    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignVCenter);
    top->addWidget(message, 1);

    auto *root = new QVBoxLayout(this);
    root->addLayout(top);

    // An empty check text counts as none: the check box is not shown.
    m_checked = content.checked;
    // Without a check box, m_checked keeps the value from the content, since Press has nothing to
    // read.
    if (content.checkShown && !content.checkText.empty()) {
        m_check = new QCheckBox(QString::fromStdString(content.checkText), this);
        m_check->setObjectName(QString::number(kCheckId));
        m_check->setChecked(content.checked);
        root->addWidget(m_check);
    }

    // Bit n stands for kMaskButtons[n], and the buttons appear in bit order: a mask of 5 shows
    // entries 0 and 2.
    for (int bit = 0; bit < 10; ++bit)
        if (content.buttonMask & (1u << bit))
            m_shown.push_back(kMaskButtons[bit]);
    // At least one button always exists, which the default index below relies on.
    if (m_shown.empty())
        m_shown.push_back(kAnsOk);
    auto *row = new QHBoxLayout;
    row->setSpacing(5);
    row->addStretch();
    for (int id : m_shown) {
        auto *b = new QPushButton(QString::fromUtf8(ButtonText(id)), this);
        b->setObjectName(QString::number(id));
        // An auto-default button would become the default on getting the focus; this way Enter
        // keeps to the one chosen below.
        b->setAutoDefault(false);
        if (id == kButtonHelp)
            b->setEnabled(!content.helpTopic.empty());
        connect(b, &QPushButton::clicked, this, [this, id] { Press(id); });
        row->addWidget(b);
        // Kept in step with m_shown: button() finds the position in one and uses it in the other.
        m_buttons.push_back(b);
    }
    row->addStretch();
    root->addLayout(row);

    // With three buttons, an index of 3 or -1 falls back to 0. The corrected value is stored
    // because showEvent uses it again.
    int index = content.defaultIndex;
    if (index < 0 || size_t(index) >= m_shown.size())
        index = 0;
    m_buttons[size_t(index)]->setDefault(true);
    m_buttons[size_t(index)]->setFocus();
    m_content.defaultIndex = index;

    // The close box stands for Cancel, so it is there only with a Cancel button.
    const bool cancel = button(kAnsCancel) != nullptr;
    setWindowFlag(Qt::WindowCloseButtonHint, cancel);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

QPushButton *CwmMsgBox::button(int id) const
{
    for (size_t i = 0; i < m_shown.size(); ++i)
        if (m_shown[i] == id)
            return m_buttons[i];
    return nullptr;
}

void CwmMsgBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_soundPlayed && playSound)
        playSound(m_content.icon);
    // Set on the first showing even without a playSound hook, so a box shown again stays silent.
    m_soundPlayed = true;
    // Help needs a topic and someone to show it.
    if (QPushButton *help = button(kButtonHelp))
        help->setEnabled(!m_content.helpTopic.empty() && openHelp);
    m_buttons[size_t(m_content.defaultIndex)]->setFocus();
}

int CwmMsgBox::exec()
{
    QDialog::exec();
    // The answer stored by Press counts, not the dialog's result code.
    return m_answer;
}

// Replaces QDialog's immediate closing. Going through Press makes Esc record the check box like a
// click on Cancel does, and a disabled Cancel keeps the box open too.
void CwmMsgBox::reject()
{
    // Esc and the close box are Cancel; without a Cancel button the box stays.
    if (const QPushButton *cancel = button(kAnsCancel); cancel && cancel->isEnabled())
        Press(kAnsCancel);
}

void CwmMsgBox::Press(int id)
{
    // Help is no answer: the box stays open and the recorded state is untouched.
    if (id == kButtonHelp) {
        if (openHelp && !m_content.helpTopic.empty())
            openHelp(m_content.helpTopic);
        return;
    }
    // A disabled check box is not read, so the value from the content stands.
    if (m_check && m_check->isEnabled())
        m_checked = m_check->isChecked();
    m_answer = MsgBoxButtonAnswer(id);
    if (m_pressed) {
        // Hidden first, so the box is off the screen while the callback runs. The callback gets
        // the button's id, whereas exec returns the answer mapped from it.
        hide();
        m_pressed(id);
        return;
    }
    done(m_answer);
}

std::optional<int> ShowStandardBox(uint16_t hostStyle, const std::string &caption, const std::string &text,
                                   QWidget *parent, const std::string &helpTopic,
                                   const std::function<void()> &openHelp)
{
    // A host style with no Windows counterpart shows no box and gives no value, which differs from
    // kAnsNone.
    std::optional<uint32_t> style = HostToWindowsStyle(hostStyle);
    if (!style)
        return std::nullopt;
    if (!helpTopic.empty())
        *style |= mb::kHelp;
    using B = QMessageBox::StandardButton;
    // Indexed by the type bits of the Windows style: 0 is OK alone, 3 is Yes, No and Cancel, 5 is
    // Retry and Cancel. NoButton fills the unused places.
    static constexpr struct {
        B buttons[3];
    } kTypes[] = {{{B::Ok, B::NoButton, B::NoButton}},    {{B::Ok, B::Cancel, B::NoButton}},
                  {{B::Abort, B::Retry, B::Ignore}},      {{B::Yes, B::No, B::Cancel}},
                  {{B::Yes, B::No, B::NoButton}},         {{B::Retry, B::Cancel, B::NoButton}}};
    // Stays for the Hand icon and for a style without icon bits.
    QMessageBox::Icon icon = QMessageBox::Critical;
    switch (*style & mb::kIconMask) {
    case mb::kIconQuestion: icon = QMessageBox::Question; break;
    case mb::kIconExclamation: icon = QMessageBox::Warning; break;
    case mb::kIconAsterisk: icon = QMessageBox::Information; break;
    default: break;
    }
    QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::NoButton,
                    parent);
    const auto &type = kTypes[*style & mb::kTypeMask];
    // Holds the buttons in the table's order; the platform may lay them out in another, but the
    // default index counts by this one.
    std::vector<QAbstractButton *> shown;
    for (B b : type.buttons)
        if (b != B::NoButton)
            shown.push_back(box.addButton(b));
    // The default number sits in bits 8 and up: 0x100 becomes 1, the second button. If the box has
    // only one button, no default is set here and Qt chooses.
    if (const size_t def = (*style & mb::kDefMask) >> 8; def < shown.size())
        box.setDefaultButton(static_cast<QPushButton *>(shown[def]));
    const QAbstractButton *help = (*style & mb::kHelp) ? box.addButton(B::Help) : nullptr;
    // Every button of the platform's box closes it; Help opens the topic and shows it again.
    for (box.exec(); help && box.clickedButton() == help; box.exec())
        if (openHelp)
            openHelp();
    // Remains when the box closed without one of the buttons below. Help never gets this far, as
    // the loop above shows the box again.
    int answer = kAnsNone;
    switch (box.standardButton(box.clickedButton())) {
    case B::Ok: answer = kAnsOk; break;
    case B::Cancel: answer = kAnsCancel; break;
    case B::Abort: answer = kAnsAbort; break;
    case B::Retry: answer = kAnsRetry; break;
    case B::Ignore: answer = kAnsIgnore; break;
    case B::Yes: answer = kAnsYes; break;
    case B::No: answer = kAnsNo; break;
    default: break;
    }
    return answer;
}

} // namespace remotegui

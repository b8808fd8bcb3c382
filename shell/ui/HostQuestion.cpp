// Questions a host raised; see HostQuestion.h.
#include "shell/ui/HostQuestion.h"

#include "support/MsgBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace app::ui {

namespace {

bool isKeyEvent(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride ||
           type == QEvent::Shortcut;
}

// Watches the whole application, since keys go to the focused widget (a button) first and reach
// the dialog only from there; it ends with the dialog.
class EarlyKeyFilter final : public QObject {
public:
    explicit EarlyKeyFilter(QDialog &dialog) : QObject(&dialog), m_dialog(dialog)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        // Counted from when keys can first reach it: a window manager may take a while to map
        // and focus a new window.
        if (target == &m_dialog && event->type() == QEvent::WindowActivate && !m_shown.isValid())
            m_shown.start();
        if (!isKeyEvent(event->type()) || (m_shown.isValid() && m_shown.elapsed() >= kHostQuestionKeyHold.count()))
            return false;
        const auto *widget = qobject_cast<const QWidget *>(target);
        return widget && (widget == &m_dialog || m_dialog.isAncestorOf(widget));
    }

private:
    QDialog &m_dialog;
    QElapsedTimer m_shown;
};

} // namespace

void HoldKeysAtFirst(QDialog &dialog) { new EarlyKeyFilter(dialog); }

bool AskHostQuestion(QWidget *parent, const HostQuestion &question)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    QMessageBox box(QMessageBox::Warning, question.title, question.text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(question.details);
    QPushButton *allow =
        box.addButton(question.allow.isEmpty() ? QObject::tr("Allow") : question.allow, QMessageBox::AcceptRole);
    QPushButton *refuse =
        box.addButton(question.refuse.isEmpty() ? QObject::tr("Refuse") : question.refuse, QMessageBox::RejectRole);
    box.setDefaultButton(refuse);
    box.setEscapeButton(refuse);
    HoldKeysAtFirst(box);
    // An unattended station's boxes close by themselves after the box time-out: this one refuses.
    if (const unsigned timeoutMs = MsgBoxTimeoutMs())
        QTimer::singleShot(int(std::min<unsigned>(timeoutMs, INT_MAX)), &box, [&box] { box.done(0); });
    box.exec();
    return box.clickedButton() == allow;
}

} // namespace app::ui

/*
 * Asks what to do when a transfer's target already exists, and turns the reply into an answer for
 * the transfer. The dialog only shows the two files and ends with a number from the confirm codes.
 * FtxAskReplace gets that number through its runPrompt callback, so it doesn't depend on the
 * dialog class. It reduces unexpected codes to a cancel, updates the options word, and then
 * returns the engine's form of the answer.
 */
#include "transfer/ui/CConfirmDlg.h"

#include "transfer/ReplaceRule.h"

#include "support/AuxFormat.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <chrono>

namespace transfer {

namespace {

// A long name keeps its start and its end.
QLabel *nameLabel(const std::string &name, int id, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("ctl%1").arg(id));
    // The text is shortened to 420 pixels in the label's font, and the tooltip keeps the full
    // name.
    label->setText(QFontMetrics(label->font()).elidedText(QString::fromStdString(name), Qt::ElideMiddle, 420));
    label->setToolTip(QString::fromStdString(name));
    return label;
}

// The action role makes the box emit neither accepted nor rejected, so the click handler alone
// ends the dialog, with code as its result. The button is returned so that the caller can make it
// the default or disable it.
QPushButton *endButton(QDialog *dlg, QDialogButtonBox *box, const QString &text, int code)
{
    auto *b = box->addButton(text, QDialogButtonBox::ActionRole);
    b->setObjectName(QStringLiteral("ctl%1").arg(code));
    QObject::connect(b, &QPushButton::clicked, dlg, [dlg, code] { dlg->done(code); });
    return b;
}

} // namespace

QString FileFactsLine(const FileFacts &facts)
{
    const QDateTime when = QDateTime::fromSecsSinceEpoch(facts.date);
    std::string date;
    FmtDateStr(time_t(facts.date), date, true);
    // The three texts are filled in by a single arg() call, so a percent sign in one of them is
    // not taken for a placeholder. The time is local and in 24-hour form.
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromStdString(FormatSize("Bytes", facts.size, 0, true)), QString::fromStdString(date),
             when.toString(QStringLiteral("HH:mm:ss")));
}

CConfirmDlg::CConfirmDlg(const FileFacts &source, const FileFacts &target, bool resumeAllowed, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("The target exists"));
    auto *grid = new QGridLayout(this);
    auto *icon = new QLabel(this);
    icon->setObjectName("ctl1113");
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    grid->addWidget(icon, 0, 0, 4, 1, Qt::AlignTop);
    grid->addWidget(new QLabel(tr("Source:"), this), 0, 1);
    grid->addWidget(nameLabel(source.name, 1109, this), 0, 2);
    auto *sourceLine = new QLabel(FileFactsLine(source), this);
    sourceLine->setObjectName("ctl1111");
    grid->addWidget(sourceLine, 1, 2);
    grid->addWidget(new QLabel(tr("Target:"), this), 2, 1);
    grid->addWidget(nameLabel(target.name, 1110, this), 2, 2);
    auto *targetLine = new QLabel(FileFactsLine(target), this);
    targetLine->setObjectName("ctl1112");
    grid->addWidget(targetLine, 3, 2);

    auto *box = new QDialogButtonBox(this);
    endButton(this, box, tr("&Replace"), confirm::kReplace)->setDefault(true);
    // When resuming is not allowed the button stays visible but disabled, so a click can't produce
    // kResume.
    endButton(this, box, tr("Re&sume"), confirm::kResume)->setEnabled(resumeAllowed);
    endButton(this, box, tr("S&kip"), confirm::kSkip);
    auto *cancel = box->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName("ctl2");
    connect(cancel, &QPushButton::clicked, this, [this] { done(confirm::kCancel); });
    grid->addWidget(box, 4, 0, 1, 3);
}

ReplaceAnswer FtxAskReplace(uint16_t &options, unsigned *promptSeconds, bool lastFile,
                            const std::function<int()> &runPrompt, const std::function<bool(int text)> &askForAll)
{
    const auto start = std::chrono::steady_clock::now();
    int answer = runPrompt();
    // A closed window is a cancel.
    if (answer < confirm::kCancel || answer > confirm::kSkip)
        answer = confirm::kCancel;
    // The range check comes first, so only codes from kCancel to kSkip get here. The clock is read
    // after this call, so time spent in the follow-up question counts as well.
    ApplyReplaceAnswer(options, answer, lastFile, askForAll);
    // The seconds are added to the caller's running total, with fractions dropped for each prompt:
    // 2.9 seconds add 2. A null pointer turns the counting off.
    if (promptSeconds)
        *promptSeconds += unsigned(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count());
    return ReplaceAnswerOf(answer);
}

} // namespace transfer

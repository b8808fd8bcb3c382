// Dialogs built from their template tables; see CTemplateDlg.h.
#include "shell/ui/CTemplateDlg.h"

#include "shell/CDebug.h"
#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"
#include "shell/ui/DialogHost.h"
#include "shell/ui/DialogStrings.h"
#include "shell/ui/UpDownControl.h"

#include "platform/resources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <charconv>
#include <limits>

namespace app::ui {

namespace {

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QString resourceText(unsigned id) { return id ? qs(platform::resources::text(id)) : QString(); }

// A whole number in the text (blanks around it allowed), within the range.
template <class T> std::optional<T> parseNumber(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    const char *begin = text.data() + first;
    const char *end = text.data() + last + 1;
    if (*begin == '+')
        ++begin;
    long long value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || value < std::numeric_limits<T>::min() ||
        value > std::numeric_limits<T>::max())
        return std::nullopt;
    return T(value);
}

} // namespace

CTemplateDlg::CTemplateDlg(unsigned templateId, QWidget *parent) : QDialog(parent), m_templateId(templateId)
{
    RegisterDialogStrings();
    const QFontMetrics metrics(font());
    // The dialog base units: the average width of the Latin letters and the line height.
    m_baseX =
        std::max(1, (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2);
    m_baseY = std::max(1, metrics.height());
    setObjectName(QStringLiteral("dialog%1").arg(templateId));
    if (const DlgTemplate *t = FindDialogTemplate(templateId))
        build(*t);
}

QRect CTemplateDlg::dialogUnitsToPixels(int x, int y, int cx, int cy) const
{
    return QRect(x * m_baseX / 4, y * m_baseY / 8, cx * m_baseX / 4, cy * m_baseY / 8);
}

void CTemplateDlg::build(const DlgTemplate &t)
{
    setWindowTitle(resourceText(t.captionId));
    resize(dialogUnitsToPixels(0, 0, t.cx, t.cy).size());
    for (const DlgItem &item : t.items)
        addControl(item);
}

void CTemplateDlg::addControl(const DlgItem &item)
{
    const QString text = resourceText(item.textId);
    QWidget *w = nullptr;
    switch (item.kind) {
    case DlgCtl::Label: {
        auto *label = new QLabel(text, this);
        label->setWordWrap(item.cy > 10);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        w = label;
        break;
    }
    case DlgCtl::Edit:
    case DlgCtl::Password: {
        auto *edit = new QLineEdit(text, this);
        if (item.kind == DlgCtl::Password)
            edit->setEchoMode(QLineEdit::Password);
        w = edit;
        break;
    }
    case DlgCtl::TextBox: {
        auto *box = new QPlainTextEdit(text, this);
        box->setReadOnly(true);
        w = box;
        break;
    }
    case DlgCtl::Check:
        w = new QCheckBox(text, this);
        break;
    case DlgCtl::RadioFirst:
    case DlgCtl::Radio: {
        auto *radio = new QRadioButton(text, this);
        if (item.kind == DlgCtl::RadioFirst || !m_radioGroup)
            m_radioGroup = new QButtonGroup(this);
        m_radioGroup->addButton(radio, int(m_radioGroup->buttons().size()));
        const int id = item.id;
        connect(radio, &QRadioButton::clicked, this, [this, id] { OnCommand(id); });
        w = radio;
        break;
    }
    case DlgCtl::Button:
    case DlgCtl::DefButton: {
        auto *button = new QPushButton(text, this);
        button->setAutoDefault(false);
        button->setDefault(item.kind == DlgCtl::DefButton);
        const int id = item.id;
        connect(button, &QPushButton::clicked, this, [this, id] {
            if (id == IDOK)
                OnOK();
            else if (id == IDCANCEL)
                OnCancel();
            else
                OnCommand(id);
        });
        w = button;
        break;
    }
    case DlgCtl::DropList:
        w = new QComboBox(this);
        break;
    case DlgCtl::ComboEdit: {
        auto *combo = new QComboBox(this);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        w = combo;
        break;
    }
    case DlgCtl::List:
        w = new QListWidget(this);
        break;
    case DlgCtl::Tree: {
        auto *tree = new QTreeWidget(this);
        tree->setHeaderHidden(true);
        w = tree;
        break;
    }
    case DlgCtl::Group: {
        w = new QGroupBox(text, this);
        break;
    }
    case DlgCtl::Icon:
        w = new QLabel(this);
        break;
    case DlgCtl::UpDown:
        // A table whose arrows follow no edit is a fault of the table, not of the run.
        if (!m_lastEdit)
            return;
        w = new UpDownControl(*m_lastEdit, this);
        break;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        m_lastEdit = edit;
    w->setGeometry(dialogUnitsToPixels(item.x, item.y, item.cx, item.cy));
    if (item.kind == DlgCtl::Group)
        w->lower();
    if (item.id != IDC_STATIC) {
        w->setObjectName(QStringLiteral("ctl%1").arg(item.id));
        w->setProperty("ctlId", item.id);
        m_controls.emplace(item.id, w);
    }
}

QWidget *CTemplateDlg::GetDlgItem(int id) const
{
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void CTemplateDlg::SetDlgItemText(int id, const std::string &text)
{
    QWidget *w = GetDlgItem(id);
    const QString value = qs(text);
    if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(value);
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(value);
    else if (auto *box = qobject_cast<QPlainTextEdit *>(w))
        box->setPlainText(value);
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        button->setText(value);
    else if (auto *group = qobject_cast<QGroupBox *>(w))
        group->setTitle(value);
    else if (auto *combo = qobject_cast<QComboBox *>(w))
        combo->setCurrentText(value);
}

std::string CTemplateDlg::GetDlgItemText(int id) const
{
    QWidget *w = GetDlgItem(id);
    QString value;
    if (auto *label = qobject_cast<QLabel *>(w))
        value = label->text();
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
        value = edit->text();
    else if (auto *box = qobject_cast<QPlainTextEdit *>(w))
        value = box->toPlainText();
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        value = button->text();
    else if (auto *combo = qobject_cast<QComboBox *>(w))
        value = combo->currentText();
    return value.toStdString();
}

int CTemplateDlg::DoModal() { return exec(); }

void CTemplateDlg::EndDialog(int result)
{
    if (m_timeout)
        m_timeout->stop();
    done(result);
}

void CTemplateDlg::GrowLabelToText(int id)
{
    auto *label = item<QLabel>(id);
    if (!label || !label->wordWrap() || label->parentWidget() != this)
        return;
    const QRect place = label->geometry();
    const int missing = label->heightForWidth(place.width()) - place.height();
    if (missing <= 0)
        return;
    constexpr int kScreenShare = 80; // per cent of the screen's height the dialog may take
    const QScreen *shownOn = screen();
    const int tallest = shownOn ? shownOn->availableGeometry().height() * kScreenShare / 100 : height() + missing;
    const int grow = std::clamp(tallest - height(), 0, missing);
    for (QObject *child : children())
        if (auto *w = qobject_cast<QWidget *>(child); w && w != label && w->y() >= place.bottom())
            w->move(w->x(), w->y() + grow);
    resize(width(), height() + grow);
    const QRect grown(place.topLeft(), QSize(place.width(), place.height() + grow));
    if (grow == missing) {
        label->setGeometry(grown);
        return;
    }
    auto *scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidgetResizable(true);
    scroller->setGeometry(grown);
    scroller->setWidget(label);
    scroller->show();
}

void CTemplateDlg::CloseAfterDialogTimeout(const char *traceText)
{
    const unsigned seconds = dialogHost() ? dialogHost()->dialogTimeoutSeconds() : 0;
    if (seconds == 0)
        return;
    if (!m_timeout) {
        m_timeout = new QTimer(this);
        m_timeout->setSingleShot(true);
        connect(m_timeout, &QTimer::timeout, this, [this, traceText] {
            if (traceText)
                CDebug::TrzPrintf(theDebug, "%s", traceText);
            OnOK();
        });
    }
    m_timeout->start(std::chrono::seconds(seconds));
}

void CTemplateDlg::showEvent(QShowEvent *event)
{
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
        // The opening may have grown the dialog (a side banner); from now on its size stays.
        setFixedSize(size());
    }
    QDialog::showEvent(event);
}

void CTemplateDlg::keyPressEvent(QKeyEvent *event)
{
    const bool closingKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                            event->matches(QKeySequence::Cancel);
    if (!isWindow() && closingKey) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CTemplateDlg::OnInitDialog()
{
    UpdateData(false);
    return true;
}

bool CTemplateDlg::UpdateData(bool saveAndValidate)
{
    DataExchange dx(saveAndValidate);
    DoDataExchange(dx);
    return !dx.failed;
}

void CTemplateDlg::OnOK()
{
    if (UpdateData(true))
        EndDialog(IDOK);
}

void CTemplateDlg::OnCancel() { EndDialog(IDCANCEL); }

void CTemplateDlg::failAt(DataExchange &dx, int id, const std::string &notice)
{
    dx.failed = true;
    QWSMessageBox(notice, msgbox::kOk);
    if (QWidget *w = GetDlgItem(id)) {
        w->setFocus();
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->selectAll();
    }
}

void CTemplateDlg::DDX_Text(DataExchange &dx, int id, std::string &value)
{
    if (dx.failed || !GetDlgItem(id))
        return;
    if (dx.m_bSaveAndValidate)
        value = GetDlgItemText(id);
    else
        SetDlgItemText(id, value);
}

void CTemplateDlg::DDX_Text(DataExchange &dx, int id, int16_t &value)
{
    if (dx.failed || !GetDlgItem(id))
        return;
    if (!dx.m_bSaveAndValidate) {
        SetDlgItemText(id, std::to_string(value));
        return;
    }
    if (const std::optional<int16_t> number = parseNumber<int16_t>(GetDlgItemText(id)))
        value = *number;
    else
        failAt(dx, id, fillText(platform::resources::text(ids::kParseIntRange), {"-32768", "32767"}));
}

void CTemplateDlg::DDX_Text(DataExchange &dx, int id, uint32_t &value)
{
    if (dx.failed || !GetDlgItem(id))
        return;
    if (!dx.m_bSaveAndValidate) {
        SetDlgItemText(id, std::to_string(value));
        return;
    }
    if (const std::optional<uint32_t> number = parseNumber<uint32_t>(GetDlgItemText(id)))
        value = *number;
    else
        failAt(dx, id, std::string(platform::resources::text(ids::kParseUnsigned)));
}

void CTemplateDlg::DDX_Check(DataExchange &dx, int id, int &value)
{
    auto *box = item<QCheckBox>(id);
    if (dx.failed || !box)
        return;
    if (dx.m_bSaveAndValidate)
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}

void CTemplateDlg::DDX_Check(DataExchange &dx, int id, bool &value)
{
    int state = value ? 1 : 0;
    DDX_Check(dx, id, state);
    value = state != 0;
}

void CTemplateDlg::DDX_Radio(DataExchange &dx, int firstId, int &value)
{
    auto *first = item<QRadioButton>(firstId);
    if (dx.failed || !first || !first->group())
        return;
    QButtonGroup *group = first->group();
    if (dx.m_bSaveAndValidate) {
        value = group->checkedId();
        return;
    }
    if (QAbstractButton *chosen = group->button(value)) {
        chosen->setChecked(true);
    } else if (QAbstractButton *checked = group->checkedButton()) {
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(true);
    }
}

void CTemplateDlg::DDV_MinMax(DataExchange &dx, int id, long long value, long long min, long long max)
{
    if (dx.failed || !dx.m_bSaveAndValidate || !GetDlgItem(id) || (value >= min && value <= max))
        return;
    const std::string low = std::to_string(min), high = std::to_string(max);
    failAt(dx, id, fillText(platform::resources::text(ids::kParseIntRange), {low, high}));
}

void CTemplateDlg::DDX_Radio(DataExchange &dx, int firstId, int count, int &index)
{
    if (dx.failed || !item<QRadioButton>(firstId))
        return;
    for (int i = 0; i < count; ++i) {
        auto *radio = item<QRadioButton>(firstId + i);
        if (!radio)
            continue;
        if (!dx.m_bSaveAndValidate)
            radio->setChecked(i == index);
        else if (radio->isChecked())
            index = i;
    }
}

void CTemplateDlg::DDX_CBIndex(DataExchange &dx, int id, int &value)
{
    auto *combo = item<QComboBox>(id);
    if (dx.failed || !combo)
        return;
    if (dx.m_bSaveAndValidate)
        value = combo->currentIndex();
    else
        combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
}

} // namespace app::ui

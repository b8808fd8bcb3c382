// One widget class per control kind, set up from the record's text and style.
#include "designer/ui/ControlWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTreeWidget>

namespace designer::ui {

namespace {

// Turns one control record into a Qt widget for the surface. CreateControlWidget has make pick the
// widget class from the type code and apply the text and style bits, then takes mouse and focus
// away from the result. The record is read only during the call, so a later change to it needs a
// new widget. The masks overlap in one style word, so each is tested only for the kinds it belongs
// to.
constexpr uint32_t kSsCenter = 0x1, kSsRight = 0x2, kBsLeft = 0x100, kBsRight = 0x200;
constexpr uint32_t kEsMultiline = 0x4, kEsPassword = 0x20;

// The picture the surface shows for images and pictures: a framed landscape in grey.
QPixmap placeholderPicture()
{
    QPixmap p(16, 16);
    p.fill(Qt::white);
    QPainter painter(&p);
    painter.setPen(Qt::gray);
    // A one-pixel pen outlines one pixel more than the given size, so 15 reaches the last row and
    // column of the 16-pixel picture.
    painter.drawRect(0, 0, 15, 15);
    painter.setBrush(Qt::gray);
    painter.drawPolygon(QPolygon({QPoint(2, 13), QPoint(6, 7), QPoint(9, 11), QPoint(11, 9), QPoint(14, 13)}));
    painter.drawEllipse(QPoint(11, 4), 2, 2);
    return p;
}

Qt::Alignment labelAlignment(uint32_t style)
{
    // Right is tested first and wins when both bits are set: 0x3 aligns right, 0x1 centres, 0x0
    // aligns left.
    if (style & kSsRight)
        return Qt::AlignRight | Qt::AlignTop;
    return (style & kSsCenter ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop;
}

QString buttonStyle(uint32_t style)
{
    // Both bits are masked before comparing, so 0x100 gives left and 0x200 right, while 0x300
    // matches neither test and gets the empty sheet, which leaves the button's usual alignment.
    if ((style & (kBsLeft | kBsRight)) == kBsLeft)
        return QStringLiteral("text-align: left");
    if ((style & (kBsLeft | kBsRight)) == kBsRight)
        return QStringLiteral("text-align: right");
    return {};
}

QWidget *make(const ControlRec &r, QWidget *parent)
{
    const QString text = QString::fromStdString(r.text);
    switch (r.type) {
    case kCodeLabel: {
        auto *w = new QLabel(text, parent);
        w->setAlignment(labelAlignment(r.style));
        return w;
    }
    case kCodeText: {
        // Multi-line is decided before the password bit is looked at: 0x24 makes a plain text
        // edit, 0x20 a masked line edit.
        if (r.style & kEsMultiline) {
            auto *w = new QPlainTextEdit(text, parent);
            return w;
        }
        auto *w = new QLineEdit(text, parent);
        if (r.style & kEsPassword)
            w->setEchoMode(QLineEdit::Password);
        return w;
    }
    case kCodeFrame: return new QGroupBox(text, parent);
    case kCodePush: {
        auto *w = new QPushButton(text, parent);
        w->setDefault(r.style & kBsDefPushButton);
        w->setStyleSheet(buttonStyle(r.style));
        return w;
    }
    case kCodeCheck: return new QCheckBox(text, parent);
    case kCodeOption: return new QRadioButton(text, parent);
    case kCodeCombo:
    case kCodeComboEx: {
        auto *w = new QComboBox(parent);
        // The first item added to an empty combo box becomes current, so the closed box shows the
        // record's text.
        w->addItem(text);
        return w;
    }
    case kCodeList: return new QListWidget(parent);
    case kCodeHScroll: return new QScrollBar(Qt::Horizontal, parent);
    case kCodeVScroll: return new QScrollBar(Qt::Vertical, parent);
    case kCodeBlackFrame: {
        auto *w = new QFrame(parent);
        w->setFrameStyle(QFrame::Box | QFrame::Plain);
        return w;
    }
    case kCodeSpin: return new QSpinBox(parent);
    case kCodeImage:
    case kCodePicture: {
        auto *w = new QLabel(parent);
        w->setPixmap(placeholderPicture());
        if (r.type == kCodePicture)
            w->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return w;
    }
    case kCodeTree: return new QTreeWidget(parent);
    case kCodeProgress: return new QProgressBar(parent);
    case kCodeDate: return new QDateTimeEdit(parent);
    case kCodeListView: {
        auto *w = new QTreeWidget(parent);
        // Without the expansion arrows the tree widget looks like a flat list with a column
        // header.
        w->setRootIsDecorated(false);
        return w;
    }
    default: return nullptr;
    }
}

} // namespace

QWidget *CreateControlWidget(const ControlRec &record, QWidget *parent)
{
    QWidget *w = make(record, parent);
    // Types that make has no case for end here, so callers must test the result before using it.
    if (!w)
        return nullptr;
    w->setObjectName(QString::fromStdString(record.name));
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->setFocusPolicy(Qt::NoFocus);
    // Spin boxes, scroll areas and the like hold inner widgets with their own focus policy;
    // clearing only the outer one would let an inner editor take the keyboard from the surface.
    // The search finds just the children that exist by now, so it has to follow make.
    for (QWidget *child : w->findChildren<QWidget *>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        child->setFocusPolicy(Qt::NoFocus);
    }
    w->setEnabled(true);
    return w;
}

} // namespace designer::ui

// The debug view's boxes and marks; see DebugView.h.
#include "remotegui/ui/DebugView.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include "support/CMsgDlg.h"
#include "terminal/CWMObj.h"

namespace remotegui::ui {

namespace {

constexpr unsigned kObjectDumpTemplate = 30758;
// A closed box reports with this message; the handler table and the box made in Open must name the
// same one.
constexpr platform::MessageId WM_DWMDBGCLOSED = platform::WM_USER + 2585;

// A transparent layer over the whole widget that follows its size.
class DebugMarks : public QWidget {
public:
    explicit DebugMarks(QWidget &over) : QWidget(&over)
    {
        setObjectName(QStringLiteral("DebugMarks"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        over.installEventFilter(this);
        // The event filter sees only later size changes, so the first size is set here.
        setGeometry(over.rect());
    }
    static DebugMarks &of(QWidget &widget)
    {
        // The class has no meta object of its own, so the name alone picks the layer out. Only
        // direct children are searched, or a form could find the layer of a control inside it.
        if (auto *marks = widget.findChild<DebugMarks *>(QStringLiteral("DebugMarks"), Qt::FindDirectChildrenOnly))
            return *marks;
        return *new DebugMarks(widget);
    }

    bool frame = false;
    std::optional<int> number;

    void changed()
    {
        setVisible(frame || number);
        // Children added to the widget since the last call would otherwise cover the marks.
        raise();
        update();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (frame) {
            painter.setPen(QPen(Qt::blue, 1));
            // A one-pixel pen draws one pixel beyond the given size: without the cut the right and
            // bottom edges would fall outside the layer.
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        if (number) {
            const QString text = QString::number(*number);
            const QRect box = painter.fontMetrics().boundingRect(text).adjusted(-2, 0, 2, 0);
            // boundingRect() is placed about the text's baseline, so only its size is used.
            const QRect at(QPoint(0, 0), box.size());
            painter.fillRect(at, Qt::blue);
            painter.setPen(Qt::white);
            painter.drawText(at, Qt::AlignCenter, text);
        }
    }
};

constexpr platform::MessageHandler kHandlers[] = {
    platform::handler<&DebugBoxes::OnBoxClosed>(WM_DWMDBGCLOSED),
};

} // namespace

DebugBoxes::DebugBoxes() : MessageTarget(kHandlers) {}

DebugBoxes::~DebugBoxes()
{
    for (auto &[obj, box] : m_boxes)
        delete box;
}

bool DebugBoxes::Open(terminal::CWMObj &obj, const std::string &caption, const std::string &text, QWidget *parent)
{
    // An object has one box at most; a second call counts as success and leaves the old text
    // standing.
    if (m_boxes.count(&obj))
        return true;
    const char *texts[] = {text.c_str(), nullptr};
    auto *box = new CMsgDlg(kObjectDumpTemplate, caption.c_str(), texts, true, true, 0, nullptr, nullptr, parent,
                            nullptr, true, false, id(), WM_DWMDBGCLOSED);
    if (!box->IsEnabled()) {
        delete box;
        return false;
    }
    m_boxes[&obj] = box;
    return true;
}

void DebugBoxes::Close(terminal::CWMObj &obj)
{
    const auto it = m_boxes.find(&obj);
    if (it == m_boxes.end())
        return;
    delete it->second;
    m_boxes.erase(it);
}

platform::LResult DebugBoxes::OnBoxClosed(const platform::Message &m)
{
    // The box is known by its address, sent as wParam. Its entry is left for Close to remove, and
    // the loop ends right after the call, so the iterator is not used again if DebugHighlight
    // should lead to Close.
    for (auto &[obj, box] : m_boxes)
        if (platform::WParam(box) == m.wParam) {
            obj->DebugHighlight(false);
            break;
        }
    return 0;
}

void ShowDebugFrame(QWidget &widget, bool on)
{
    DebugMarks &marks = DebugMarks::of(widget);
    marks.frame = on;
    marks.changed();
}

void ShowWindowNumber(QWidget &widget, std::optional<int> number)
{
    DebugMarks &marks = DebugMarks::of(widget);
    marks.number = number;
    marks.changed();
}

} // namespace remotegui::ui

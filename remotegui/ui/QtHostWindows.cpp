#include "remotegui/ui/QtHostWindows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStyle>

#include "remotegui/ui/Buttons.h"
#include "remotegui/widgets/BoxSounds.h"
#include "remotegui/widgets/CwmMsgBox.h"
#include "remotegui/ui/CQuilledit.h"
#include "remotegui/ui/CWMCBox.h"
#include "remotegui/ui/CWMDateTime.h"
#include "remotegui/ui/CWMDialog.h"
#include "remotegui/ui/CWMListCtrl.h"
#include "remotegui/ui/CWMSpinButton.h"
#include "remotegui/ui/CWMTreeCtrl.h"
#include "remotegui/ui/MenuControls.h"
#include "remotegui/ui/MessageBoxControl.h"
#include "remotegui/ui/PictureBoxControl.h"
#include "remotegui/ui/SimpleControls.h"
#include "remotegui/ui/TextWindowControl.h"
#include "terminal/CWMObj.h"
#include "terminal/ui/CFontMapper.h"
#include "terminal/ui/COrvexwsView.h"

namespace remotegui::ui {

using namespace terminal;

namespace {

using Creator = HostControl *(*)(const CreateRequest &, QWidget *parent);

template <class Control>
HostControl *bind(Control *control, const CreateRequest &r)
{
    control->SetOwnerObj(&r.owner);
    return control;
}

HostControl *makeForm(const CreateRequest &r, QWidget *view)
{
    // The form is a window of its own; the view is its parent only for placement and life time.
    auto *dialog = new CWMDialog(view);
    dialog->setWindowFlag(Qt::Window);
    return bind(dialog, r);
}

// The screen the terminal view is on: host forms open there.
const QScreen *viewScreen(const QWidget *view)
{
    return view ? view->screen() : QGuiApplication::primaryScreen();
}

// A form the host placed at -1, centred on the screen's work area; the host's rectangle is
// the whole window, frame included.
void centreOnScreen(QWidget &form, const CellRect &p, bool across, bool down, const QScreen *screen)
{
    if (!screen || !(across || down))
        return;
    const QRect area = screen->availableGeometry();
    QPoint at = form.pos();
    if (across)
        at.setX(area.left() + (area.width() - (p.right - p.left)) / 2);
    if (down)
        at.setY(area.top() + (area.height() - (p.bottom - p.top)) / 2);
    form.move(at);
}

HostControl *makePushButton(const CreateRequest &r, QWidget *parent) { return bind(new CWMPButton(parent), r); }
HostControl *makeCheckBox(const CreateRequest &r, QWidget *parent) { return bind(new CWMCheckBox(parent), r); }
HostControl *makeOption(const CreateRequest &r, QWidget *parent) { return bind(new CWMOptionButton(parent), r); }

HostControl *makeFrame(const CreateRequest &r, QWidget *parent)
{
    const CellRect *cells = r.owner.GetCellRectPtr();
    if (cells && cells->right > cells->left && cells->bottom > cells->top) {
        // A group box lies under the controls it frames, whenever they were made.
        auto *box = new CWMGroupBox(parent);
        box->lower();
        return bind(box, r);
    }
    return bind(new CWMSeparator(parent), r);
}

HostControl *makeLabel(const CreateRequest &r, QWidget *parent) { return bind(new CWMStatic(parent), r); }

HostControl *makeTextBox(const CreateRequest &r, QWidget *parent)
{
    auto *box = new CQuilledit(parent, r.textRows >= 2);
    if (r.textRows >= 2)
        box->focusTarget()->setFont(QtHostWindows::FixedFont());
    return bind(box, r);
}

HostControl *makeProgress(const CreateRequest &r, QWidget *parent) { return bind(new CWMProgress(parent), r); }

HostControl *makePictureBox(const CreateRequest &r, QWidget *parent) { return bind(new PictureBoxControl(parent), r); }
HostControl *makeListBox(const CreateRequest &r, QWidget *parent) { return bind(new CWMListCtrl(parent), r); }
HostControl *makeSpinButton(const CreateRequest &r, QWidget *parent) { return bind(new CWMSpinButton(parent), r); }
HostControl *makeComboBox(const CreateRequest &r, QWidget *parent) { return bind(new CWMCBox(parent), r); }
HostControl *makeTree(const CreateRequest &r, QWidget *parent) { return bind(new CWMTreeCtrl(parent), r); }
HostControl *makeDateTime(const CreateRequest &r, QWidget *parent) { return bind(new CWMDateTime(parent), r); }
HostControl *makeMenu(const CreateRequest &r, QWidget *parent) { return bind(new MenuControl(parent, false), r); }
HostControl *makeContextMenu(const CreateRequest &r, QWidget *parent)
{
    return bind(new MenuControl(parent, true), r);
}
HostControl *makeImageList(const CreateRequest &r, QWidget *parent)
{
    return bind(new ImageListControl(parent, r.resolveFile), r);
}

// Kinds that are hidden windows: the menus show through their form, the image list through
// its users.
bool IsHiddenKind(int32_t type)
{
    return type == wCLASS_MENU || type == wCLASS_CONTEXT_MENU || type == wCLASS_IMAGE_LIST;
}

struct CreatorRow {
    int32_t type;
    Creator make;
};
constexpr CreatorRow kCreators[] = {
    {wCLASS_FORM, makeForm},         {wCLASS_BUTTON, makePushButton}, {wCLASS_CHECK, makeCheckBox},
    {wCLASS_OPTION, makeOption},     {wCLASS_FRAME, makeFrame},       {wCLASS_LABEL, makeLabel},
    {wCLASS_TEXT_BOX, makeTextBox},  {wCLASS_PROGRESS, makeProgress},
    {1, makePictureBox},             {wCLASS_IMAGE, makePictureBox},  {wCLASS_PICTURE, makePictureBox},
    {wCLASS_COMBO_BOX, makeComboBox}, {wCLASS_DRIVER, makeComboBox}, {wCLASS_LIST_BOX, makeListBox},
    {wCLASS_SPIN_BUTTON, makeSpinButton},
    {wCLASS_TREE_LIST, makeTree},    {wCLASS_DATE_TIME, makeDateTime},
    {wCLASS_MENU, makeMenu},         {wCLASS_CONTEXT_MENU, makeContextMenu}, {wCLASS_IMAGE_LIST, makeImageList},
};

Creator creatorOf(int32_t type)
{
    for (const CreatorRow &row : kCreators)
        if (row.type == type)
            return row.make;
    return nullptr;
}

// A one-row text box's height, and how far its insets lift it above the host's row.
constexpr int kTextRowHeight = 22, kTextBoxLift = 8;

// The pixels a kind gets beyond the host's rectangle.
QRect adjusted(int32_t type, const CreateRequest &r, QRect g)
{
    switch (type) {
    case wCLASS_LABEL:
        g.setHeight(std::max(0, g.height() - 2));
        break;
    case wCLASS_TEXT_BOX:
        if (r.textRows < 2)
            g.setHeight(kTextRowHeight);
        break;
    case wCLASS_SPIN_BUTTON:
        // Its arrows as tall as the text box beside it.
        g.setHeight(std::max(g.height(), kTextRowHeight));
        break;
    case wCLASS_COMBO_BOX: case wCLASS_DRIVER:
        // The host's height includes the dropped list; however narrow, the arrow and a little
        // of the text show.
        g.setHeight(22);
        g.setWidth(std::max(g.width(), QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16));
        break;
    case wCLASS_DATE_TIME:
        // A one-row field takes a text box's place, level with the label before it.
        if (g.height() < kTextRowHeight)
            g = QRect(g.left(), g.top() - kTextBoxLift, g.width(), kTextRowHeight);
        break;
    case wCLASS_FRAME:
        if (g.width() <= 1)
            g.setWidth(2);
        if (g.height() <= 1)
            g.setHeight(2);
        break;
    default:
        break;
    }
    return g;
}
} // namespace

QtHostWindows::QtHostWindows(CWMObj *viewObject, QWidget *viewWidget, QWidget *mainWindow)
    : m_viewObject(viewObject), m_view(viewWidget), m_mainWindow(mainWindow)
{
}

QFont QtHostWindows::DialogFont()
{
    QFont font("Liberation Sans");
    font.setPixelSize(12);
    font.setWeight(QFont::Light);
    return font;
}

QFont QtHostWindows::FixedFont()
{
    QFont font("DejaVu Sans Mono");
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(13);
    return font;
}

terminal::ui::COrvexwsView *QtHostWindows::terminalView() const
{
    return dynamic_cast<terminal::ui::COrvexwsView *>(m_view.data());
}

std::optional<LogFont> QtHostWindows::FitCellFont(const LogFont &font, int cellWidth, int cellHeight) const
{
    LogFont fitted = font;
    terminal::ui::CFontMapper::SetFontSize(fitted, cellWidth, cellHeight, 0, false);
    const terminal::FontMeasure m = terminal::ui::CFontMapper::MeasureFont(fitted, 0);
    if (m.width != cellWidth && m.height != cellHeight)
        return std::nullopt;
    return fitted;
}

std::pair<int, int> QtHostWindows::ViewCell() const
{
    if (const terminal::ui::COrvexwsView *view = terminalView())
        return {view->cellSize().width(), view->cellSize().height()};
    return {kObjCellWidth, kObjCellHeight};
}

std::pair<int, int> QtHostWindows::WorkArea() const
{
    const QScreen *screen = viewScreen(m_view);
    if (!screen)
        return {640, 400};
    const QRect area = screen->availableGeometry();
    return {area.width(), area.height()};
}

bool QtHostWindows::HasCreator(int32_t type) const
{
    // Text windows are terminals of the session: there is none without the terminal view.
    return creatorOf(type) != nullptr || (type == wCLASS_GENERIC && terminalView());
}

std::unique_ptr<HostWindow> QtHostWindows::Create(const CreateRequest &r)
{
    const Creator make = creatorOf(r.type);
    terminal::ui::COrvexwsView *view = terminalView();
    const bool textWindow = r.type == wCLASS_GENERIC && view;
    if (!make && !textWindow)
        return nullptr;
    const bool form = r.type == wCLASS_FORM;
    QWidget *parent = form ? m_view.data() : nullptr;
    if (!form) {
        auto *window = dynamic_cast<ControlWindow *>(r.parent);
        HostControl *control = window ? window->control() : nullptr;
        parent = control ? control->widget() : m_view.data();
    }
    if (!form && !parent)
        return nullptr;
    HostControl *control = textWindow ? new TextWindowControl(*view, uint16_t(std::clamp(r.textRows, 1, 0xFFFF)),
                                                              uint32_t(r.owner.windowNumber()), r.textFont, parent)
                                      : make(r, parent);
    if (auto *list = dynamic_cast<CWMListCtrl *>(control))
        list->SetColumnChoice(m_columnChoice);
    if (auto *dialog = dynamic_cast<CWMDialog *>(control))
        dialog->SetBannerMaker(m_bannerMaker);
    QWidget *w = control->widget();
    auto window = std::make_unique<ControlWindow>(*control);
    // The controls take their form's font when it was given one by name.
    const auto *holder = !form && parent ? dynamic_cast<const CWMDialog *>(parent->window()) : nullptr;
    w->setFont(holder && holder->formFont() ? *holder->formFont() : DialogFont());
    if (!r.tabStop)
        w->setFocusPolicy(Qt::NoFocus);
    const CellRect &p = r.pixels;
    if (form) {
        window->place(p);
        centreOnScreen(*w, p, r.centreAcross, r.centreDown, viewScreen(m_view));
    } else {
        // Placed as cwSize places it: no larger than the screens (a picture box keeps two
        // pictures of its size).
        const QRect g = adjusted(r.type, r, QRect(p.left, p.top, p.right - p.left, p.bottom - p.top));
        window->place({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    }
    // A picture box on a push button only carries the button's picture.
    const CWMObj *father = CWMObj::remoteGui() ? CWMObj::remoteGui()->LookupWindow(r.owner.GetParentNumber()) : nullptr;
    const bool onButton = (r.type == 1 || r.type == wCLASS_IMAGE || r.type == wCLASS_PICTURE) && father &&
                          father != &r.owner && father->typeCode() == wCLASS_BUTTON;
    if (!IsHiddenKind(r.type) && !onButton)
        w->show();
    // The insets of a label reach below its row: above a control made after it (the label
    // above a list box) it ends where that control begins, and covers none of its first row.
    if (r.type != wCLASS_LABEL && parent)
        for (QObject *sibling : parent->children())
            if (auto *label = dynamic_cast<CWMStatic *>(sibling);
                label && label->y() < w->y() && label->geometry().intersects(w->geometry()))
                label->resize(label->width(), w->y() - label->y());
    return window;
}

namespace {
MsgBoxContent BoxContent(const MessageBoxRequest &r)
{
    MsgBoxContent content;
    content.buttonMask = GetMsgBoxButtons(r.style, r.third);
    content.title = FromAnsi(r.caption).toStdString();
    content.message = FromAnsi(r.text).toStdString();
    content.helpTopic = FromAnsi(r.third).toStdString();
    content.icon = GetMsgBoxIcon(r.style);
    content.defaultIndex = GetMsgBoxDefButton(r.style);
    return content;
}

// The box's Help button opens the request's own topic.
std::function<void(const std::string &)> HelpOpener(const MessageBoxRequest &r)
{
    if (!r.openHelp)
        return {};
    return [open = r.openHelp](const std::string &) { open(); };
}
} // namespace

std::optional<int32_t> QtHostWindows::ShowMessageBox(const MessageBoxRequest &r)
{
    if (r.standardBox)
        return ShowStandardBox(r.style, FromAnsi(r.caption).toStdString(), FromAnsi(r.text).toStdString(),
                               m_mainWindow, r.third, r.openHelp);
    if (!r.modal)
        return std::nullopt;
    CwmMsgBox box(BoxContent(r), nullptr, m_mainWindow);
    box.playSound = PlayBoxSound;
    box.openHelp = HelpOpener(r);
    return box.exec();
}

std::unique_ptr<HostWindow> QtHostWindows::CreateMessageBox(const MessageBoxRequest &r, CWMObj &owner,
                                                            std::function<void(int)> pressed)
{
    // A box on the desktop beside the forms; its Click tells the host the button.
    owner.EnableEvent(wEVENT_Click, kEventNoCallback);
    auto *box = new MessageBoxControl(BoxContent(r), std::move(pressed));
    box->playSound = PlayBoxSound;
    box->openHelp = HelpOpener(r);
    auto window = std::make_unique<ControlWindow>(*box);
    box->show();
    return window;
}

void QtHostWindows::Post(std::function<void()> task)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

bool QtHostWindows::OpenDebugBox(CWMObj &obj, const std::string &caption, const std::string &text)
{
    if (!m_debugBoxes)
        m_debugBoxes = std::make_unique<DebugBoxes>();
    return m_debugBoxes->Open(obj, caption, text, m_mainWindow);
}

void QtHostWindows::CloseDebugBox(CWMObj &obj)
{
    if (m_debugBoxes)
        m_debugBoxes->Close(obj);
}

std::string QtHostWindows::MainWindowTitle() const
{
    return m_mainWindow ? ToAnsi(m_mainWindow->windowTitle()) : std::string();
}

int QtHostWindows::OpenEditor(std::string_view program, std::string_view title)
{
    // One argument, never through a shell: the host sets the title, quotes and all.
    const bool started = QProcess::startDetached(QString::fromUtf8(program.data(), qsizetype(program.size())),
                                                 {FromAnsi(std::string(title))});
    return started ? 0 : -1;
}

bool IsHostFormActive()
{
    const auto *form = dynamic_cast<CWMDialog *>(QApplication::activeWindow());
    return form && form->owner();
}

} // namespace remotegui::ui

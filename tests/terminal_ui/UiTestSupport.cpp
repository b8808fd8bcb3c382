// The display tests' application object and picture folder.
#include "UiTestSupport.h"

#include <QApplication>
#include <filesystem>

#include "terminal/ui/COrvexwsView.h"
#include "terminal/ui/CSonWnd.h"

namespace uitest {

void ensureApplication()
{
    // Static because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "test_terminal_ui";
    static char *argv[] = {name, nullptr};
    // Initialised on the first call only, so every suite may call this; an application that
    // already exists is kept.
    static QApplication *app = qApp ? nullptr : new QApplication(argc, argv);
    (void)app;
}

std::string saveGrab(const QImage &image, const std::string &name)
{
    std::filesystem::create_directories(ORVEXWS_GRAB_DIR);
    const std::string path = std::string(ORVEXWS_GRAB_DIR) + "/" + name + ".png";
    // The .png suffix selects the format.
    image.save(QString::fromStdString(path));
    return path;
}

terminal::ui::CSonWnd *childTerminal(terminal::ui::COrvexwsView &view, int32_t number)
{
    terminal::CWMObj *obj = view.windows().FindChild(number, terminal::WindowRegistry::FindMode::Quiet);
    // A window of another kind also gives null, through the failed cast.
    return obj ? dynamic_cast<terminal::ui::CSonWnd *>(obj->GetWSWnd()) : nullptr;
}

} // namespace uitest

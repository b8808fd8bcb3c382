// The look of the program's windows; see AppLook.h.
#include "app/settings/AppLook.h"

#include "app/settings/SerialFusionStyle.h"

#include "shell/CSettingsStore.h"

#include <QApplication>
#include <functional>
#include <QPalette>
#include <QStyle>

namespace app::ui {

namespace {

constexpr const char *kSection = "Settings";

// What the application had before any look was put on it.
struct StartLook {
    QString style;
    QPalette palette;
};

const StartLook &startLook()
{
    static const StartLook start{StyleName(*QApplication::style()), QApplication::palette()};
    return start;
}

// Light blue panels with a deep blue selection.
QPalette bluePalette(const QPalette &base)
{
    QPalette p = base;
    const QColor panel(0xC4, 0xDA, 0xFA), button(0xD6, 0xE6, 0xFB), selection(0x31, 0x6A, 0xC5);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, panel);
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::Highlight, selection);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    p.setColor(QPalette::Disabled, QPalette::Window, panel);
    p.setColor(QPalette::Disabled, QPalette::Button, button);
    return p;
}

// Sets the style by name (kept when the style is not installed) and the palette.
void setLook(const QString &styleName, const std::function<QPalette(const QStyle &)> &palette)
{
    // The style in use is kept, so a look chosen again changes nothing.
    if (!IsLookStyle(*QApplication::style(), styleName))
        if (QStyle *style = CreateLookStyle(styleName))
            QApplication::setStyle(style);
    QApplication::setPalette(palette(*QApplication::style()));
}

} // namespace

AppLook ReadAppLook(const CSettingsStore &store)
{
    AppLook look;
    look.look = store.GetProfileIntEx(kSection, "AppLook", AppLook::kStandard, {});
    look.notebookTabs = store.GetProfileIntEx(kSection, "OneNoteTabs", 1, {}) != 0;
    look.dockTabColors = store.GetProfileIntEx(kSection, "DockTabColors", 1, {}) != 0;
    return look;
}

void WriteAppLook(CSettingsStore &store, const AppLook &look)
{
    store.WriteProfileIntEx(kSection, "AppLook", uint32_t(look.look));
    store.WriteProfileIntEx(kSection, "OneNoteTabs", look.notebookTabs ? 1 : 0);
    store.WriteProfileIntEx(kSection, "DockTabColors", look.dockTabColors ? 1 : 0);
}

void ApplyAppLook(int look)
{
    const StartLook &start = startLook();
    const auto standardPalette = [](const QStyle &style) { return style.standardPalette(); };
    switch (look) {
    case AppLook::kFlat:
        setLook("Fusion", standardPalette);
        break;
    case AppLook::kBlue:
        setLook("Fusion", [](const QStyle &style) { return bluePalette(style.standardPalette()); });
        break;
    case AppLook::kStandard:
        setLook(start.style, [&start](const QStyle &) { return start.palette; });
        break;
    case AppLook::kDesktop:
        // The desktop's own style with the colours it brings.
        setLook(start.style, standardPalette);
        break;
    default:
        setLook("Windows", standardPalette);
        break;
    }
}

} // namespace app::ui

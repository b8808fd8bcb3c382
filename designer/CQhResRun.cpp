// Forms and menus of a host program at run time: a parsed resource becomes live remote-GUI
// objects through the remote GUI's local creators.
#include "designer/CQhRes.h"
#include "designer/CQhResFile.h"
#include "designer/ScriptText.h"
#include "designer/ScriptTables.h"

namespace designer {

namespace {

// Maps the item's kind to one creator call on the remote GUI and returns the handle, which RunForm
// stores in the item's window. A kind with no case here creates nothing and yields 0.
int createItem(LocalCreators &gui, const CQhDlg &d, int parent, HostFileCache &cache)
{
    switch (d.kind) {
    case kKindGroupBox: return gui.LocalCreateFrame(parent, d.x, d.y, d.width, d.height, d.caption);
    case kKindListBox: return gui.LocalCreateListBox(parent, d.x, d.y, d.width, d.height, "", d.status);
    case kKindOption:
        return gui.LocalCreateOption(parent, d.x, d.y, d.width, d.height, d.caption, d.status, false);
    case kKindCheckBox:
        return gui.LocalCreateCheck(parent, d.x, d.y, d.width, d.height, d.caption, d.status, false);
    case kKindPushButton:
        return gui.LocalCreateButton(parent, d.x, d.y, d.width, d.height, d.caption, d.status);
    case kKindSpin:
        return gui.LocalCreateSpinButton(parent, d.x, d.y, d.width, d.height, 0, "", d.status, {});
    case kKindLabel: return gui.LocalCreateLabel(parent, d.x, d.y, d.width, d.height, d.caption);
    case kKindIcon: return gui.LocalCreateImage(parent, d.x, d.y, d.width, d.height);
    case kKindTextBox:
        return gui.LocalCreateTextBox(parent, d.x, d.y, d.width, d.height, 0, "", d.status, d.caption,
                                      d.flags, d.value);
    case kKindComboBox:
        return gui.LocalCreateComboBox(parent, d.x, d.y, d.width, d.height, 0, "", d.status);
    case kKindImage: {
        // The script comes from the host, so the picture it names is taken only from the
        // host-file cache, never from a path the host spells out.
        std::string file;
        // An item without a picture name, or one whose picture is not in the cache, still gets its
        // control, created with an empty file name.
        if (!d.picture.empty())
            file = cache.GetCachedFile(d.picture).value_or("");
        return gui.LocalCreatePicture(parent, d.x, d.y, d.width, d.height, 0, 0, 0, file);
    }
    case kKindProgress:
        return gui.LocalCreateProgress(parent, d.x, d.y, d.width, d.height, 0, "", "", 0, 100);
    case kKindDateTime:
        return gui.LocalCreateDateTime(parent, d.x, d.y, d.width, d.height, d.flags, "");
    default:
        return 0;
    }
}

// Sends what the creator calls took no argument for. It works through d.window, so createItem's
// result must be stored first; kinds other than labels and push buttons pass through untouched.
void setUpItem(LocalCreators &gui, const CQhDlg &d)
{
    int w = d.window;
    if (d.kind == kKindLabel) {
        gui.LocalSetProperty(w, HP_CAPTION_ALIGN, int32_t(d.flags));
    } else if (d.kind == kKindPushButton) {
        // These tests are not exclusive: if both caption patterns match, 1 is sent and then 2, so
        // the later call has the last word. The icon tests below run right before left, so there 0
        // comes last.
        if (hasAll(d.flags, kPbCLeft))
            gui.LocalSetProperty(w, HP_CAPTION_ALIGN, 1);
        if (hasAll(d.flags, kPbCRight))
            gui.LocalSetProperty(w, HP_CAPTION_ALIGN, 2);
        // An index of -1 means no icon, and then no icon alignment is sent either.
        if (d.iconIndex != -1) {
            gui.LocalSetProperty(w, HP_BITMAP, d.iconIndex);
            if (hasAll(d.flags, kPbIRight))
                gui.LocalSetProperty(w, HP_BITMAP_ALIGN, 1);
            if (hasAll(d.flags, kPbILeft))
                gui.LocalSetProperty(w, HP_BITMAP_ALIGN, 0);
        }
        if (!d.tooltip.empty())
            gui.LocalSetCaption(w, HP_TOOLTIP, d.tooltip);
    }
}

} // namespace

// Creates the form first, then its items in list order, then the banner. The handles stored on the
// way are what SetInitialFocus and FindItemId later hand out, so this has to run before them.
void CQhRes::RunForm(LocalCreators &gui, HostFileCache &cache)
{
    CQhDlg *form = Form();
    if (!form)
        return;
    // The coordinate mode belongs to the GUI, not to this form. It is changed and put back under
    // the same cellMode test, so a return added in between would leave later calls in the wrong
    // units.
    CoordinateMode saved = gui.GetCoordinateMode();
    if (!cellMode)
        gui.SetCoordinateMode({1, 1});
    // A centred form passes -1 for both x and y, and its own position is ignored.
    bool centred = form->flags & kDsCenter;
    form->window = gui.LocalCreateForm(0, centred ? -1 : form->x, centred ? -1 : form->y,
                                       form->width, form->height, form->caption);
    if (form->window >= 0) {
        if (faceName && !faceName->empty())
            gui.SetWindowFont(form->window, *faceName, fontSize);
        // The two bits combine: maximize alone gives 0x200, both flags give 0x600, and with
        // neither the call is skipped.
        uint32_t state = (form->flags & kWsMaximize ? 0x200 : 0) | (form->flags & kWsMinimize ? 0x400 : 0);
        if (state)
            gui.LocalEnable(form->window, state);
    }
    // Starts at 1 because the form's own window was created above.
    for (size_t i = 1; i < m_items.size(); ++i) {
        CQhDlg &d = *m_items[i];
        // A parent's handle is read here, so a parent must stand before its children in m_items.
        // An item without a parent goes straight onto the form.
        d.window = createItem(gui, d, d.parent ? d.parent->window : form->window, cache);
        setUpItem(gui, d);
    }
    if (form->window > 0 && bannerPresent) {
        gui.LocalSetProperty(form->window, HP_BANNER, int32_t(banner.flags));
        gui.LocalSetCaption(form->window, HP_BANNER_TITLE, banner.caption);
        gui.LocalSetCaption(form->window, HP_BANNER_CAPTION, banner.status);
        // Two equal colours are not sent at all, which leaves the banner's colours as the GUI has
        // them.
        if (banner.colour1 != banner.colour2) {
            gui.LocalSetProperty(form->window, HP_BANNER_CL1, int32_t(banner.colour1));
            gui.LocalSetProperty(form->window, HP_BANNER_CL2, int32_t(banner.colour2));
        }
        if (int icon = iconIndex(banner.bannerIcon); icon >= 0)
            gui.LocalSetProperty(form->window, HP_BANNER_ICON, icon);
        if (!banner.bannerPicture.empty())
            if (auto file = cache.GetCachedFile(banner.bannerPicture))
                gui.LocalLoadPicture(form->window, *file, 0, 3);
    }
    if (!cellMode)
        gui.SetCoordinateMode(saved);
}

// Takes two passes so that a default push button wins wherever it stands: with a text box at index
// 1 and the default button at index 5, the button gets the focus. Without one, the first item of a
// listed kind gets it; failing that the form is only refreshed, and with no form the result is -1.
int CQhRes::SetInitialFocus(LocalCreators &gui) const
{
    for (const auto &d : m_items)
        if (d->kind == kKindPushButton && (d->flags & kDefaultButton))
            return gui.LocalFocus(d->window);
    for (const auto &d : m_items)
        switch (d->kind) {
        case kKindListBox: case kKindOption: case kKindCheckBox: case kKindPushButton:
        case kKindSpin: case kKindTextBox: case kKindComboBox:
            return gui.LocalFocus(d->window);
        default:
            break;
        }
    return Form() ? gui.LocalRefresh(Form()->window) : -1;
}

// An empty name stands for the form itself. Otherwise the first item with exactly that name is
// taken, and -1 means there is none.
int CQhRes::FindItemId(std::string_view itemName) const
{
    if (itemName.empty())
        return Form() ? Form()->window : -1;
    for (const auto &d : m_items)
        if (d->name == itemName)
            return d->window;
    return -1;
}

const CQhRes *CQhRes::MenuNamed(std::string_view menuName) const
{
    const CQhRes *found = nullptr;
    if (!menuName.empty())
        m_file.ForEachRes([&](const CQhRes &r) {
            // The walk goes on after a match, so the test on found keeps the first of several
            // menus whose names differ only in case.
            if (!found && r.kind == ResKind::Menu && r.menu && equalsNoCase(r.name, menuName))
                found = &r;
        });
    return found;
}

void CQhRes::AttachMenu(LocalCreators &gui, int window, bool context) const
{
    if (!menu)
        return;
    // Entries are sent one by one in stored order, each with its own level; context chooses
    // between the window's context menu and its ordinary one.
    for (const auto &item : menu->items) {
        LocalCreators::MenuEntry e{int(item.number), item.level, item.image1, item.id, item.flags,
                                   item.text, item.status};
        if (context)
            gui.LocalSetContext(window, e);
        else
            gui.LocalSetMenu(window, e);
    }
}

} // namespace designer

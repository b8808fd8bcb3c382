// The test run of a form.
#include "designer/TestRun.h"

#include "designer/CQhRes.h"
#include "designer/ScriptTables.h"

namespace designer {

namespace {

constexpr uint32_t kWsVisible = 0x10000000, kWsDisabled = 0x08000000, kWsBorder = 0x00800000;
constexpr uint32_t kBsLeft = 0x100, kBsRight = 0x200, kBsLeftText = 0x20;
constexpr uint32_t kSsCenter = 0x1, kSsRight = 0x2;
// The icon's side in a button's flag word: PB_IRIGHT's bit puts the picture right (1),
// PB_ILEFT's left (0).
constexpr uint32_t kButtonIconRight = 0x40000, kButtonIconLeft = 0x80000;
// cwEnable: the disabled state and the bit it changes.
constexpr uint32_t kLiveDisabled = 0x4040;

int sideAlignment(uint32_t style)
{
    const uint32_t sides = style & (kBsLeft | kBsRight);
    return sides == kBsLeft ? 1 : sides == kBsRight ? 2 : 0;
}

int createLive(LocalCreators &gui, int form, const ControlRec &c, const Rect &px)
{
    const int x = px.left, y = px.top, w = px.right - px.left, h = px.bottom - px.top;
    const std::string &status = c.extra.status;
    switch (c.type) {
    case kCodeLabel: return gui.LocalCreateLabel(form, x, y, w, h, c.text);
    case kCodeText:
        return gui.LocalCreateTextBox(form, x, y, w, h, 0, "", status, c.text, EditStyleToTextBoxFlags(c.style), 0);
    case kCodeFrame: return gui.LocalCreateFrame(form, x, y, w, h, c.text);
    case kCodePush: return gui.LocalCreateButton(form, x, y, w, h, c.text, status);
    case kCodeCheck: return gui.LocalCreateCheck(form, x, y, w, h, c.text, status, true);
    case kCodeOption: return gui.LocalCreateOption(form, x, y, w, h, c.text, status, false);
    case kCodeCombo: return gui.LocalCreateComboBox(form, x, y, w, h, 0, "", status);
    case kCodeList: return gui.LocalCreateListBox(form, x, y, w, h, "", status);
    case kCodeSpin: return gui.LocalCreateSpinButton(form, x, y, w, h, 0, "", status, {});
    case kCodeImage: case kCodePicture:
        return gui.LocalCreatePicture(form, x, y, w, h, 0, 0, 0, c.extra.pictureFile);
    case kCodeProgress: {
        const int window = gui.LocalCreateProgress(form, x, y, w, h, 0, "", status, 0, 100);
        if (window > 0)
            gui.LocalSetProperty(window, HP_PROGRESS_VALUE, 50);
        return window;
    }
    case kCodeDate: return gui.LocalCreateDateTime(form, x, y, w, h, c.kindFlags, status);
    default: return 0; // list views, trees, scroll bars, image lists and menus do not run
    }
}

void applyLiveAttributes(LocalCreators &gui, const ControlRec &c)
{
    const int w = c.liveId;
    if (!(c.style & kWsVisible))
        gui.LocalSetProperty(w, HP_UPDATE, 4);
    if (c.style & kWsDisabled)
        gui.LocalSetProperty(w, HP_EVENTS, 0);
    switch (c.type) {
    case kCodePush:
        if (c.style & kBsDefPushButton)
            gui.LocalSetProperty(w, HP_BUTTON_DEFAULT, 1);
        gui.LocalSetProperty(w, HP_CAPTION_ALIGN, sideAlignment(c.style));
        if (c.extra.iconIndex != -1) {
            gui.LocalSetProperty(w, HP_BITMAP, c.extra.iconIndex);
            if (c.extra.buttonFlags & kButtonIconRight)
                gui.LocalSetProperty(w, HP_BITMAP_ALIGN, 1);
            else if (c.extra.buttonFlags & kButtonIconLeft)
                gui.LocalSetProperty(w, HP_BITMAP_ALIGN, 0);
        }
        break;
    case kCodeCheck: case kCodeOption: {
        const bool both = (c.style & (kBsLeft | kBsRight)) == (kBsLeft | kBsRight);
        gui.LocalSetProperty(w, HP_CAPTION_ALIGN, both ? 0 : sideAlignment(c.style) + (c.style & kBsLeftText ? 16 : 0));
        break;
    }
    case kCodeFrame:
        gui.LocalSetProperty(w, HP_CAPTION_ALIGN, sideAlignment(c.style));
        break;
    case kCodeText:
        // Its text-box flags went with its creation.
        if (!(c.style & kWsBorder))
            gui.LocalSetFrame(w, 0, 0, 0);
        [[fallthrough]];
    case kCodeLabel:
        gui.LocalSetProperty(w, HP_CAPTION_ALIGN, c.style & kSsRight ? 2 : c.style & kSsCenter ? 0 : 1);
        break;
    case kCodeSpin:
        gui.LocalSetProperty(w, HP_SPIN_MAX, c.extra.spinMaximum);
        gui.LocalSetProperty(w, HP_SPIN_MIN, c.extra.spinMinimum);
        gui.LocalSetProperty(w, HP_SPIN_VALUE, c.extra.spinValue);
        gui.LocalSetProperty(w, HP_SPIN_STEP, c.extra.spinStep);
        break;
    default:
        break;
    }
    if (c.style & kWsDisabled)
        gui.LocalEnable(w, kLiveDisabled);
}

void applyBanner(LocalCreators &gui, int form, const CQhDlg &banner)
{
    gui.LocalSetProperty(form, HP_BANNER, int32_t(banner.flags));
    gui.LocalSetCaption(form, HP_BANNER_TITLE, banner.caption);
    gui.LocalSetCaption(form, HP_BANNER_CAPTION, banner.status);
    if (banner.colour1 != banner.colour2) {
        gui.LocalSetProperty(form, HP_BANNER_CL1, int32_t(banner.colour1));
        gui.LocalSetProperty(form, HP_BANNER_CL2, int32_t(banner.colour2));
    }
    if (const int icon = iconIndex(banner.bannerIcon); icon >= 0)
        gui.LocalSetProperty(form, HP_BANNER_ICON, icon);
    if (!banner.bannerPicture.empty())
        gui.LocalLoadPicture(form, banner.bannerPicture, 0, 3);
}

bool takesFocus(int type)
{
    switch (type) {
    case kCodeText: case kCodePush: case kCodeCheck: case kCodeOption: case kCodeCombo: case kCodeList:
    case kCodeSpin: case kCodeDate:
        return true;
    default:
        return false;
    }
}

} // namespace

uint32_t EditStyleToTextBoxFlags(uint32_t style)
{
    constexpr struct {
        uint32_t style, flag;
    } kFlags[] = {{0x4, 0x01}, {0x20, 0x02}, {0x80, 0x04}, {0x40, 0x08}, {0x800, 0x10}, {0x1000, 0x20}, {0x8, 0x80}};
    uint32_t flags = 0;
    for (const auto &f : kFlags)
        if (style & f.style)
            flags |= f.flag;
    return flags;
}

int RunFormLive(FormEditState &state, const CQhRes *res, LocalCreators &gui, const std::function<void(int form)> &formMade)
{
    ControlRec &form = state.form.form;
    const CoordinateMode saved = gui.GetCoordinateMode();
    gui.SetCoordinateMode({1, 1});
    const Rect px = state.ToPixels(form.rect);
    const bool centred = form.style & kDsCenter;
    form.liveId = gui.LocalCreateForm(-1, centred ? -1 : px.left, centred ? -1 : px.top, px.right - px.left,
                                      px.bottom - px.top, form.text);
    if (form.liveId <= 0) {
        gui.SetCoordinateMode(saved);
        const int failed = form.liveId;
        form.liveId = 0;
        return failed;
    }
    if (formMade)
        formMade(form.liveId);
    if (state.hasFont())
        gui.SetWindowFont(form.liveId, state.faceName, state.fontHeight);
    if (const uint32_t shown = (form.style >> 16) & 3)
        gui.LocalEnable(form.liveId, shown * 512);
    for (ControlRec &c : state.form.controls) {
        c.liveId = createLive(gui, form.liveId, c, state.ToPixels(c.rect));
        if (c.liveId > 0)
            applyLiveAttributes(gui, c);
        else
            c.liveId = 0;
    }
    gui.SetCoordinateMode(saved);
    if (res && res->bannerPresent)
        applyBanner(gui, form.liveId, res->banner);
    if (res) {
        // The menu bar and the context menus the form and its controls name, as the host's
        // run time attaches them.
        if (const CQhRes *bar = res->MenuNamed(state.menuName))
            bar->AttachMenu(gui, form.liveId, false);
        if (const CQhRes *context = res->MenuNamed(form.contextMenu))
            context->AttachMenu(gui, form.liveId, true);
        for (const ControlRec &c : state.form.controls)
            if (const CQhRes *context = c.liveId ? res->MenuNamed(c.contextMenu) : nullptr)
                context->AttachMenu(gui, c.liveId, true);
    }

    const ControlRec *focus = nullptr;
    for (const ControlRec &c : state.form.controls)
        if (!focus && c.liveId && c.type == kCodePush && (c.style & kBsDefPushButton))
            focus = &c;
    for (const ControlRec &c : state.form.controls)
        if (!focus && c.liveId && takesFocus(c.type))
            focus = &c;
    if (focus)
        gui.LocalFocus(focus->liveId);
    else
        gui.LocalRefresh(form.liveId);
    return form.liveId;
}

void EndFormLive(FormEditState &state)
{
    state.form.form.liveId = 0;
    for (ControlRec &c : state.form.controls)
        c.liveId = 0;
}

} // namespace designer

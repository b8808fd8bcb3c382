#include "remotegui/PropertyCommands.h"

#include "platform/bytes.h"
#include "remotegui/CDwm.h"
#include "remotegui/DwmStrings.h"
#include "terminal/CWMObj.h"

namespace remotegui {

using namespace terminal;
using platform::loadLe32;
using platform::storeLe32;

namespace {

enum Property : uint32_t {
    HP_STATUS = 0, HP_TOP = 1, HP_LEFT = 2, HP_WIDTH = 3, HP_HEIGHT = 4, HP_FORM = 5, HP_SET_CHECK = 6,
    HP_CLASS = 7, HP_CAPTION_LEN = 17, HP_SPIN_VALUE = 24, HP_SPIN_MIN = 25, HP_SPIN_MAX = 26, HP_SPIN_STEP = 27,
    HP_SPIN_HEXA = 28, HP_FATHER = 29, HP_EVENTS = 30, HP_PROGRESS_MIN = 94,
    HP_PROGRESS_MAX = 95, HP_PROGRESS_VALUE = 96,
};

struct PropertyName {
    uint32_t code;
    const char *name;
};
constexpr PropertyName kNames[] = {
    {HP_STATUS, "HP_STATUS"}, {HP_TOP, "HP_TOP"}, {HP_LEFT, "HP_LEFT"}, {HP_WIDTH, "HP_WIDTH"},
    {HP_HEIGHT, "HP_HEIGHT"}, {HP_FORM, "HP_FORM"}, {HP_SET_CHECK, "HP_SET_CHECK"}, {HP_CLASS, "HP_CLASS"},
    {HP_CAPTION_LEN, "HP_CAPTION_LEN"}, {HP_SPIN_VALUE, "HP_SPIN_VALUE"}, {HP_SPIN_MIN, "HP_SPIN_MIN"},
    {HP_SPIN_MAX, "HP_SPIN_MAX"}, {HP_SPIN_STEP, "HP_SPIN_STEP"}, {HP_SPIN_HEXA, "HP_SPIN_HEXA"}, {HP_FATHER, "HP_FATHER"}, {HP_EVENTS, "HP_EVENTS"},
    {HP_PROGRESS_MIN, "HP_PROGRESS_MIN"}, {HP_PROGRESS_MAX, "HP_PROGRESS_MAX"},
    {HP_PROGRESS_VALUE, "HP_PROGRESS_VALUE"},
};

std::string nameOf(uint32_t code)
{
    for (const PropertyName &p : kNames)
        if (p.code == code)
            return p.name;
    return "property " + std::to_string(code);
}

HostWindow *windowOf(CWMObj &obj) { return dynamic_cast<HostWindow *>(obj.GetWnd()); }

// A get that also writes its value at offset 24.
int32_t reply(std::span<uint8_t> p, int32_t value)
{
    storeLe32(p.data() + 24, uint32_t(value));
    return value;
}

int32_t notSettable(CDwm &dwm, uint32_t property, uint32_t action)
{
    dwm.SetErrorText(NotSettableText(nameOf(property), action));
    return -2;
}

int32_t wrongClass(CDwm &dwm, CWMObj &obj, uint32_t property, const char *expected)
{
    dwm.SetErrorText(WrongClassText(obj.windowNumber(), obj.typeCode(), nameOf(property), expected));
    return -2;
}

} // namespace

int32_t DoProperty(CDwm &dwm, std::span<uint8_t> p)
{
    const int32_t number = int32_t(loadLe32(p.data() + 16));
    const uint32_t property = loadLe32(p.data() + 20), action = loadLe32(p.data() + 28);
    const int32_t value = int32_t(loadLe32(p.data() + 24));
    const bool set = action != 0;
    CWMObj *obj = dwm.LookupWindow(number, LookupMode::Find);
    if (!obj)
        return -1;
    HostWindow *window = windowOf(*obj);
    switch (property) {
    case HP_TOP: case HP_LEFT: case HP_WIDTH: case HP_HEIGHT:
        if (set)
            return obj->SetPosPart(int(property), value);
        return reply(p, obj->GetPosPart(int(property)));
    case HP_FORM:
        return set ? notSettable(dwm, property, action) : obj->GetFormNumber();
    case HP_CLASS:
        return set ? notSettable(dwm, property, action) : reply(p, obj->typeCode());
    case HP_FATHER:
        return set ? notSettable(dwm, property, action) : obj->GetParentNumber();
    case HP_SET_CHECK:
        if ((obj->typeCode() != wCLASS_CHECK && obj->typeCode() != wCLASS_OPTION) || !obj->HasWnd())
            return wrongClass(dwm, *obj, property, "wCLASS_CHECK or CLASS_OPTION");
        if (!set)
            return obj->GetWnd()->checkState();
        obj->GetWnd()->setChecked(value != 0);
        return 0;
    case HP_CAPTION_LEN:
        if (set) {
            dwm.SetErrorText("Set Caption Len is not implemented !!");
            return 0;
        }
        return reply(p, obj->HasWnd() ? int32_t(obj->GetWnd()->text().size()) : 0);
    case HP_EVENTS:
        if (!set)
            return reply(p, obj->GetEventsOn() ? 1 : 0);
        obj->SetEventsOn(value != 0);
        return 0;
    case HP_SPIN_VALUE: case HP_SPIN_MIN: case HP_SPIN_MAX: case HP_SPIN_STEP: case HP_SPIN_HEXA: {
        const std::optional<int32_t> done = !window ? std::nullopt
                                            : set   ? window->setSpinProperty(int(property), value)
                                                    : window->spinProperty(int(property));
        if (!done || obj->typeCode() != wCLASS_SPIN_BUTTON)
            return wrongClass(dwm, *obj, property, "wCLASS_SPIN_BUTTON");
        return *done;
    }
    case HP_PROGRESS_MIN: case HP_PROGRESS_MAX: case HP_PROGRESS_VALUE: {
        const std::optional<int32_t> done = !window ? std::nullopt
                                            : set   ? window->setProgressProperty(int(property), value)
                                                    : window->progressProperty(int(property));
        if (!done || obj->typeCode() != wCLASS_PROGRESS)
            return wrongClass(dwm, *obj, property, "wCLASS_PROGRESS");
        return *done;
    }
    case 97: case 98: case 99: case 100: case 101: case 102: case 103: case 104: case 105: case 106: case 107:
    case 108: case 109: case 110: case 111: case 112: {
        // The date-time picker's own numbered properties.
        const std::optional<int32_t> done = !window ? std::nullopt
                                            : set   ? window->setDateProperty(int(property), value)
                                                    : window->dateProperty(int(property));
        if (!done || obj->typeCode() != wCLASS_DATE_TIME)
            return wrongClass(dwm, *obj, property, "wCLASS_DATE_TIME");
        return *done;
    }
    default:
        dwm.SetErrorText(PropertyNotAvailableText(nameOf(property)));
        return -1;
    }
}

} // namespace remotegui

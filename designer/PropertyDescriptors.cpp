// The descriptor table of the property pane.
#include "designer/PropertyDescriptors.h"

#include <array>
#include <cassert>

#include "designer/FormCommands.h"

namespace designer {

namespace {

// In the order the pane enters them: a later entry with the same name replaces the earlier.
constexpr std::array<PropertyDescriptor, 62> kDescriptors{{
    {61, "Appearance", ""},
    {63, "Alignment", "How the text lines up in the control."},
    {68, "Auto HScroll", "The text scrolls sideways as the user types past the right edge."},
    {70, "Auto VScroll", "The text scrolls up as the user types past the last line."},
    {72, "Lower Case", "Letters typed into the box become lower case."},
    {73, "Upper Case", "Letters typed into the box become upper case."},
    {76, "Caption", "The text the item shows."},
    {78, "Status Text", "The text the status line shows while the item has the focus."},
    {120, "Minimize Box", "The form's title bar has a minimise button."},
    {121, "Maximize Box", "The form's title bar has a maximise button."},
    {122, "Border", "The kind of frame around the form."},
    {80, "Size", "Size"},
    {81, "Width", "The width, in dialog units (cells in cell mode)."},
    {82, "Height", "The height, in dialog units (cells in cell mode)."},
    {85, "Behavior", ""},
    {86, "Disabled", "The item starts disabled."},
    {87, "Multiline", "The box holds more than one line."},
    {88, "Password", "The box shows a mark for each character typed."},
    {89, "Read Only", "The user cannot change the text."},
    {90, "Visible", "The item is visible when the form opens."},
    {91, "Want Return", "Enter starts a new line instead of pressing the default button."},
    {92, "Items", "The entries of the list."},
    {93, "Default Button", "Enter presses this button."},
    {106, "Data", ""},
    {107, kNameProperty, "The name by which the host program refers to the item."},
    {114, "Font", "The form's font."},
    {116, "Colour", "The text colour."},
    {111, "Left", "The form's left edge, in dialog units (cells in cell mode)."},
    {112, "Top", "The form's top edge, in dialog units (cells in cell mode)."},
    {108, "Data Field", ""},
    {109, "Data Type", ""},
    {110, "Position", ""},
    {126, "Image List", "The image list whose pictures the item shows."},
    {127, "Image Index", "The picture of the image list the item shows."},
    {128, "Selected Image", "The picture shown while the item is selected."},
    {367, "Bitmap File", "The picture file the control shows."},
    {369, "Picture Width", "The width of the picture."},
    {371, "Picture Height", "The height of the picture."},
    {293, "Banner", "The form shows a banner."},
    {295, "Title", "Title"},
    {296, "Subtitle", "Subtitle"},
    {297, "Banner Position", "Banner Position"},
    {298, "Text Position", "Text Position"},
    {299, "First Colour", "The colour at the banner's start; both colours alike fill it evenly."},
    {307, "Second Colour", "Second Colour"},
    {309, "Banner Icon", "Banner Icon"},
    {310, "Icon File", "Icon File"},
    {311, "Banner Style", "Banner Style"},
    {140, "Image Position", "Whether the button's icon sits left or right of its text."},
    {141, "Button Icon", "The built-in icon the button shows."},
    {67, "Centered", "Centered"},
    {144, "Tool Tip", "The text shown while the mouse rests on the item."},
    {146, "Tab Stop", "Tab moves the focus to the item."},
    {81, "Width", "The width, in dialog units (cells in cell mode)."},
    {82, "Height", "The height, in dialog units (cells in cell mode)."},
    {171, "Format", "What the control shows: the date, the time or both."},
    {178, "Drop Calendar", "A calendar drops down to choose the date."},
    {176, "Up Down", "Arrows change the value instead of a calendar."},
    {180, "Auto Resize", "The control takes the width its format needs."},
    {182, "Check Box", "A check box lets the user leave the value empty."},
    {184, "Checked", "The check box starts checked."},
}};

} // namespace

// The comparison is exact, case and blanks included, so the caller must pass the name just as the
// pane shows it: "Tab Stop" is found, "tab stop" is not. The pointer refers into the constant
// table and stays valid for the whole run.
const PropertyDescriptor *FindDescriptor(std::string_view name)
{
    // Walking from the end makes the later of two rows with one name win, as it does in the pane.
    // "Width" and "Height" each stand in the table twice; the rows next to the date entries are
    // the ones found. A row added further down under a name already in use therefore takes over
    // the lookup by name.
    for (auto it = kDescriptors.rbegin(); it != kDescriptors.rend(); ++it)
        if (it->name == name)
            return &*it;
    return nullptr;
}

// Returns a reference, so there is no way to report a missing number: the caller must pass one the
// table has. Every value of PropertyNumber has a row; a new enumerator needs one too, or its
// lookup ends in the assert below.
const PropertyDescriptor &DescriptorOf(int number)
{
    // The same direction as in FindDescriptor(), so that both lookups settle on the same row when
    // one is repeated: 81 gives the later "Width" row, and so does its name.
    for (auto it = kDescriptors.rbegin(); it != kDescriptors.rend(); ++it)
        if (it->number == number)
            return *it;
    // The string literal is there only to appear in the assertion's message. With NDEBUG defined
    // the check vanishes and the line below is reached.
    assert(false && "a property number the table does not have");
    // The first row is the "Appearance" group, number 61, which is then what an unknown number
    // yields.
    return kDescriptors.front();
}

// The view points at the table's own text, so it can be kept without a copy.
std::string_view PropertyName(int number) { return DescriptorOf(number).name; }


} // namespace designer

// The designer's texts by number: the comments of generated source so far.
#include "designer/DesignerStrings.h"

namespace designer {

std::string_view LoadDesignerString(int id)
{
    switch (id) {
    case 162: return "Objects of the form and the variables of their values";
    case 163: return "Load the resource file, run the form and fetch its controls";
    case 164: return "Register the event handlers";
    case 165: return "Wait until the form is closed";
    case 166: return "Handle the event here";
    case 167: return "Event handlers";
    case 168: return "Exchange the values of the controls with their variables";
    default: return {};
    }
}

} // namespace designer

// The properties of one item of the open form as the property pane shows them: which groups
// and properties the item's kind has, each value read from the records (the item's, and the
// banner of its resource for the form), and a value applied back to the records.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "designer/CQhRes.h"
#include "designer/PropertyDescriptors.h"

namespace designer {

enum class PropertyKind { Text, YesNo, List, Colour, File, Font, Spin };

inline constexpr std::string_view kYes = "Yes", kNo = "No";
inline constexpr int kSpinMaximum = 1000;

struct ItemProperty {
    int number = 0;
    PropertyKind kind = PropertyKind::Text;
    std::string value;
    std::vector<std::string> options; // of a list: the values to choose from, no free text
    bool readOnly = false;
    // A file's open dialog.
    std::string filter, defaultSuffix;
    // The value differs from the one a new item of the kind has.
    bool changed = false;

    std::string_view name() const { return PropertyName(number); }
};

struct PropertyGroup {
    int number = 0;
    bool enabled = true; // the group row itself can be chosen
    std::vector<ItemProperty> properties;

    std::string_view name() const { return PropertyName(number); }
};

// The groups of an item of the resource's open form, in the pane's order. Positions and sizes
// are in the units of the status panes (cells in cell mode).
std::vector<PropertyGroup> DescribeItem(const CQhRes &res, const ControlRec &item);

// Gives an item of the resource's open form the value of a property, found by its shown name;
// false when no descriptor has the name, the property is read-only or the value is refused
// (a name that is taken or no identifier, a value that is not in its list).
bool ApplyItemProperty(CQhRes &res, ControlRec &item, std::string_view property, const std::string &value);

// Whether a change of the property shows on the surface; the options that only the host's
// run time uses change the record alone.
bool PropertyShowsOnSurface(int number);

// The message that tells why a name is refused.
std::string NameRefusal(NameCheck check, std::string_view name);

// Banner colours: a Windows colour value (0x00BBGGRR) as "#rrggbb" and back; false for a text
// that is no such colour.
std::string ColourText(uint32_t colour);
bool ColourFromText(std::string_view text, uint32_t &colour);

} // namespace designer

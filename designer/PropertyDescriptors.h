// The property pane's descriptors: each property and group by its name number, with the name
// shown in the pane and the help text below the grid. A value changed in the pane finds its
// descriptor again by the shown name; the number says how the value is applied.
#pragma once

#include <string>
#include <string_view>

namespace designer {

// Names of the properties and groups by number.
enum PropertyNumber : int {
    kPropGroupAppearance = 61, kPropAlignment = 63, kPropCentred = 67, kPropAutoHScroll = 68,
    kPropAutoVScroll = 70, kPropLowerCase = 72, kPropUpperCase = 73, kPropText = 76, kPropStatusText = 78,
    kPropGroupSize = 80, kPropWidth = 81, kPropHeight = 82, kPropGroupBehaviour = 85, kPropDisabled = 86,
    kPropMultiline = 87, kPropPassword = 88, kPropReadOnly = 89, kPropVisible = 90, kPropWantReturn = 91,
    kPropItems = 92, kPropDefaultButton = 93, kPropGroupData = 106, kPropName = 107,
    kPropGroupPosition = 110, kPropLeft = 111, kPropTop = 112, kPropFont = 114, kPropMinimizeBox = 120,
    kPropMaximizeBox = 121, kPropImageList = 126, kPropImagePosition = 140, kPropButtonIcon = 141,
    kPropDateFormat = 171, kPropUpDown = 176, kPropDropCalendar = 178, kPropAutoResize = 180,
    kPropCheckBox = 182, kPropChecked = 184, kPropBannerShown = 293, kPropBannerTitle = 295,
    kPropBannerSubtitle = 296, kPropBannerPosition = 297, kPropBannerTextPosition = 298,
    kPropBannerColour1 = 299, kPropBannerColour2 = 307, kPropBannerIcon = 309, kPropBannerIconFile = 310,
    kPropBannerStyle = 311, kPropBitmapFile = 367,
};

struct PropertyDescriptor {
    int number = 0;
    std::string_view name, description;
};

// The descriptor of a shown name; the later of two descriptors with one name. Null for a
// name no descriptor has.
const PropertyDescriptor *FindDescriptor(std::string_view name);
// The descriptor of a number (as the table's lookup by its name finds it).
const PropertyDescriptor &DescriptorOf(int number);
std::string_view PropertyName(int number);

} // namespace designer

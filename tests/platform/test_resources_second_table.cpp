// A second subsystem's strings, kept in their own file.
#include "platform/resources.h"

namespace {

constexpr platform::resources::StringEntry kSessionStrings[] = {
    {9001, "Connection lost."},
    {9002, ""},
};
static_assert(platform::resources::idsAreUnique(kSessionStrings));

} // namespace

void addSecondSubsystemStrings()
{
    platform::resources::addStrings(platform::resources::Module::Program, "session", kSessionStrings);
}

// The designer's test run: the open form made live through the remote GUI's local creators,
// as a host program would run it, without a host.
#pragma once

#include <cstdint>
#include <functional>

#include "designer/FormEditState.h"
#include "designer/LocalCreators.h"

namespace designer {

class CQhRes;

uint32_t EditStyleToTextBoxFlags(uint32_t style);

// Creates the live form and its controls (their live ids set, kinds without a live control
// left out), gives them their attributes and the resource's banner, and puts the focus on
// the default button or the first control that takes it. The live form's window number; 0 or
// less when the form could not be made. formMade, when given, is told the form's number as soon
// as the form exists, before its controls: making them may serve the user's input meanwhile
// (a picture fetched from the host), so whoever watches the form must be on it by then.
int RunFormLive(FormEditState &state, const CQhRes *res, LocalCreators &gui,
                const std::function<void(int form)> &formMade = {});

// Forgets the live ids once the live form is gone.
void EndFormLive(FormEditState &state);

} // namespace designer

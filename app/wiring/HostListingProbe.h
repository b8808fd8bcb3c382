// Whether a serial host's server lists its folders: a host can answer START and still serve
// no file requests, and the two-pane transfer dialog lives on its listings. One short listing
// request asks it, while a box names the line it waits on and offers Cancel.
#pragma once

#include "session/PacketProfile.h"

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace app::ui {

// True when the host answered with a listing, false when it did not answer or refused; none
// when the user cancelled. dropListing discards the listing a serial host sends before its
// answer.
std::optional<bool> ProbeHostListing(const session::PacketProfile &values, const std::string &lineName,
                                     QWidget *parent, const std::function<void()> &dropListing);

} // namespace app::ui

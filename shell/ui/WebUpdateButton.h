// The web-update button of the About box and the unsupported-version report (control 20306):
// enabled while a query could start, and a press starts the interactive query; a press that
// starts none leaves the button disabled. The web update itself plugs in through DialogHost.
#pragma once

class QAbstractButton;

namespace app::ui {

inline constexpr int kWebUpdateButton = 20306;

// On opening; a button without a web-update object keeps its template state.
void InitWebUpdateButton(QAbstractButton *button);
void OnWebUpdateButton(QAbstractButton *button);

} // namespace app::ui

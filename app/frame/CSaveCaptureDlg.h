// The question for a text capture file that exists already: add the screen at its end, or
// write the file anew. The frame's capture mode presets the focused button; Enter appends,
// which loses nothing.
#pragma once

#include "shell/ui/CTemplateDlg.h"

#include <optional>
#include <string>

namespace app::ui {

class CSaveCaptureDlg : public CTemplateDlg {
public:
    static constexpr unsigned kTemplate = 192;
    static constexpr int kFileName = 1153, kAppend = 5059, kOverwrite = 5058;
    // The choices: none yet, append (button 5059), overwrite (button 5058).
    enum Choice { kNone = 0, kAppendChoice = 1, kOverwriteChoice = 2 };

    explicit CSaveCaptureDlg(QWidget *parent = nullptr);

    std::string m_strFileName;
    int m_nChoice = kNone;

protected:
    bool OnInitDialog() override;
    void OnCommand(int id) override;
};

// The question for the path with the frame's capture mode preset: the new mode (append or
// overwrite), none when cancelled.
std::optional<int> AskCaptureModeDialog(QWidget *parent, const std::string &path, int mode);

} // namespace app::ui

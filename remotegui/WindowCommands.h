// The window commands: showing, hiding, selecting, terminal cells, frame and colours, scroll
// bars, titles and texts, enabling, focus, re-parenting, window status, callbacks, cwFinish.
#pragma once

#include <cstdint>
#include <span>

namespace remotegui {

class CDwm;

int32_t DoFinish(CDwm &, std::span<uint8_t>);
int32_t DoRefresh(CDwm &, std::span<uint8_t>);
int32_t DoErase(CDwm &, std::span<uint8_t>);
int32_t DoSelect(CDwm &, std::span<uint8_t>);
int32_t DoCopy(CDwm &, std::span<uint8_t>);
int32_t DoLocate(CDwm &, std::span<uint8_t>);
int32_t DoFrame(CDwm &, std::span<uint8_t>);
int32_t DoClip(CDwm &, std::span<uint8_t>);
int32_t DoGetStr(CDwm &, std::span<uint8_t>);
int32_t DoTitle(CDwm &, std::span<uint8_t>);
int32_t DoError(CDwm &, std::span<uint8_t>);
int32_t DoStatus(CDwm &, std::span<uint8_t>);
int32_t DoSpace(CDwm &, std::span<uint8_t>);
int32_t DoScroll(CDwm &, std::span<uint8_t>);
int32_t DoGetSize(CDwm &, std::span<uint8_t>);
int32_t DoInvert(CDwm &, std::span<uint8_t>);
int32_t DoEnable(CDwm &, std::span<uint8_t>);
int32_t DoColor(CDwm &, std::span<uint8_t>);
int32_t DoScreen(CDwm &, std::span<uint8_t>);
int32_t DoWinStat(CDwm &, std::span<uint8_t>);
int32_t DoProcedure(CDwm &, std::span<uint8_t>);
int32_t DoChild(CDwm &, std::span<uint8_t>);
int32_t DoReadText(CDwm &, std::span<uint8_t>);
int32_t DoWriteText(CDwm &, std::span<uint8_t>);
int32_t DoFocus(CDwm &, std::span<uint8_t>);
// The active window object's number (the terminal view's when none is active).
int32_t DoGetWindow(CDwm &, std::span<uint8_t>);

} // namespace remotegui

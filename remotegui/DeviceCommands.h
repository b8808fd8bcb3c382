// The media, capture and printer commands: thin bodies that unpack the packet, make host files
// local through the host-file cache, and call the media window (MediaCommands.h) or the
// terminal view's extended functions (WorkStation.h).
#pragma once

#include <cstdint>
#include <span>

namespace remotegui {

class CDwm;

// Media.
int32_t DoMMInit(CDwm &, std::span<uint8_t>);
int32_t DoSPlay(CDwm &, std::span<uint8_t>);
int32_t DoStop(CDwm &, std::span<uint8_t>);
int32_t DoRecord(CDwm &, std::span<uint8_t>);
int32_t DoSReadMixer(CDwm &, std::span<uint8_t>);
int32_t DoSWriteMixer(CDwm &, std::span<uint8_t>);
int32_t DoPlay(CDwm &, std::span<uint8_t>);
int32_t DoPause(CDwm &, std::span<uint8_t>);
int32_t DoResume(CDwm &, std::span<uint8_t>);
int32_t DoEject(CDwm &, std::span<uint8_t>);
int32_t DoGetCd(CDwm &, std::span<uint8_t>);
int32_t DoPlayEvent(CDwm &, std::span<uint8_t>);
int32_t DoGetToc(CDwm &, std::span<uint8_t>);
int32_t DoGetMixers(CDwm &, std::span<uint8_t>);
int32_t DoGetLines(CDwm &, std::span<uint8_t>);
int32_t DoGetSources(CDwm &, std::span<uint8_t>);
int32_t DoGetControls(CDwm &, std::span<uint8_t>);
int32_t DoReadMixer(CDwm &, std::span<uint8_t>);
int32_t DoWriteMixer(CDwm &, std::span<uint8_t>);
int32_t DoMCIStatus(CDwm &, std::span<uint8_t>);

// Video capture and printers, through the terminal view.
int32_t DoVidCapture(CDwm &, std::span<uint8_t>);
int32_t DoVidCfg(CDwm &, std::span<uint8_t>);
int32_t DoVidClose(CDwm &, std::span<uint8_t>);
int32_t DoVidCompression(CDwm &, std::span<uint8_t>);
int32_t DoVidHide(CDwm &, std::span<uint8_t>);
int32_t DoVidPreview(CDwm &, std::span<uint8_t>);
int32_t DoVidRate(CDwm &, std::span<uint8_t>);
int32_t DoVidWnd(CDwm &, std::span<uint8_t>);
int32_t DoVidDrivers(CDwm &, std::span<uint8_t>);
int32_t DoGetSlavePrt(CDwm &, std::span<uint8_t>);
int32_t DoSetSlavePrt(CDwm &, std::span<uint8_t>);
int32_t DoEnumPrts(CDwm &, std::span<uint8_t>);
int32_t DoXportReg(CDwm &, std::span<uint8_t>);
int32_t DoPrtName(CDwm &, std::span<uint8_t>);

} // namespace remotegui

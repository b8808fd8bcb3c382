// The extended-function slots and their answers; see ExtFunctionTable.h.
#include "terminal/ExtFunctionTable.h"

namespace terminal {

const std::array<ExtFunctionSlot, kExtFunctionSlots> &ExtFunctionSlots()
{
    static const std::array<ExtFunctionSlot, kExtFunctionSlots> slots = [] {
        std::array<ExtFunctionSlot, kExtFunctionSlots> t{};
        auto set = [&t](ExtFunction n, const char *name, unsigned feature, uint8_t reply) {
            t[n] = {name, feature, reply};
        };
        set(PrintBitmap, "PrintBitmap", kFeatureGeneral, kReplyNone);
        set(ChangeFont, "ChangeFont", kFeatureGeneral, kReplyNone);
        set(SetDCA, "SetDCA", kFeatureGeneral, kReplyNone);
        set(SetWindow, "SetWindow", kFeatureGeneral, kReplyNone);
        set(SetFontName, "SetFontName", kFeatureGeneral, kReplyNone);
        set(SetFontSize, "SetFontSize", kFeatureGeneral, kReplyNone);
        set(SetFontStyle, "SetFontStyle", kFeatureGeneral, kReplyNone);
        set(SetFontColor, "SetFontColor", kFeatureGeneral, kReplyNone);
        set(SetFontAlign, "SetFontAlign", kFeatureGeneral, kReplyNone);
        set(SetPrtMode, "SetPrtMode", kFeatureGeneral, kReplyNone);
        set(NewPicture, "NewPicture", kFeatureGeneral, kReplySerialSuccess);
        set(ClosePicture, "ClosePicture", kFeatureGeneral, kReplyNone);
        set(VideoWnd, "VideoWnd", kFeatureVideo, kReplySuccess);
        set(VideoPvw, "VideoPvw", kFeatureVideo, kReplySuccess);
        set(VideoCapture, "VideoCapture", kFeatureVideo, kReplySuccess);
        set(VideoCfg, "VideoCfg", kFeatureVideo, kReplySuccess);
        set(VideoRate, "VideoRate", kFeatureVideo, kReplySuccess);
        set(VideoClose, "VideoClose", kFeatureVideo, kReplySuccess);
        set(EnumVideoDrivers, "EnumVideoDrivers", kFeatureVideo, kReplyText);
        set(VideoHide, "VideoHide", kFeatureVideo, kReplySuccess);
        set(VideoCompression, "VideoCompression", kFeatureVideo, kReplySuccess);
        set(EnumPrinters, "EnumPrinters", kFeaturePrinters, kReplyText);
        set(SetSlavePrt, "SetSlavePrt", kFeaturePrinters, kReplySuccess);
        set(GetSlavePrt, "GetSlavePrt", kFeaturePrinters, kReplyText);
        set(XportReg, "XportReg", kFeatureXportReg, kReplyText);
        return t;
    }();
    return slots;
}

std::optional<std::string> ExtFunctionAnswer(uint8_t reply, bool success, std::string_view text, bool serialLine)
{
    const std::string flag = success ? "0001\r" : "0000\r";
    if (reply & kReplyOnce)
        return flag;
    switch (reply) {
    case kReplySuccess: return flag;
    case kReplySerialSuccess: return serialLine ? std::optional<std::string>(flag) : std::nullopt;
    case kReplyText: {
        std::string out(text);
        if (out.find('\r') == std::string::npos)
            out += '\r';
        return out;
    }
    default: return std::nullopt;
    }
}

} // namespace terminal

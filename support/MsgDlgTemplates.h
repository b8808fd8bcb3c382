// The layouts of the message and progress boxes by template number, as data: which controls
// a box has, of which kind, with which first text. The library carries its own templates;
// the program adds its own under its module.
#pragma once

#include "support/QscInetExport.h"

#include "platform/resources.h"

#include <span>
#include <string_view>

enum class MsgCtl { Line, CentredLine, Bar, Animation, Button, GroupBox, Separator };

struct MsgDlgControl {
    int id;
    MsgCtl kind;
    std::string_view text;
};

struct MsgDlgTemplate {
    unsigned id;
    std::string_view caption;
    bool compact; // small console font
    std::span<const MsgDlgControl> controls;
};

// Adds templates that live for the whole run; a number the module has already keeps its first.
QSC_INET_API void AddMsgDlgTemplates(platform::resources::Module module, std::span<const MsgDlgTemplate> templates);

// The template of the number in the module, else null.
QSC_INET_API const MsgDlgTemplate *FindMsgDlgTemplate(platform::resources::Module module, unsigned id);

// Comparing two window messages, for the queues that drop duplicates of their own message.
#pragma once

#include "support/QscInetExport.h"

#include "platform/message.h"

// True when target, number and both parameters are equal; the carried data does not count.
QSC_INET_API bool SameMsgs(const platform::Message &a, const platform::Message &b);

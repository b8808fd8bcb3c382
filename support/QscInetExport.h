// Marks the names the support library exports; the project builds everything else hidden.
#pragma once

#define QSC_INET_API __attribute__((visibility("default")))

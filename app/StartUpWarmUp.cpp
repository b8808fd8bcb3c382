#include "app/StartUpWarmUp.h"

#include "platform/registry.h"

#include <QDBusConnection>

#include <fontconfig/fontconfig.h>

#include <exception>

namespace app {

StartUpWarmUp::StartUpWarmUp() : m_fonts([] { FcInit(); })
{
    platform::Registry *registry = nullptr;
    try {
        registry = &platform::Registry::shared();
    } catch (const std::exception &) {
    }
    if (registry)
        m_registry = std::thread([registry] {
            try {
                registry->keyExists(platform::RegRoot::CurrentUser, "Software");
            } catch (const std::exception &) {
            }
        });
}

StartUpWarmUp::~StartUpWarmUp() { wait(); }

void StartUpWarmUp::connectSessionBus()
{
    m_bus = std::thread([] { QDBusConnection::sessionBus(); });
}

void StartUpWarmUp::wait()
{
    for (std::thread *t : {&m_fonts, &m_registry, &m_bus})
        if (t->joinable())
            t->join();
}

} // namespace app

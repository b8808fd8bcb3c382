#include "app/StartUpWarmUp.h"

#include "platform/registry.h"

#include <QDBusConnection>
#include <QFontDatabase>
#include <QImageReader>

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
        m_registry = platform::OtherCoreThread([registry] {
            try {
                registry->keyExists(platform::RegRoot::CurrentUser, "Software");
            } catch (const std::exception &) {
            }
        });
}

StartUpWarmUp::~StartUpWarmUp() { wait(); }

void StartUpWarmUp::wait()
{
    m_fonts.join();
    m_registry.join();
}

QtWarmUp::QtWarmUp()
    : m_bus([] { QDBusConnection::sessionBus(); }), m_pictures([] {
          QFontDatabase::families();
          QImageReader::supportedImageFormats();
      })
{
}

QtWarmUp::~QtWarmUp() { wait(); }

void QtWarmUp::wait()
{
    m_bus.join();
    m_pictures.join();
}

} // namespace app

// The view's one-shot timers on Qt's event loop; see ViewTimer.h.
#include "terminal/ui/ViewTimer.h"

#include <QTimer>

namespace terminal::ui {

namespace {

class QtViewTimer final : public ViewTimer {
public:
    explicit QtViewTimer(std::function<void()> expired)
    {
        // A QTimer repeats by default; without this the action would run again after each period.
        m_timer.setSingleShot(true);
        // No context object is given, so the connection lasts as long as m_timer: destroying this
        // object ends it and a pending action does not run.
        QObject::connect(&m_timer, &QTimer::timeout, std::move(expired));
    }
    void start(std::chrono::milliseconds period) override { m_timer.start(period); }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

} // namespace

std::unique_ptr<ViewTimer> MakeQtViewTimer(std::function<void()> expired)
{
    return std::make_unique<QtViewTimer>(std::move(expired));
}

} // namespace terminal::ui

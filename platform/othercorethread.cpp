#include "platform/othercorethread.h"

#include <pthread.h>
#include <sched.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace platform {

struct OtherCoreThread::State {
    std::function<void()> work;
    // The cores the process may use, which the thread takes again once it runs.
    cpu_set_t allowed;
    bool narrowed = false;
    pthread_t thread{};
};

namespace {

void *run(void *arg)
{
    auto &state = *static_cast<OtherCoreThread::State *>(arg);
    if (state.narrowed)
        pthread_setaffinity_np(pthread_self(), sizeof state.allowed, &state.allowed);
    state.work();
    return nullptr;
}

} // namespace

OtherCoreThread::OtherCoreThread(std::function<void()> work) : m_state(std::make_unique<State>())
{
    m_state->work = std::move(work);
    pthread_attr_t attributes;
    if (const int error = pthread_attr_init(&attributes))
        throw std::system_error(error, std::generic_category(), "thread attributes");
    CPU_ZERO(&m_state->allowed);
    const int here = sched_getcpu();
    if (here >= 0 && pthread_getaffinity_np(pthread_self(), sizeof m_state->allowed, &m_state->allowed) == 0 &&
        CPU_ISSET(here, &m_state->allowed) && CPU_COUNT(&m_state->allowed) > 1) {
        cpu_set_t elsewhere = m_state->allowed;
        CPU_CLR(here, &elsewhere);
        m_state->narrowed = pthread_attr_setaffinity_np(&attributes, sizeof elsewhere, &elsewhere) == 0;
    }
    int error = pthread_create(&m_state->thread, &attributes, run, m_state.get());
    pthread_attr_destroy(&attributes);
    // The cores may have changed under the process meanwhile: a thread anywhere is still one.
    if (error == EINVAL && m_state->narrowed) {
        m_state->narrowed = false;
        error = pthread_create(&m_state->thread, nullptr, run, m_state.get());
    }
    if (error) {
        m_state.reset();
        throw std::system_error(error, std::generic_category(), "thread");
    }
}

OtherCoreThread::OtherCoreThread() = default;

OtherCoreThread::OtherCoreThread(OtherCoreThread &&other) noexcept = default;

OtherCoreThread &OtherCoreThread::operator=(OtherCoreThread &&other) noexcept
{
    if (this != &other) {
        join();
        m_state = std::move(other.m_state);
    }
    return *this;
}

OtherCoreThread::~OtherCoreThread() { join(); }

void OtherCoreThread::join()
{
    if (!m_state)
        return;
    pthread_join(m_state->thread, nullptr);
    m_state.reset();
}

} // namespace platform

#include "ui/kit/background_task.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <thread>

namespace tovan::kit {

struct BackgroundTask::State {
    // Lives on the window's thread: calls queued to it run there.
    QObject window_side;
    std::thread worker;
    std::thread::id window_thread = std::this_thread::get_id();
    bool running = false;  // touched on the window's thread only
};

BackgroundTask::BackgroundTask() : state_(std::make_unique<State>()) {}

BackgroundTask::~BackgroundTask() { wait(); }

bool BackgroundTask::start(std::function<void()> work, std::function<void()> done)
{
    if (state_->running)
        return false;
    state_->running = true;
    State* state = state_.get();
    state_->worker = std::thread([state, work = std::move(work), done = std::move(done)] {
        work();
        // The end is posted, not waited for: the window's thread joins the
        // worker before `done` runs.
        QMetaObject::invokeMethod(&state->window_side, [state, done] {
            state->worker.join();
            state->running = false;
            if (done)
                done();
        }, Qt::QueuedConnection);
    });
    return true;
}

bool BackgroundTask::running() const { return state_->running; }

void BackgroundTask::call_on_window_thread(const std::function<void()>& call)
{
    if (std::this_thread::get_id() == state_->window_thread) {
        call();
        return;
    }
    QMetaObject::invokeMethod(&state_->window_side, [&call] { call(); }, Qt::BlockingQueuedConnection);
}

void BackgroundTask::wait()
{
    while (state_->running)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace tovan::kit

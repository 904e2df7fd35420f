// Each console event, on the thread the system starts for it, posts the
// request to the window's thread.
#include "ui/kit/close_signals.h"

#include <QObject>

#include "platform/stop_source.h"

namespace tovan::kit {

struct CloseSignals::State {
    QObject receiver;    // a request still queued when it goes is dropped
    StopSource source;   // goes first: no event posts to a receiver gone
};

CloseSignals::CloseSignals(std::function<void()> on_request) : state_(std::make_unique<State>())
{
    QObject* const receiver = &state_->receiver;
    (void)state_->source.listen(SecondStop::Repeats, [receiver, on_request](int) {
        QMetaObject::invokeMethod(receiver, on_request, Qt::QueuedConnection);
    });
}

CloseSignals::~CloseSignals() = default;

}  // namespace tovan::kit

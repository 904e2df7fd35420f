// The stop source's descriptor watched by the window's event loop: a signal
// makes it readable at once, so the request waits in the loop's queue as soon
// as the signal has been handled.
#include "ui/kit/close_signals.h"

#include <QSocketNotifier>

#include "platform/stop_source.h"

namespace tovan::kit {

struct CloseSignals::State {
    StopSource source;
    std::unique_ptr<QSocketNotifier> notifier;  // goes before the source it watches
};

CloseSignals::CloseSignals(std::function<void()> on_request) : state_(std::make_unique<State>())
{
    StopSource& source = state_->source;
    if (source.listen(SecondStop::Repeats, {}) != 0)
        return;  // the signals keep their former handling
    state_->notifier =
        std::make_unique<QSocketNotifier>(static_cast<qintptr>(source.wait_handle()), QSocketNotifier::Read);
    QObject::connect(state_->notifier.get(), &QSocketNotifier::activated, [&source, on_request] {
        if (source.take() > 0)
            on_request();
    });
}

CloseSignals::~CloseSignals() = default;

}  // namespace tovan::kit

#include "ui/kit/close_signals.h"

#include <QSocketNotifier>
#include <unistd.h>

#include "platform/signal_pipe.h"

namespace tovan::kit {

struct CloseSignals::State {
    SignalPipe pipe;
    std::unique_ptr<QSocketNotifier> notifier;  // goes before the pipe it watches
};

CloseSignals::CloseSignals(std::function<void()> on_request) : state_(std::make_unique<State>())
{
    const int read_end = state_->pipe.read_end();
    if (read_end < 0)
        return;
    state_->notifier = std::make_unique<QSocketNotifier>(read_end, QSocketNotifier::Read);
    QObject::connect(state_->notifier.get(), &QSocketNotifier::activated, [read_end, on_request] {
        char bytes[16];
        while (::read(read_end, bytes, sizeof bytes) > 0) {
        }
        on_request();
    });
}

CloseSignals::~CloseSignals() = default;

}  // namespace tovan::kit

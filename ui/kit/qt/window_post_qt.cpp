// Posting with the Qt backend: a queued call to an object that lives on the
// window's thread; the toolkit drops queued calls to an object deleted.
#include "ui/kit/window_post.h"

#include <QObject>

namespace tovan::kit {

struct WindowPost::Native {
    QObject receiver;
};

WindowPost::WindowPost() : native_(std::make_unique<Native>()) {}

WindowPost::~WindowPost() = default;

void WindowPost::wake()
{
    QMetaObject::invokeMethod(&native_->receiver, [this] { run_waiting(); }, Qt::QueuedConnection);
}

}  // namespace tovan::kit

#include "ui/kit/modal.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include "ui/kit/dialog.h"
#include "ui/kit/qt/modal_qt.h"

namespace tovan::kit {

namespace {

// The main window while its widget lasts: a dialog deleted while it is the
// main window leaves none behind.
Dialog* g_main_window = nullptr;
QPointer<QWidget> g_main_widget;
ModalHook g_hook;
int g_modal_depth = 0;

// Swallows the dialog keys while the drain itself dispatches; a modal loop
// entered from the drain raises the depth and gets its keys.
class BareKeys : public QObject {
public:
    explicit BareKeys(int depth) : depth_(depth) {}

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (g_modal_depth != depth_ || (event->type() != QEvent::KeyPress &&
                                        event->type() != QEvent::ShortcutOverride))
            return QObject::eventFilter(target, event);
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return true;
        default:
            return false;
        }
    }

private:
    int depth_;
};

}  // namespace

void set_main_window(Dialog* window)
{
    g_main_window = window;
    g_main_widget = window ? window->widget() : nullptr;
}

Dialog* main_window() { return g_main_widget ? g_main_window : nullptr; }

QWidget* main_widget() { return g_main_widget; }

void set_modal_hook(ModalHook hook) { g_hook = std::move(hook); }

int run_modal(QDialog& dialog)
{
    ++g_modal_depth;
    int result = 0;
    if (g_hook) {
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        g_hook(dialog);
        if (dialog.isVisible())
            dialog.reject();
        result = dialog.result();
    } else {
        result = dialog.exec();
    }
    --g_modal_depth;
    return result;
}

void drain_events()
{
    // Input from the window system waits for the event loop proper: a click
    // handled here would run inside the caller, and a box it opens would
    // hold the caller until closed.
    BareKeys filter(g_modal_depth);
    qApp->installEventFilter(&filter);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    qApp->removeEventFilter(&filter);
}

}  // namespace tovan::kit

#include "platform/ui/forms/paint_wait.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <thread>

#include "platform/ui/controls/application.h"
#include "platform/ui/forms/application_host.h"

namespace ui {

namespace {

using namespace std::chrono_literals;

// How long a paint may wait for its turn.
constexpr std::chrono::milliseconds kSlice = 10ms;

bool OnWindowThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return qobject_cast<const QApplication*>(app) != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace

void WaitPainting(const std::function<bool(std::chrono::milliseconds slice)>& ended) {
    if (!OnWindowThread()) {
        while (!ended(std::chrono::milliseconds(-1))) {}
        return;
    }
    // Window-system events other than input (exposures among them) and posted events (the paints
    // they ask for) are delivered; input is kept for later, timers and notifiers are left alone.
    const QEventLoop::ProcessEventsFlags only_painting =
        QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers;
    while (!ended(kSlice)) QCoreApplication::processEvents(only_painting);
    // Input that came during the wait was aimed at the window while the thread was busy; a box
    // that came up meanwhile from another thread (a failure the library's own threads report)
    // changes what it meant. Rather than being replayed into the window after the failure, it is
    // dropped, as input behind a modal box is.
    if (HandedOverBoxShowing()) {
        Application().DropQueuedInput();
        return;
    }
    // Otherwise it comes with the next event processing. The toolkit's default event dispatcher
    // takes window-system events from their queue only in a pass that follows a wake-up of the
    // thread, and the passes above may have used up the one that came with the input: without a
    // new one the input would wait for whatever wakes the thread next.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
}

void SleepPainting(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    WaitPainting([end](std::chrono::milliseconds slice) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        std::this_thread::sleep_for(slice < 0ms ? left : std::min(slice, left));
        return std::chrono::steady_clock::now() >= end;
    });
}

}  // namespace ui

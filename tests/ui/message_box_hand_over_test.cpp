// Message boxes of other threads and the paint-only wait: only the user-interface thread builds
// windows, no thread waits for another over a box, and a waiting user-interface thread paints
// but takes no input.
#include <gtest/gtest.h>

#include <qpa/qwindowsysteminterface.h>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/sinks.h"
#include "platform/ui/controls/application.h"
#include "platform/ui/forms/application_host.h"
#include "platform/ui/forms/paint_wait.h"
#include "tests/support/call_on_thread.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kFatal = "KLP Library Failure: Message Queue empty; line: 79; POOL::POOL_get_CANBuf";

std::vector<QMessageBox*> ShownBoxes() {
    std::vector<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) boxes.push_back(box);
    }
    return boxes;
}

// Raises the library's fatal-error box, for a thread of its own.
int RaiseBox() { return kernel::MessageBox(kFatal, "KLP Communication Error", kernel::kMbOk | kernel::kMbIconError); }

// The user-interface thread blocks for the thread that raises a box, handling no events, as it does
// when it joins a library thread in the library's close: the raising thread must not wait for it.
// The box comes up once the user-interface thread handles its events, built there.
TEST(MessageBoxHandOver, BoxOfAnotherThreadIsBuiltByTheWindowThreadWhichNobodyWaitsFor) {
    int argc = 0;
    ui::TApplicationHost host(argc, nullptr);
    host.InstallMessageBoxDialogs();
    test_support::CallOnThread<int> raiser(RaiseBox);
    ASSERT_TRUE(raiser.Ended()) << "the raising thread waits for its box";
    EXPECT_EQ(raiser.Get(), kernel::kIdOk);
    EXPECT_TRUE(ShownBoxes().empty());

    QApplication::processEvents();
    const std::vector<QMessageBox*> boxes = ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    QPointer<QMessageBox> box = boxes[0];
    EXPECT_EQ(box->thread(), QApplication::instance()->thread());
    EXPECT_EQ(box->text().toStdString(), kFatal);
    EXPECT_EQ(box->windowTitle().toStdString(), "KLP Communication Error");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    // A window of its own: the program's windows stay usable beside it.
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    box->button(QMessageBox::Ok)->click();
    QApplication::processEvents();
    EXPECT_TRUE(box.isNull() || !box->isVisible());
}

// While the user-interface thread shows a modal box of its own, a box handed over comes up beside
// it without ending or blocking either.
TEST(MessageBoxHandOver, BoxHandedOverDuringAModalBoxComesUpBesideIt) {
    int argc = 0;
    ui::TApplicationHost host(argc, nullptr);
    host.InstallMessageBoxDialogs();
    std::unique_ptr<test_support::CallOnThread<int>> raiser;
    std::vector<std::string> seen;
    QTimer step;
    QObject::connect(&step, &QTimer::timeout, [&] {
        if (!raiser) {
            raiser = std::make_unique<test_support::CallOnThread<int>>(RaiseBox);
            return;
        }
        const auto boxes = ShownBoxes();
        if (boxes.size() < 2) return;
        for (QMessageBox* b : boxes) seen.push_back(b->text().toStdString());
        for (QMessageBox* b : boxes) b->button(QMessageBox::Ok)->click();
        step.stop();
    });
    step.start(10);
    // The modal box of the user-interface thread; the step above answers it.
    EXPECT_EQ(kernel::MessageBox("Own box", "Caption", kernel::kMbOk), kernel::kIdOk);
    ASSERT_TRUE(raiser);
    ASSERT_TRUE(raiser->Ended());
    EXPECT_EQ(raiser->Get(), kernel::kIdOk);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{kFatal, "Own box"}));
}

// Boxes still up when the host ends go with it, and later ones from other threads are dropped.
TEST(MessageBoxHandOver, HostEndTakesItsBoxesAlong) {
    {
        int argc = 0;
        ui::TApplicationHost host(argc, nullptr);
        host.InstallMessageBoxDialogs();
        test_support::CallOnThread<int> raiser(RaiseBox);
        ASSERT_TRUE(raiser.Ended());
        QApplication::processEvents();
        EXPECT_EQ(ShownBoxes().size(), 1u);
    }
    EXPECT_TRUE(ShownBoxes().empty());
}

// A window that counts its paints and mouse presses.
struct CountingWindow : QWidget {
    int paints = 0;
    int presses = 0;
    void paintEvent(QPaintEvent*) override { ++paints; }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// A click of the left button into `window`, queued as the window system queues it.
void QueueClick(QWidget& window) {
    const QPointF local(10, 10);
    const QPointF global = window.mapToGlobal(local);
    QWindowSystemInterface::handleMouseEvent(window.windowHandle(), local, global, Qt::LeftButton, Qt::LeftButton,
                                             QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent(window.windowHandle(), local, global, Qt::NoButton, Qt::LeftButton,
                                             QEvent::MouseButtonRelease);
}

// Shows `window` and handles what its showing brought.
void ShowExposed(QWidget& window) {
    window.resize(200, 100);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
}

// Handles events until `done` holds, with a bound wide enough for any machine.
bool ProcessEventsUntil(const std::function<bool()>& done) {
    return test_support::WaitUntil([&] {
        QApplication::processEvents();
        return done();
    });
}

// The paint-only wait with a click queued into a window and a timer due: the window, invalidated,
// is painted during the wait, while the click and the timer are kept back. `during` runs at every
// turn of the wait, which ends once it answers true and the window has painted; the timer is
// then long due.
struct PaintWaitRun {
    CountingWindow window;
    bool timer_fired = false;
    QTimer timer;

    PaintWaitRun() {
        ShowExposed(window);
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this] { timer_fired = true; });
    }

    void Wait(const std::function<bool()>& during) {
        timer.start(1);
        window.update();
        QueueClick(window);
        const int paints_before = window.paints;
        const auto start = std::chrono::steady_clock::now();
        bool done = false;
        ui::WaitPainting([&](std::chrono::milliseconds slice) {
            std::this_thread::sleep_for(std::min(slice, 5ms));
            const auto waited = std::chrono::steady_clock::now() - start;
            done = during() && window.paints > paints_before && waited > 50ms;
            return done || waited > test_support::kPatience;
        });
        EXPECT_TRUE(done) << "the window was not painted during the wait";
        EXPECT_EQ(window.presses, 0) << "input was handled during the wait";
        EXPECT_FALSE(timer_fired) << "a timer ran during the wait";
    }
};

// Without a box up when the wait ends, the click and the timer kept back come with the next event
// processing, without waiting for something else to wake the thread.
TEST(PaintWait, PaintsAndKeepsInputAndTimersForAfterTheWait) {
    int argc = 0;
    ui::TApplicationHost host(argc, nullptr);
    host.InstallMessageBoxDialogs();
    PaintWaitRun run;
    run.Wait([] { return true; });
    EXPECT_TRUE(ProcessEventsUntil([&] { return run.window.presses > 0 && run.timer_fired; }));
    EXPECT_EQ(run.window.presses, 1);
    EXPECT_TRUE(run.timer_fired);
}

// A box handed over during the wait comes up in it. Input queued during the wait was made before
// the user could see the box, aimed at the window as it was before the failure the box reports:
// with the box up when the wait ends, that input is dropped, as input behind a modal box is, and
// never reaches the window. Timers still run, and input made after the wait goes to the window
// beside the box.
TEST(PaintWait, InputQueuedDuringTheWaitIsDroppedWhenAHandedOverBoxIsUpAtItsEnd) {
    int argc = 0;
    ui::TApplicationHost host(argc, nullptr);
    host.InstallMessageBoxDialogs();
    PaintWaitRun run;
    std::unique_ptr<test_support::CallOnThread<int>> raiser;
    run.Wait([&] {
        if (!raiser) raiser = std::make_unique<test_support::CallOnThread<int>>(RaiseBox);
        return ShownBoxes().size() == 1;
    });
    ASSERT_TRUE(raiser->Ended());
    raiser->Get();
    ASSERT_EQ(ShownBoxes().size(), 1u);
    EXPECT_TRUE(ProcessEventsUntil([&] { return run.timer_fired; }));
    // Window-system input is delivered in order: had the click of the wait been kept, it would
    // come before this one.
    QueueClick(run.window);
    EXPECT_TRUE(ProcessEventsUntil([&] { return run.window.presses > 0; }));
    EXPECT_EQ(run.window.presses, 1);
    EXPECT_EQ(ShownBoxes().size(), 1u);
    for (QMessageBox* b : ShownBoxes()) b->button(QMessageBox::Ok)->click();
}

// Dropping the queued input takes also the input that an earlier pass of the event loop kept
// back (as the passes of the wait do), and nothing of what comes later.
TEST(PaintWait, DroppingQueuedInputTakesWhatAPassKeptBack) {
    int argc = 0;
    ui::TApplicationHost host(argc, nullptr);
    CountingWindow window;
    ShowExposed(window);
    QueueClick(window);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ui::Application().DropQueuedInput();
    EXPECT_EQ(window.presses, 0);
    QueueClick(window);
    EXPECT_TRUE(ProcessEventsUntil([&] { return window.presses > 0; }));
    EXPECT_EQ(window.presses, 1);
}

// A sleep that paints lasts its time.
TEST(PaintWait, SleepLastsItsTime) {
    const auto start = std::chrono::steady_clock::now();
    ui::SleepPainting(120ms);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 120ms);
}

}  // namespace

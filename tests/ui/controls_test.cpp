/*
 * Checks the Qt-backed control layer through its widgets. Events are sent straight to a control's
 * QWidget and must reach the matching virtual methods and handlers in a fixed order. Other tests
 * cover painting only in the paint event, exceptions shown through the message-box sink, alignment
 * of children, and freeing parents before children. The rest cover watch lists, scroll-bar limits,
 * timers, replaceable services, the dotted focus frame, and wheel and shortcut handling. Probe
 * logs each message it receives as a short string, so that one comparison of the log checks a
 * whole sequence.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include "platform/kernel/sinks.h"
#include "platform/ui/controls/application.h"
#include "platform/ui/controls/control_watch_list.h"
#include "platform/ui/controls/controls.h"
#include "platform/ui/controls/screen.h"
#include "platform/ui/controls/scrollbar.h"
#include "platform/ui/controls/services.h"
#include "platform/ui/controls/timer.h"

namespace ui {
namespace {

// Logs every message it receives through the virtual methods.
class Probe : public TCustomControl {
public:
    explicit Probe(TComponent* owner) : TCustomControl(owner) {}
    std::vector<std::string> log;
    // When set, Click throws after logging, to show how an escaping exception is handled.
    bool throw_in_click = false;

protected:
    void MouseDown(TMouseButton b, TShiftState s, int x, int y) override {
        // Logs the button as its number, the left button giving 0, then the position, and " shift"
        // only when ssShift is in the state.
        log.push_back("down " + std::to_string(static_cast<int>(b)) + " " + std::to_string(x) + "," +
                      std::to_string(y) + ((s & ssShift) ? " shift" : ""));
    }
    void MouseMove(TShiftState, int x, int y) override {
        log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    void MouseUp(TMouseButton, TShiftState, int x, int y) override {
        log.push_back("up " + std::to_string(x) + "," + std::to_string(y));
    }
    void Click() override {
        log.push_back("click");
        if (throw_in_click) throw EInvalidOperation("boom");
    }
    void DblClick() override { log.push_back("dblclick"); }
    void KeyDown(int& key, TShiftState) override { log.push_back("keydown " + std::to_string(key)); }
    void KeyPress(char& key) override { log.push_back(std::string("keypress ") + key); }
    // Logs the size as it is when Resize runs, so the entry shows the new bounds.
    void Resize() override { log.push_back("resize " + std::to_string(Width()) + "x" + std::to_string(Height())); }
    void DoEnter() override { log.push_back("enter"); }
    void DoExit() override { log.push_back("exit"); }
    void CMMouseEnter() override { log.push_back("mouseenter"); }
    void CMMouseLeave() override { log.push_back("mouseleave"); }
    // Fills only the left half red, so a test can tell painted pixels from untouched ones.
    void Paint() override {
        Canvas().Brush().SetColor(clRed);
        Canvas().FillRect(TRect{0, 0, Width() / 2, Height()});
        log.push_back("paint");
    }
};

void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint p,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // A release leaves no button held; any other event holds the button it names, and a move with
    // Qt::NoButton holds none.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    // The global position comes from mapToGlobal, so the mouse position recorded from the event
    // matches ClientToScreen of the same point.
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

TEST(Controls, MessagesReachTheVirtualMethods) {
    Probe p(nullptr);
    p.SetBounds(0, 0, 50, 40);
    // SetBounds on a new control causes exactly one Resize, with the new size.
    EXPECT_EQ(p.log, std::vector<std::string>{"resize 50x40"});
    p.log.clear();
    QWidget* w = p.Widget();
    SendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton, {5, 6}, Qt::ShiftModifier);
    SendMouse(w, QEvent::MouseMove, Qt::NoButton, {7, 8});
    SendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, {7, 8});
    SendMouse(w, QEvent::MouseButtonDblClick, Qt::LeftButton, {7, 8});
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(w, &letter);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(w, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(w, &in);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(w, &out);
    // Click is logged before "up", and a double click gives "dblclick" followed by a fresh "down".
    // A key with text gives keydown then keypress, while one without text gives keydown alone.
    // Enter and Leave map to the mouse enter and leave methods, FocusIn and FocusOut to DoEnter
    // and DoExit.
    EXPECT_EQ(p.log, (std::vector<std::string>{"down 0 5,6 shift", "move 7,8", "click", "up 7,8", "dblclick",
                                               "down 0 7,8", "keydown 40", "keydown 65", "keypress a", "mouseenter",
                                               "mouseleave", "enter", "exit"}));
    // The mouse position comes from the last event, so headless code sees it.
    EXPECT_EQ(Mouse().CursorPos(), p.ClientToScreen(TPoint{7, 8}));
}

TEST(Controls, PaintRunsOnlyInThePaintEventOnTheBackingImage) {
    Probe p(nullptr);
    p.SetBounds(0, 0, 20, 10);
    p.Invalidate();  // asks; does not paint
    EXPECT_EQ(std::count(p.log.begin(), p.log.end(), "paint"), 0);
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(Qt::black);
    // render delivers one paint event to the widget, and Paint draws through the canvas into the
    // image.
    p.Widget()->render(&image);
    EXPECT_EQ(std::count(p.log.begin(), p.log.end(), "paint"), 1);
    // The width is 20, so the red half covers x 0 to 9. (0,0) and (9,9) are red and (10,0) is not.
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(9, 9), qRgb(255, 0, 0));
    EXPECT_NE(image.pixel(10, 0), qRgb(255, 0, 0));
}

TEST(Controls, ExceptionsInHandlersGoToTheErrorReport) {
    std::vector<std::string> shown;
    // SetMessageBoxSink returns the sink it replaces, which is put back before the checks. The
    // test sink answers as if OK were pressed.
    auto previous = kernel::SetMessageBoxSink([&](const std::string& text, const std::string&, unsigned) {
        shown.push_back(text);
        return kernel::kIdOk;
    });
    Probe p(nullptr);
    p.SetBounds(0, 0, 20, 20);
    p.throw_in_click = true;
    SendMouse(p.Widget(), QEvent::MouseButtonPress, Qt::LeftButton, {2, 2});
    SendMouse(p.Widget(), QEvent::MouseButtonRelease, Qt::LeftButton, {2, 2});
    kernel::SetMessageBoxSink(previous);
    // The exception escaping Click is caught and shown once, with a full stop added to its
    // message.
    EXPECT_EQ(shown, std::vector<std::string>{"boom."});
}

TEST(Controls, AlignmentPlacesChildren) {
    TCustomControl parent(nullptr);
    parent.SetBounds(0, 0, 100, 80);
    TCustomControl bottom(nullptr), client(nullptr);
    bottom.SetParent(&parent);
    bottom.SetHeight(17);
    bottom.SetAlign(TAlign::alBottom);
    client.SetParent(&parent);
    client.SetAlign(TAlign::alClient);
    // The bottom-aligned child keeps its 17-pixel height at the foot of the 80-pixel parent, so it
    // runs from 63 to 80. The client child fills what is left, 0 to 63.
    EXPECT_EQ(bottom.BoundsRect(), (TRect{0, 63, 100, 80}));
    EXPECT_EQ(client.BoundsRect(), (TRect{0, 0, 100, 63}));
    parent.SetWidth(120);
    // Resizing the parent aligns its children again.
    EXPECT_EQ(bottom.BoundsRect(), (TRect{0, 63, 120, 80}));
    bottom.SetVisible(false);
    // A hidden child takes no room, so the client child gets the full height.
    EXPECT_EQ(client.BoundsRect(), (TRect{0, 0, 120, 80}));
}

TEST(Controls, ParentFreedBeforeChild) {
    auto child = std::make_unique<TCustomControl>(nullptr);
    {
        TCustomControl parent(nullptr);
        child->SetParent(&parent);
    }
    // Freeing the parent detaches the child rather than freeing it; the child, held by unique_ptr,
    // can still be resized.
    EXPECT_EQ(child->Parent(), nullptr);
    child->SetBounds(1, 1, 5, 5);  // still usable
}

// Lists that watch controls forget each one as it is freed, whoever frees it, so that code
// which let other events run asks a list whether its control is still there.
TEST(ControlWatchList, ForgetsEachControlTheMomentItIsFreed) {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* first = new Probe(owner.get());
    auto* second = new Probe(owner.get());
    auto* third = new Probe(owner.get());
    TControlWatchList panels;
    panels.Add(first);
    panels.Add(second);
    panels.Add(first);  // once only
    panels.Add(nullptr);
    panels.Add(third);
    // The repeated first and the null are not added, leaving three.
    EXPECT_EQ(panels.Count(), 3);
    TControlWatchList alive(second);
    {
        // A list that stopped watching, or is gone, is not told of a later free.
        TControlWatchList brief(third);
        brief.Remove(third);
        EXPECT_TRUE(brief.Empty());
        // brief stopped watching third, and gone is destroyed while watching it. Both are gone
        // before owner frees third below, so freeing it must not reach them.
        TControlWatchList gone(third);
    }
    delete second;
    EXPECT_FALSE(alive.Contains(second));
    // Freeing second takes it out of every list that watched it.
    EXPECT_TRUE(alive.Empty());
    EXPECT_EQ(panels.Items(), (std::vector<TControl*>{first, third}));
    // owner owns first and third, so resetting it frees them, and panels forgets both.
    owner.reset();  // frees the rest
    EXPECT_TRUE(panels.Empty());
}

TEST(ScrollBar, MaxIncludesThePage) {
    TScrollBar bar(nullptr);
    // With the range 1 to 10 and a page of 3, the last position the user can reach is 10 - 3 + 1 =
    // 8.
    bar.SetParams(1, 1, 10);
    bar.SetPageSize(3);
    EXPECT_EQ(bar.ScrollLimit(), 8);
    std::vector<int> scrolled;
    int changes = 0;
    bar.OnScroll = [&](TPersistent*, TScrollCode, int& pos) { scrolled.push_back(pos); };
    bar.OnChange = [&](TPersistent*) { ++changes; };
    // A scroll to the bottom asking for 1000 is cut to 8. OnScroll sees the cut value and OnChange
    // fires once.
    bar.UserScroll(TScrollCode::scBottom, 1000);
    EXPECT_EQ(bar.Position(), 8);
    EXPECT_EQ(scrolled, std::vector<int>{8});
    EXPECT_EQ(changes, 1);
    // SetPosition is bounded by Max, not by the page: 10 is kept and 50 is cut back to 10.
    bar.SetPosition(10);  // a program may still set the stored range end
    EXPECT_EQ(bar.Position(), 10);
    bar.SetPosition(50);
    EXPECT_EQ(bar.Position(), 10);
    bar.SetPageSize(20);  // larger than the range: ignored
    EXPECT_EQ(bar.PageSize(), 3);
    // A Max below Min is raised to Min, and the position follows down to 1.
    bar.SetMax(0);  // below Min: raised
    EXPECT_EQ(bar.Max(), 1);
    EXPECT_EQ(bar.Position(), 1);
}

TEST(Timer, TicksOnlyWhileEnabled) {
    TTimer timer(nullptr);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000);
    int ticks = 0;
    timer.OnTimer = [&](TPersistent*) { ++ticks; };
    timer.SetInterval(1);
    timer.SetEnabled(false);
    // With the timer disabled, even a 1 ms interval gives no tick however many messages are
    // processed.
    for (int i = 0; i < 20; ++i) Application().ProcessMessages();
    EXPECT_EQ(ticks, 0);
    // Tick calls OnTimer directly, enabled or not.
    timer.Tick();
    EXPECT_EQ(ticks, 1);
}

TEST(Services, ReplaceableUrlOpenerAndCursorWarp) {
    std::vector<std::string> urls;
    // SetUrlOpener and SetCursorWarp return the functions they replace, so the test can restore
    // them.
    auto old_opener = SetUrlOpener([&](const std::string& url) {
        urls.push_back(url);
        return true;
    });
    TPoint warped{-1, -1};
    auto old_warp = SetCursorWarp([&](TPoint p) { warped = p; });
    EXPECT_TRUE(OpenUrl("http://example.invalid/"));
    // SetCursorPos goes through the cursor warp, and CursorPos then reports the new point.
    Mouse().SetCursorPos(TPoint{12, 34});
    SetUrlOpener(old_opener);
    SetCursorWarp(old_warp);
    EXPECT_EQ(urls, std::vector<std::string>{"http://example.invalid/"});
    EXPECT_EQ(warped, (TPoint{12, 34}));
    EXPECT_EQ(Mouse().CursorPos(), (TPoint{12, 34}));
    Screen().SetCursor(crHourGlass);
    EXPECT_EQ(Screen().Cursor(), crHourGlass);
    Screen().SetCursor(crDefault);
    EXPECT_EQ(Screen().Cursor(), crDefault);
}

TEST(FocusFrame, EveryOtherPixel) {
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    DrawFocusFrame(canvas, TRect{0, 0, 6, 4}, clBlack);
    // Walk: top row x 0..5, right column y 1..3, bottom row x 4..0, left column y 2..1.
    const std::vector<TPoint> outline = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {5, 1}, {5, 2},
                                         {5, 3}, {4, 3}, {3, 3}, {2, 3}, {1, 3}, {0, 3}, {0, 2}, {0, 1}};
    // The 6 by 4 outline has 16 points. Even steps along the walk are drawn black and odd steps
    // stay white.
    for (std::size_t i = 0; i < outline.size(); ++i) {
        EXPECT_EQ(canvas.Pixels(outline[i].X, outline[i].Y), i % 2 == 0 ? clBlack : clWhite) << i;
    }
    // Pixels inside the frame are not touched.
    EXPECT_EQ(canvas.Pixels(2, 1), clWhite);
}

// The wheel reaches OnMouseWheel first, then the direction's event; an unhandled wheel is left
// ignored, so that Qt hands the user's wheel on to the parent widget (a synthetic one stays
// where it was sent). A plain control asks for no keys before the window's shortcuts.
TEST(ControlBridge, WheelEventsAndKeysBeforeShortcuts) {
    TCustomControl parent(nullptr);
    TCustomControl child(nullptr);
    child.SetParent(&parent);
    std::vector<std::string> log;
    bool handle_first = false;
    child.OnMouseWheel = [&](TPersistent*, TShiftState, int delta, TPoint, bool& handled) {
        log.push_back("wheel " + std::to_string(delta));
        // handle_first decides whether OnMouseWheel claims the wheel before the direction's
        // handler would run.
        handled = handle_first;
    };
    child.OnMouseWheelDown = [&](TPersistent*, TShiftState, TPoint, bool&) { log.push_back("down"); };
    child.OnMouseWheelUp = [&](TPersistent*, TShiftState, TPoint, bool& handled) {
        log.push_back("up");
        handled = true;
    };
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(child.Widget(), &e);
        return e.isAccepted();
    };
    // A negative delta goes to OnMouseWheelDown, which leaves handled false, so the event stays
    // ignored.
    EXPECT_FALSE(wheel(-120));
    EXPECT_EQ(log, (std::vector<std::string>{"wheel -120", "down"}));
    log.clear();
    // A positive delta goes to OnMouseWheelUp, which sets handled, so the event is accepted.
    EXPECT_TRUE(wheel(120));
    EXPECT_EQ(log, (std::vector<std::string>{"wheel 120", "up"}));
    log.clear();
    handle_first = true;
    // Once OnMouseWheel handles the wheel, no direction handler runs.
    EXPECT_TRUE(wheel(-120));
    EXPECT_EQ(log, (std::vector<std::string>{"wheel -120"}));

    QKeyEvent left(QEvent::ShortcutOverride, Qt::Key_Left, Qt::NoModifier);
    // The override starts out unaccepted. It stays so because a plain control claims no key ahead
    // of the window's shortcuts.
    left.setAccepted(false);
    QCoreApplication::sendEvent(child.Widget(), &left);
    EXPECT_FALSE(left.isAccepted());
}

}  // namespace
}  // namespace ui

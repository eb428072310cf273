/*
 * Drives a TFinePanel through simulated input inside a Qt application and checks its collapse
 * animation, caption buttons, anchors, hints, moving, sizing, auto-size and saved position. Each
 * test gets a fresh 400 x 400 host with one panel built by MakePanel, and later tests call
 * MakePanel again to build more panels the same way. HeightsDuring and PointOver read the panel
 * through its OnResize event and GetAnchorAt. Several tests free the panel from inside its own
 * events and use a control watch list to confirm it is gone. PanelPositionTest adds a temporary
 * config folder and tears the host down first, so the panels write their saved position into that
 * folder.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "controls/markup/markup_renderer.h"
#include "controls/panel/fine_panel.h"
#include "controls/panel/panel_input.h"
#include "platform/settings/ini_file.h"
#include "platform/ui/controls/control_watch_list.h"
#include "platform/ui/controls/deferred_release.h"
#include "platform/ui/controls/services.h"
#include "tests/support/input.h"
#include "tests/support/render.h"
#include "tests/support/temp_folder.h"

namespace panel {
namespace {

// A host window with one 200 x 120 panel at (20, 30) whose 20-pixel caption shows.
class PanelInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object must exist before any control or widget is created.
        test_support::EnsureApplication();
        // The host has no owner, so the unique_ptr alone frees it, and with it every panel it
        // owns.
        host_ = std::make_unique<ui::TCustomControl>(nullptr);
        host_->SetBounds(0, 0, 400, 400);
        panel_ = MakePanel();
    }
    TFinePanel* MakePanel() {
        // The host is both owner and parent. Freeing host_ frees the panel, and deleting the panel
        // takes it off the host's control list, which several tests check through ControlCount.
        auto* p = new TFinePanel(host_.get());
        p->SetParent(host_.get());
        p->SetBounds(20, 30, 200, 120);
        p->Caption().SetVisible(true);
        p->Caption().SetHeight(20);
        p->SetCollapsDelay(0);
        return p;
    }
    // Heights the panel takes while `action` runs.
    std::vector<int> HeightsDuring(const std::function<void()>& action) {
        std::vector<int> heights;
        // Each resize records the height at that moment, so an animated collapse yields one entry
        // per step plus the final height.
        panel_->OnResize = [&](ui::TPersistent*) { heights.push_back(panel_->Height()); };
        action();
        // Cleared before returning because the handler captures the local vector by reference, and
        // a later resize would otherwise write to a dead object.
        panel_->OnResize = nullptr;
        return heights;
    }
    // A point over the anchor with `value` in the body or caption; fails the test when none is.
    ui::TPoint PointOver(const std::string& value) {
        // Scans the panel in client coordinates on a 2-pixel grid, row by row, and returns the
        // first hit. That is the top-left-most sampled point of the anchor, which is enough for
        // anchors at least 2 pixels wide.
        for (int y = 0; y < panel_->Height(); y += 2) {
            for (int x = 0; x < panel_->Width(); x += 2) {
                ui::TRect r;
                // The out rectangle is required by GetAnchorAt but not used here.
                if (panel_->GetAnchorAt(x, y, r) == value) return ui::TPoint{x, y};
            }
        }
        // A non-fatal failure, so the test goes on at (0, 0) and reports any later mismatches too.
        ADD_FAILURE() << "no point over " << value;
        return ui::TPoint{0, 0};
    }
    std::unique_ptr<ui::TCustomControl> host_;
    TFinePanel* panel_ = nullptr;
};

// Integer halves: the close rectangle {186, 2, 198, 14} gives (192, 8).
ui::TPoint Centre(const ui::TRect& r) { return ui::TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

TEST_F(PanelInputTest, CollapseAndExpandGoThroughTheirSteps) {
    panel_->SetCollapsSteps(4);
    int minimized = 0, maximized = 0, ended = 0;
    panel_->OnMinimize = [&](ui::TPersistent*) { ++minimized; };
    panel_->OnMaximize = [&](ui::TPersistent*) { ++maximized; };
    panel_->OnEndCollapsExpand = [&](ui::TPersistent*) { ++ended; };

    // The expected heights fall by 25, which is (120 - 20) / 4 for four steps from full height
    // down to the caption. The last entry, 18, is the exact collapsed height.
    EXPECT_EQ(HeightsDuring([&] { panel_->SetCollaps(true); }), (std::vector<int>{95, 70, 45, 20, 18}));
    EXPECT_TRUE(panel_->Collaps());
    // FullHeight keeps the expanded height while the panel is collapsed, so expanding knows where
    // to stop.
    EXPECT_EQ(panel_->FullHeight(), 120);
    // Expanding starts from 18 and climbs by the same 25 (43, 68, 93, 118), then lands exactly on
    // FullHeight, 120.
    EXPECT_EQ(HeightsDuring([&] { panel_->SetCollaps(false); }), (std::vector<int>{43, 68, 93, 118, 120}));
    EXPECT_FALSE(panel_->Collaps());
    EXPECT_EQ(minimized, 1);
    EXPECT_EQ(maximized, 1);
    // One end event for each direction.
    EXPECT_EQ(ended, 2);
}

TEST_F(PanelInputTest, CollapsColorShowsOnlyWhileAnimatedCollapsed) {
    const struct {
        int steps;
        ui::TColor collapsed_color;  // Color while collapsed
    } cases[] = {{0, ui::clBtnFace}, {3, ui::clGray}};
    for (const auto& c : cases) {
        panel_->SetCollapsSteps(c.steps);
        panel_->SetColor(ui::clBtnFace);
        panel_->SetCollapsColor(ui::clGray);
        panel_->SetCollaps(true);
        EXPECT_EQ(panel_->Height(), 18) << c.steps;  // caption height - 2
        EXPECT_EQ(panel_->Color(), c.collapsed_color) << c.steps;
        // The normal colour must come back on expand in both cases.
        panel_->SetCollaps(false);
        EXPECT_EQ(panel_->Height(), 120) << c.steps;
        EXPECT_EQ(panel_->Color(), ui::clBtnFace) << c.steps;
    }
}

TEST_F(PanelInputTest, ANestedCollapseDuringTheAnimationIsIgnored) {
    panel_->SetCollapsSteps(2);
    int nested_minimize = 0;
    bool once = false;
    // The first animation step installs a fresh OnMinimize handler and asks to expand. The handler
    // must never run, and the outer collapse must still finish at 18 and end collapsed.
    panel_->OnResize = [&](ui::TPersistent*) {
        if (once) return;
        once = true;
        panel_->OnMinimize = [&](ui::TPersistent*) { ++nested_minimize; };
        panel_->SetCollaps(false);  // expanding while collapsing: only its event fires
    };
    panel_->SetCollaps(true);
    EXPECT_TRUE(panel_->Collaps());
    EXPECT_EQ(panel_->Height(), 18);
    EXPECT_EQ(nested_minimize, 0);
}

TEST_F(PanelInputTest, APanelFreedDuringItsAnimationStopsIt) {
    panel_->SetCollapsSteps(4);
    int steps = 0;
    TFinePanel* doomed = panel_;
    panel_->OnResize = [&](ui::TPersistent*) {
        // An event waiting in the queue frees the panel while its animation lets events run.
        if (++steps == 1)
            QMetaObject::invokeMethod(
                qApp, [doomed] { delete doomed; }, Qt::QueuedConnection);
    };
    // Created before the collapse so it can report afterwards whether the panel still exists.
    ui::TControlWatchList alive(panel_);
    panel_->SetCollaps(true);
    EXPECT_FALSE(alive.Contains(doomed));
    // A single resize shows the animation made no further step once the panel was freed.
    EXPECT_EQ(steps, 1);
}

// The collapse started by a click on the min/max button lets events run, and one of them frees
// the panel: the mouse-up that started it reads nothing of the panel afterwards (the caption
// click it would test next lies under the button too).
TEST_F(PanelInputTest, APanelFreedByTheCollapseItsClickStartedIsNotReadAgain) {
    panel_->Caption().SetMinMaxButton(true);
    panel_->SetCollapsSteps(4);
    TFinePanel* doomed = panel_;
    int caption_clicks = 0;
    panel_->OnCaptionClick = [&](ui::TPersistent*) { ++caption_clicks; };
    bool queued = false;
    panel_->OnResize = [&](ui::TPersistent*) {
        // std::exchange returns the old value, so only the first resize queues the delete.
        if (std::exchange(queued, true)) return;
        QMetaObject::invokeMethod(
            qApp, [doomed] { delete doomed; }, Qt::QueuedConnection);
    };
    ui::TControlWatchList alive(panel_);
    const ui::TPoint button = Centre(MinMaxButtonRect(*panel_));
    // The button lies inside the caption row, which is the panel width less 2 by 20 high. A
    // caption click at the same point would therefore also be tested after the collapse if the
    // mouse-up went on reading the panel.
    ASSERT_TRUE(ui::TRect({0, 0, panel_->Width() - 2, 20}).Contains(button));
    test_support::Click(*panel_, button);
    EXPECT_FALSE(alive.Contains(doomed));
    EXPECT_EQ(caption_clicks, 0);
    // The freed panel has left the host's control list.
    EXPECT_EQ(host_->ControlCount(), 0);
}

// A mouse event at a point on the screen, sent to a widget only while it is still there.
void MouseWhileThere(const QPointer<QWidget>& w, QEvent::Type type, ui::TPoint screen, Qt::MouseButton button,
                     Qt::MouseButtons buttons) {
    // QPointer becomes null once its widget is destroyed, so a press that frees the panel skips
    // the move and release that follow.
    if (w.isNull()) return;
    // Each event is mapped from the same screen point through the widget's current position, so a
    // widget that has moved still gets the intended spot.
    test_support::SendMouse(w.data(), type, w->mapFromGlobal(QPoint(screen.X, screen.Y)), button, buttons);
}

// Any of the panel's events may free it (a handler that closes the page it stands on, say). What
// the panel was doing then stops, and nothing of it is read again: the sanitizer build sees any
// touch. Each case frees the panel from one event, reached as the user reaches it.
TEST_F(PanelInputTest, APanelFreedByAnyOfItsEventsIsNotReadAgain) {
    // One anchor whose target and text are both topic, so PointOver("topic") finds it.
    const std::string link = "<a href=\"topic\">topic</a>";
    struct Case {
        const char* event;
        // Prepares the panel and hooks `free_it` to the event.
        std::function<void(TFinePanel&, const ui::TNotifyEvent& free_it)> arm;
        // Performs the user action that should raise the armed event.
        std::function<void(TFinePanel&)> act;
    };
    // Shared by the cases whose event starts from a click on the min/max button.
    const auto click_min_max = [](TFinePanel& p) { test_support::Click(p, Centre(MinMaxButtonRect(p))); };
    const Case cases[] = {
        {"OnMinimize",
         [](TFinePanel& p, const ui::TNotifyEvent& free_it) {
             p.Caption().SetMinMaxButton(true);
             p.OnMinimize = free_it;
         },
         click_min_max},
        {"OnMaximize",
         [](TFinePanel& p, const ui::TNotifyEvent& free_it) {
             p.Caption().SetMinMaxButton(true);
             // Collapsed first, so the min/max click expands and raises OnMaximize.
             p.SetCollaps(true);
             p.OnMaximize = free_it;
         },
         click_min_max},
        {"OnAnchorEnter",
         [&](TFinePanel& p, const ui::TNotifyEvent& free_it) {
             p.SetText(link);
             p.OnAnchorEnter = [free_it](ui::TPersistent* sender, const std::string&) { free_it(sender); };
         },
         [&](TFinePanel& p) { test_support::MouseMove(p, PointOver("topic")); }},
        {"OnAnchorExit",
         [&](TFinePanel& p, const ui::TNotifyEvent& free_it) {
             p.SetText(link);
             // The pointer is already over the anchor before the handler is hooked, so entering it
             // frees nothing.
             test_support::MouseMove(p, PointOver("topic"));
             p.OnAnchorExit = [free_it](ui::TPersistent* sender, const std::string&) { free_it(sender); };
         },
         [](TFinePanel& p) {
             // Near the bottom-right of the body, away from the one-line anchor at the top of the
             // body, so the pointer leaves the anchor.
             test_support::MouseMove(p, ui::TPoint{190, 100});
         }},
        {"OnAnchorExit, leaving a caption anchor for the caption's move strip",
         [&](TFinePanel& p, const ui::TNotifyEvent& free_it) {
             p.Caption().SetText(link);
             p.SetCanMove(true);
             test_support::MouseMove(p, PointOver("topic"));
             p.OnAnchorExit = [free_it](ui::TPersistent* sender, const std::string&) { free_it(sender); };
         },
         [](TFinePanel& p) {
             // Still in the 20-pixel caption row but past the caption's anchor text. With CanMove
             // set, this is the strip that starts a move.
             test_support::MouseMove(p, ui::TPoint{150, 8});
         }},
        {"OnAnchorHint",
         [&](TFinePanel& p, const ui::TNotifyEvent& free_it) {
             p.SetText(link);
             p.SetAnchorHint(true);
             p.SetShowHint(true);
             p.OnAnchorHint = [free_it](ui::TPersistent* sender, std::string&) { free_it(sender); };
         },
         [&](TFinePanel& p) {
             const ui::TPoint at = PointOver("topic");
             const ui::TPoint screen = p.ClientToScreen(at);
             // A tooltip request carries both the local and the global position, as the hint
             // machinery sends it.
             QHelpEvent help(QEvent::ToolTip, QPoint(at.X, at.Y), QPoint(screen.X, screen.Y));
             QApplication::sendEvent(p.Widget(), &help);
         }},
        {"OnMouseLeave", [](TFinePanel& p, const ui::TNotifyEvent& free_it) { p.OnMouseLeave = free_it; },
         [](TFinePanel& p) {
             QEvent leave(QEvent::Leave);
             QApplication::sendEvent(p.Widget(), &leave);
         }},
        {"OnMouseDown",
         [](TFinePanel& p, const ui::TNotifyEvent& free_it) {
             p.OnMouseDown = [free_it](ui::TPersistent* sender, ui::TMouseButton, ui::TShiftState, int, int) {
                 free_it(sender);
             };
         },
         [](TFinePanel& p) {
             test_support::MousePress(p, ui::TPoint{100, 60});
         }},
        {"OnMouseMove",
         [](TFinePanel& p, const ui::TNotifyEvent& free_it) {
             p.OnMouseMove = [free_it](ui::TPersistent* sender, ui::TShiftState, int, int) { free_it(sender); };
         },
         [](TFinePanel& p) {
             test_support::MouseMove(p, ui::TPoint{100, 60});
         }},
        {"OnClick", [](TFinePanel& p, const ui::TNotifyEvent& free_it) { p.OnClick = free_it; },
         [](TFinePanel& p) {
             test_support::Click(p, ui::TPoint{100, 60});
         }},
        {"OnDblClick", [](TFinePanel& p, const ui::TNotifyEvent& free_it) { p.OnDblClick = free_it; },
         [](TFinePanel& p) {
             // (40, 10) lies in the caption.
             test_support::SendMouse(p.Widget(), QEvent::MouseButtonDblClick, QPoint(40, 10), Qt::LeftButton,
                                     Qt::LeftButton);
         }},
        {"OnEndMoveSize",
         [](TFinePanel& p, const ui::TNotifyEvent& free_it) {
             p.SetCanMove(true);
             p.OnEndMoveSize = free_it;
         },
         [](TFinePanel& p) {
             // Grabs the caption at (60, 8) and moves by (30, 25), which ends a move and raises
             // OnEndMoveSize.
             test_support::Drag(p, ui::TPoint{60, 8}, 30, 25);
         }},
        {"OnResize, sized by the user",
         [](TFinePanel& p, const ui::TNotifyEvent& free_it) {
             p.SetCanSize(true);
             p.OnResize = free_it;
         },
         [](TFinePanel& p) {
             const QPointer<QWidget> w(p.Widget());
             // Row 119 is the last row of the 120-high panel, which is its bottom sizing edge. The
             // drag then pulls it 20 pixels down.
             const ui::TPoint edge = p.ClientToScreen(ui::TPoint{100, 119});
             MouseWhileThere(w, QEvent::MouseButtonPress, edge, Qt::LeftButton, Qt::LeftButton);
             MouseWhileThere(w, QEvent::MouseMove, ui::TPoint{edge.X, edge.Y + 20}, Qt::NoButton, Qt::LeftButton);
             MouseWhileThere(w, QEvent::MouseButtonRelease, ui::TPoint{edge.X, edge.Y + 20}, Qt::LeftButton,
                             Qt::NoButton);
         }},
        {"OnResize, collapsing",
         [](TFinePanel& p, const ui::TNotifyEvent& free_it) {
             p.Caption().SetMinMaxButton(true);
             p.OnResize = free_it;
         },
         click_min_max},
        {"OnResize, sized to its text",
         [](TFinePanel& p, const ui::TNotifyEvent& free_it) {
             // Width, height and the enabled switch are all set, so the text change below resizes
             // the panel in both directions.
             p.AutoSize().SetWidth(true);
             p.AutoSize().SetHeight(true);
             p.AutoSize().SetEnabled(true);
             p.OnResize = free_it;
         },
         [](TFinePanel& p) { p.SetText("A text that sizes the panel"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Deleting the fixture's panel, or a null left by the previous case, makes room for a
        // fresh panel. Delete on nullptr does nothing.
        delete panel_;
        panel_ = MakePanel();
        TFinePanel* doomed = panel_;
        int freed = 0;
        // Every event handler above passes its sender to this callback, which is the panel itself.
        c.arm(*doomed, [&](ui::TPersistent* sender) {
            // The handler goes with the panel: it touches nothing of its own after the delete.
            ++freed;
            // Cleared before the delete, so neither the next case's delete nor any later use finds
            // a dangling pointer.
            panel_ = nullptr;
            delete sender;
        });
        ui::TControlWatchList alive(doomed);
        c.act(*doomed);
        // Exactly once: the event must not be raised again on the freed panel.
        EXPECT_EQ(freed, 1);
        EXPECT_FALSE(alive.Contains(doomed));
        EXPECT_EQ(host_->ControlCount(), 0);
    }
}

TEST_F(PanelInputTest, HiddenChildrenStayHiddenAndFreedOnesAreForgotten) {
    auto* shown = new ui::TCustomControl(host_.get());
    auto* hidden = new ui::TCustomControl(host_.get());
    auto* doomed = new ui::TCustomControl(host_.get());
    // Owned by the host but parented to the panel, so the panel hides and shows them as it
    // collapses and expands.
    for (auto* c : {shown, hidden, doomed}) c->SetParent(panel_);
    hidden->SetVisible(false);
    doomed->SetVisible(false);
    panel_->SetCollaps(true);
    EXPECT_FALSE(shown->Visible());
    // Deleted while hidden by the collapse, so the expand must not show it or touch it.
    delete doomed;  // freed while the panel is collapsed
    panel_->SetCollaps(false);
    EXPECT_TRUE(shown->Visible());
    // A child that was hidden before the collapse stays hidden after it.
    EXPECT_FALSE(hidden->Visible());
    // Only the two surviving children remain.
    ASSERT_EQ(panel_->ControlCount(), 2);
}

TEST_F(PanelInputTest, CloseButtonHidesAndTellsAndFreeOnCloseFreesAfterTheEvent) {
    panel_->Caption().SetCloseButton(true);
    int closed = 0;
    panel_->OnClose = [&](ui::TPersistent*) { ++closed; };
    test_support::Click(*panel_, Centre(CloseButtonRect(*panel_)));
    // Without FreeOnClose, the close button only hides the panel and raises OnClose.
    EXPECT_FALSE(panel_->Visible());
    EXPECT_EQ(closed, 1);

    TFinePanel* second = MakePanel();
    second->Caption().SetCloseButton(true);
    second->SetFreeOnClose(true);
    ui::TControlWatchList alive(second);
    test_support::Click(*second, Centre(CloseButtonRect(*second)));
    // The mouse-up has returned: the panel is off its host, and freed with the deferred deletions.
    ASSERT_TRUE(alive.Contains(second));
    EXPECT_EQ(second->Parent(), nullptr);
    EXPECT_TRUE(ui::IsReleased(*second));
    ui::FreeReleasedControls();
    EXPECT_FALSE(alive.Contains(second));
}

// A panel without an owner belongs to whoever made it: its close button hides it and tells, and
// its holder frees it, once. The click ends with the closing, also where the close button with
// the caption's buttons on the left reaches into the caption's click area.
TEST_F(PanelInputTest, APanelWithoutAnOwnerIsClosedButLeftToItsHolder) {
    // Created with no owner, so only this unique_ptr frees it, even though FreeOnClose is set.
    auto held = std::make_unique<TFinePanel>(nullptr);
    held->SetParent(host_.get());
    held->SetBounds(20, 200, 200, 100);
    held->Caption().SetVisible(true);
    held->Caption().SetCloseButton(true);
    held->Caption().SetButtonPosition(TCaptionButtonPosition::cbpLeft);
    held->Caption().SetMinMaxCaption(true);
    held->SetFreeOnClose(true);
    int closed = 0, caption_clicks = 0;
    held->OnClose = [&](ui::TPersistent*) { ++closed; };
    held->OnCaptionClick = [&](ui::TPersistent*) { ++caption_clicks; };
    // The right-most column of the left-hand close button, at height 8. The two asserts that
    // follow confirm it lies in both the close button and the caption's click area.
    const ui::TPoint on_both{CloseButtonRect(*held).Right - 1, 8};
    ASSERT_TRUE(CloseButtonRect(*held).Contains(on_both));
    ASSERT_TRUE(held->Layout().caption_click.Contains(on_both));
    test_support::Click(*held, on_both);
    EXPECT_EQ(closed, 1);
    // The close consumes the click: no caption click fires, and MinMaxCaption does not toggle the
    // collapse.
    EXPECT_EQ(caption_clicks, 0);
    EXPECT_FALSE(held->Collaps());
    EXPECT_FALSE(held->Visible());
    // Not released, because a panel without an owner is left to its holder, and it stays on the
    // host.
    EXPECT_FALSE(ui::IsReleased(*held));
    EXPECT_EQ(held->Parent(), host_.get());
    ui::FreeReleasedControls();
    held.reset();
    // The held panel is gone from the host after reset, leaving one control.
    EXPECT_EQ(host_->ControlCount(), 1);  // the fixture's own panel
}

TEST_F(PanelInputTest, CaptionClicksAndTheMinMaxButtonToggleOnce) {
    panel_->Caption().SetMinMaxButton(true);
    panel_->Caption().SetMinMaxCaption(true);
    int caption_clicks = 0;
    panel_->OnCaptionClick = [&](ui::TPersistent*) { ++caption_clicks; };
    // The button click toggles the panel once and, as the count below shows, also counts as one
    // caption click.
    test_support::Click(*panel_, Centre(MinMaxButtonRect(*panel_)));
    EXPECT_TRUE(panel_->Collaps());                    // once, not twice
    // With MinMaxCaption set, a click on the caption text toggles the panel back.
    test_support::Click(*panel_, ui::TPoint{40, 10});  // the caption text area
    EXPECT_FALSE(panel_->Collaps());
    EXPECT_EQ(caption_clicks, 2);

    panel_->Caption().SetMinMaxCaption(false);
    // With MinMaxCaption off, a caption click still raises OnCaptionClick but no longer toggles.
    test_support::Click(*panel_, ui::TPoint{40, 10});
    EXPECT_FALSE(panel_->Collaps());
    EXPECT_EQ(caption_clicks, 3);
    test_support::Click(*panel_, ui::TPoint{40, 60});  // the body
    EXPECT_EQ(caption_clicks, 3);
}

TEST_F(PanelInputTest, ButtonRectanglesFollowTheButtonAndCaptionSides) {
    panel_->Caption().SetCloseButton(true);
    const struct {
        TCaptionPosition position;
        TCaptionButtonPosition buttons;
        ui::TRect close, min_max;
    } cases[] = {
        {TCaptionPosition::cpTop, TCaptionButtonPosition::cbpRight, {186, 2, 198, 14}, {174, 2, 186, 14}},
        {TCaptionPosition::cpTop, TCaptionButtonPosition::cbpLeft, {2, 2, 14, 14}, {14, 2, 26, 14}},
        {TCaptionPosition::cpLeft, TCaptionButtonPosition::cbpRight, {2, 2, 14, 14}, {2, 14, 14, 26}},
        {TCaptionPosition::cpLeft, TCaptionButtonPosition::cbpLeft, {2, 106, 14, 118}, {2, 94, 14, 106}},
    };
    for (const auto& c : cases) {
        panel_->Caption().SetPosition(c.position);
        panel_->Caption().SetButtonPosition(c.buttons);
        EXPECT_EQ(CloseButtonRect(*panel_), c.close);
        EXPECT_EQ(MinMaxButtonRect(*panel_), c.min_max);
    }
}

TEST_F(PanelInputTest, AnchorsGiveTheHandCursorAndTheirEvents) {
    // The two empty lines put the second anchor in its own area, so the two points found below
    // differ.
    panel_->SetText("<a href=\"first\">first link</a><br><br><a href=\"second\">second link</a>");
    std::vector<std::string> log;
    panel_->OnAnchorEnter = [&](ui::TPersistent*, const std::string& a) { log.push_back("enter " + a); };
    panel_->OnAnchorExit = [&](ui::TPersistent*, const std::string& a) { log.push_back("exit " + a); };
    panel_->OnAnchorClick = [&](ui::TPersistent*, const std::string& a) { log.push_back("click " + a); };
    const ui::TPoint first = PointOver("first");
    const ui::TPoint second = PointOver("second");

    test_support::MouseMove(*panel_, first);
    EXPECT_EQ(panel_->Cursor(), ui::crHandPoint);
    // One pixel further along the same anchor adds nothing to the log.
    test_support::MouseMove(*panel_, ui::TPoint{first.X + 1, first.Y});  // same anchor: nothing new
    // Moving straight from the first anchor to the second logs only the entry to the second.
    test_support::MouseMove(*panel_, second);
    test_support::MouseMove(*panel_, ui::TPoint{190, 100});
    EXPECT_EQ(panel_->Cursor(), ui::crDefault);
    test_support::Click(*panel_, second);
    // A click where there is no anchor logs nothing.
    test_support::Click(*panel_, ui::TPoint{190, 100});
    // The expected log has no exit for the first anchor.
    EXPECT_EQ(log, (std::vector<std::string>{"enter first", "enter second", "exit second", "click second"}));
}

TEST_F(PanelInputTest, WebAndMailAnchorsGoWholeToTheOpener) {
    std::vector<std::string> opened;
    // SetUrlOpener returns the opener it replaces, and that opener is restored at the end of the
    // test.
    const ui::TUrlOpener previous = ui::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    std::vector<std::string> clicked;
    panel_->OnAnchorClick = [&](ui::TPersistent*, const std::string& a) { clicked.push_back(a); };
    const struct {
        const char* anchor;
        bool shell;
    } cases[] = {{"http://host/a b?x=1&y='2';rm -rf ~", true},
                 {"mailto:someone@host", true},
                 {"file:///tmp/x", true},
                 {"Mailto:x", false},
                 {"help topic", false}};
    for (const auto& c : cases) {
        opened.clear();
        clicked.clear();
        panel_->SetText(std::string("<a href=\"") + c.anchor + "\">link</a>");
        test_support::Click(*panel_, PointOver(c.anchor));
        // Each anchor goes either to the opener or to OnAnchorClick, never to both.
        EXPECT_EQ(opened, c.shell ? std::vector<std::string>{c.anchor} : std::vector<std::string>{}) << c.anchor;
        EXPECT_EQ(clicked, c.shell ? std::vector<std::string>{} : std::vector<std::string>{c.anchor}) << c.anchor;
    }
    ui::SetUrlOpener(previous);
}

TEST_F(PanelInputTest, DraggingTheCaptionWithFixedTopKeepsTop) {
    panel_->SetCanMove(true);
    int ended = 0;
    panel_->OnEndMoveSize = [&](ui::TPersistent*) { ++ended; };
    test_support::Drag(*panel_, ui::TPoint{60, 8}, 30, 25);
    // The panel moves from (20, 30) by (30, 25) to (50, 55) and keeps its 200 x 120 size.
    EXPECT_EQ(panel_->BoundsRect(), (ui::TRect{50, 55, 250, 175}));
    panel_->SetFixedTop(true);
    test_support::Drag(*panel_, ui::TPoint{60, 8}, -10, 40);
    // With FixedTop set, only the horizontal part of the (-10, 40) drag applies: left goes from 50
    // to 40 and top stays 55.
    EXPECT_EQ(panel_->BoundsRect(), (ui::TRect{40, 55, 240, 175}));
    // Counted before the third drag, which must not move the panel.
    EXPECT_EQ(ended, 2);
    // Without CanMove the caption is client area: a drag there moves nothing.
    panel_->SetCanMove(false);
    test_support::Drag(*panel_, ui::TPoint{60, 8}, 30, 30);
    EXPECT_EQ(panel_->BoundsRect(), (ui::TRect{40, 55, 240, 175}));
}

TEST_F(PanelInputTest, SizingThroughEachEdgeHitCode) {
    panel_->SetCanSize(true);
    const struct {
        ui::TPoint from;
        bool fixed_width;
        ui::TRect expected;  // after a drag by (+15, +25)
    } cases[] = {
        {{199, 119}, false, {20, 30, 235, 175}},  // bottom-right corner
        {{100, 119}, false, {20, 30, 220, 175}},  // bottom edge
        {{199, 60}, false, {20, 30, 235, 150}},   // right edge
        {{199, 119}, true, {20, 30, 220, 175}},   // the corner is the bottom edge with a fixed width
    };
    // Each case resets the bounds, so every drag starts from the same 200 x 120 panel.
    for (const auto& c : cases) {
        panel_->SetFixedWidth(c.fixed_width);
        panel_->SetBounds(20, 30, 200, 120);
        test_support::Drag(*panel_, c.from, 15, 25);
        EXPECT_EQ(panel_->BoundsRect(), c.expected) << c.from.X << "," << c.from.Y;
        // A user resize also updates FullHeight: 145 after a bottom drag and 120 after a
        // right-only drag.
        EXPECT_EQ(panel_->FullHeight(), c.expected.Height());
    }
    // A collapsed panel has no sizing edges.
    panel_->SetCollaps(true);
    const ui::TRect collapsed = panel_->BoundsRect();
    // The last row of the collapsed panel is not a sizing edge, so the drag leaves the bounds
    // unchanged.
    test_support::Drag(*panel_, ui::TPoint{100, collapsed.Height() - 1}, 0, 30);
    EXPECT_EQ(panel_->BoundsRect(), collapsed);
}

// Reaches the panel's hint handling the way the hint window asks for it.
class HintPanel : public TFinePanel {
public:
    using TFinePanel::CMHintShowAt;
    using TFinePanel::TFinePanel;
};

TEST_F(PanelInputTest, AnchorHintsShowTheAnchorBesideTheCursor) {
    auto* p = new HintPanel(host_.get());
    p->SetParent(host_.get());
    p->SetBounds(20, 30, 200, 120);
    p->SetText("<a href=\"topic\">topic</a>");
    panel_ = p;
    const ui::TPoint over = PointOver("topic");
    const auto hint_at = [&](ui::TPoint at, ui::TPoint& where) {
        std::string hint = "own hint";
        where = ui::TPoint{-1, -1};
        p->CMHintShowAt(hint, at.X, at.Y, where);
        return hint;
    };
    ui::TPoint where;
    EXPECT_EQ(hint_at(over, where), "own hint");  // AnchorHint off
    p->SetAnchorHint(true);
    EXPECT_EQ(hint_at(over, where), "topic");
    const ui::TPoint screen = p->ClientToScreen(over);
    // The hint position is 10 pixels right of and 10 pixels above the cursor, in screen
    // coordinates.
    EXPECT_EQ(where, (ui::TPoint{screen.X + 10, screen.Y - 10}));
    // OnAnchorHint receives the anchor and may rewrite the text shown.
    p->OnAnchorHint = [](ui::TPersistent*, std::string& anchor) { anchor = "About " + anchor; };
    EXPECT_EQ(hint_at(over, where), "About topic");
    EXPECT_EQ(hint_at(ui::TPoint{190, 110}, where), "own hint");  // no anchor there
    // Where no anchor lies, both the panel's own hint and the preset position are left untouched.
    EXPECT_EQ(where, (ui::TPoint{-1, -1}));
}

TEST_F(PanelInputTest, ButtonsLightUpUnderTheMouseUntilItLeaves) {
    panel_->Caption().SetCloseButton(true);
    panel_->Caption().SetMinMaxButton(true);
    panel_->Caption().SetCloseButtonHoverColor(ui::clRed);  // the min/max button has no hover colour
    int left = 0;
    panel_->OnMouseLeave = [&](ui::TPersistent*) { ++left; };
    test_support::MouseMove(*panel_, Centre(MinMaxButtonRect(*panel_)));
    // Only a button with a hover colour becomes hot, and the min/max button has none.
    EXPECT_FALSE(panel_->MinMaxButtonHot());
    test_support::MouseMove(*panel_, Centre(CloseButtonRect(*panel_)));
    EXPECT_TRUE(panel_->CloseButtonHot());
    QEvent leave(QEvent::Leave);
    // Leaving the panel clears the hot button and raises OnMouseLeave exactly once.
    QApplication::sendEvent(panel_->Widget(), &leave);
    EXPECT_FALSE(panel_->CloseButtonHot());
    EXPECT_EQ(left, 1);
}

TEST_F(PanelInputTest, DoubleClickOnTheCaptionFiresItsEvent) {
    int double_clicks = 0;
    panel_->OnCaptionDBlClick = [&](ui::TPersistent*) { ++double_clicks; };
    for (const ui::TPoint p : {ui::TPoint{40, 10}, ui::TPoint{40, 60}}) {
        // The first point is in the caption and the second in the body, and only the caption point
        // counts.
        test_support::SendMouse(panel_->Widget(), QEvent::MouseButtonDblClick, QPoint(p.X, p.Y), Qt::LeftButton,
                                Qt::LeftButton);
        // Ends each press so the next double-click starts fresh.
        test_support::MouseRelease(*panel_, p);
    }
    EXPECT_EQ(double_clicks, 1);
}

TEST_F(PanelInputTest, MovingByTheCaptionShowsTheMoveCursorWhenAsked) {
    panel_->SetCanMove(true);
    test_support::MouseMove(*panel_, ui::TPoint{60, 8});
    // With CanMove set, the caption row is a move strip even when the move cursor is off.
    EXPECT_TRUE(panel_->PointerState().moving_by_caption);
    EXPECT_EQ(panel_->Cursor(), ui::crDefault);
    panel_->SetShowMoveCursor(true);
    test_support::MouseMove(*panel_, ui::TPoint{62, 8});
    // The size-all cursor appears only once ShowMoveCursor is set.
    EXPECT_EQ(panel_->Cursor(), ui::crSizeAll);
    test_support::MouseMove(*panel_, ui::TPoint{62, 60});  // the body: an ordinary mouse move
    EXPECT_FALSE(panel_->PointerState().moving_by_caption);
}

TEST_F(PanelInputTest, AutoSizeFitsThePanelToItsText) {
    panel_->SetText("<b>A line of text</b><br>and a second one");
    panel_->SetIndent(3);
    panel_->SetTopIndent(4);
    panel_->SetBorderWidth(2);
    // The text's extent as the renderer measures it, with no width limit.
    ui::TCanvas& canvas = panel_->Canvas();
    canvas.SetFont(panel_->Font());
    markup::MarkupLayoutInputs inputs;
    inputs.text = panel_->Text();
    // A 0xFFFF square serves as no width limit, so the text keeps its natural line breaks.
    inputs.rect = ui::TRect{0, 0, 0xFFFF, 0xFFFF};
    inputs.all_lines = true;
    inputs.word_wrap = true;  // the body text wraps unless Ellipsis is set
    const markup::MarkupLayout measured = markup::LayoutMarkup(canvas, inputs);
    // Adds 2 x BorderWidth (2) to each side of the measured text.
    const int tw = measured.width + 4, th = measured.height + 4;  // 2 x BorderWidth

    // Enabling AutoSize resizes the panel immediately, without waiting for a text change.
    panel_->AutoSize().SetEnabled(true);           // sizes at once
    EXPECT_EQ(panel_->Width(), 2 + tw + 3);        // 2 x BevelWidth + text + Indent
    EXPECT_EQ(panel_->Height(), 20 + th + 2 + 4);  // caption + text + 2 x BevelWidth + TopIndent
    panel_->StatusBar().SetVisible(true);
    panel_->SetText(panel_->Text() + " ");  // a text change sizes again
    // The shown status bar adds its own height plus 4 to the height.
    EXPECT_EQ(panel_->Height(), 20 + th + 2 + 4 + panel_->StatusBar().Height() + 4);
}

class PanelPositionTest : public PanelInputTest {
protected:
    // The panels save their position when freed: before the config folder goes.
    void TearDown() override { host_.reset(); }
    static void SaveTo(TFinePanel& p, TPanelPositionLocation location) {
        p.Position().SetSave(true);
        // An ini file takes a file name as its key and the registry takes a key path. Both use the
        // same section.
        p.Position().SetKey(location == TPanelPositionLocation::clInifile ? "panels.ini" : "Software\\Tests\\Panels");
        p.Position().SetSection("Tools");
        p.Position().SetLocation(location);
    }
    test_support::ConfigFolderScope config_{"qbk-panel-position-"};
    // Declared after config_, so it is initialised after it and refers to a live path.
    const std::filesystem::path& dir_ = config_.Path();
};

TEST_F(PanelPositionTest, IniFileHoldsTheSixValuesInOrder) {
    SaveTo(*panel_, TPanelPositionLocation::clInifile);
    panel_->SetBounds(11, 22, 180, 120);
    panel_->SetCollaps(true);
    delete panel_;
    std::ifstream in(dir_ / "qbk" / "panels.ini");
    std::stringstream text;
    text << in.rdbuf();
    // Values are written in this order: Top, Left, the collapsed Height (18), the expanded
    // FullHeight (120), Width, then Collaps as 1.
    EXPECT_EQ(text.str(), "[Tools]\nTop=22\nLeft=11\nHeight=18\nFullHeight=120\nWidth=180\nCollaps=1\n");
}

TEST_F(PanelPositionTest, ANewPanelRestoresGeometryAndCollapsedState) {
    for (const auto location : {TPanelPositionLocation::clInifile, TPanelPositionLocation::clRegistry}) {
        SaveTo(*panel_, location);
        panel_->SetBounds(11, 22, 180, 140);
        panel_->SetCollaps(true);
        // The delete writes the position.
        delete panel_;

        panel_ = MakePanel();
        // The position settings are applied at EndLoading, after the new panel has its key and
        // section, and replace MakePanel's bounds.
        panel_->BeginLoading();
        SaveTo(*panel_, location);
        panel_->EndLoading();
        // Restored as 180 wide and collapsed to 18 high at (11, 22), which gives right 191 and
        // bottom 40.
        EXPECT_EQ(panel_->BoundsRect(), (ui::TRect{11, 22, 191, 40}));
        EXPECT_TRUE(panel_->Collaps());
        // FullHeight comes back too, so expanding returns to 140.
        EXPECT_EQ(panel_->FullHeight(), 140);
        panel_->SetCollaps(false);
        EXPECT_EQ(panel_->Height(), 140);
    }
}

TEST_F(PanelPositionTest, MissingKeyOrSectionSkipsAndMissingValuesKeepTheCurrentOnes) {
    panel_->Position().SetSave(true);
    panel_->Position().SetLocation(TPanelPositionLocation::clInifile);
    panel_->Position().SetKey("partial.ini");
    // With no section set, the delete writes nothing, not even the file.
    delete panel_;  // no section: nothing written
    EXPECT_FALSE(std::filesystem::exists(dir_ / "qbk" / "partial.ini"));

    // Only Left is present in the file. The test relies on this ini file resolving to the same
    // config folder the panel reads.
    settings::TIniFile("partial.ini").WriteInteger("Tools", "Left", 5);
    panel_ = MakePanel();
    panel_->BeginLoading();
    SaveTo(*panel_, TPanelPositionLocation::clInifile);
    panel_->Position().SetKey("partial.ini");
    panel_->EndLoading();
    // Left comes from the file as 5. Top, width and height keep MakePanel's 30, 200 and 120,
    // giving {5, 30, 205, 150}.
    EXPECT_EQ(panel_->BoundsRect(), (ui::TRect{5, 30, 205, 150}));
    EXPECT_FALSE(panel_->Collaps());
}

}  // namespace
}  // namespace panel

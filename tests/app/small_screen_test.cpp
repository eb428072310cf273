// Windows on a screen smaller than they were made for: this executable runs on a 1280 x 900
// screen at a scale factor of 2 (640 x 450 in the program's units), where the main window's
// stored size does not fit. Every window opens with its whole frame (title bar, menu bar,
// buttons) inside the screen's available area, and a menu opens on the screen whichever edge
// its window is near.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <string>

#include "app/main_form.h"
#include "platform/ui/forms/form.h"
#include "platform/ui/forms/menu_bar.h"
#include "platform/ui/forms/menus.h"
#include "tests/app/window_fixture.h"

namespace {

QRect AvailableArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

QRect ToQRect(const ui::TRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

std::string Text(const QRect& r) {
    return std::to_string(r.width()) + " x " + std::to_string(r.height()) + " at " + std::to_string(r.x()) + ", " +
           std::to_string(r.y());
}

// The screen on which a global rectangle is seen, as a control's rectangle.
QRect OnScreen(ui::TControl& control) {
    QWidget* w = control.Widget();
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

class SmallScreen : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::EnsureApplication();
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 640, 450))
            << "not the 1280 x 900 screen at a scale factor of 2 this test is made for";
    }
    app_test::SettingsFolder settings_;
};

TEST_F(SmallScreen, TheMainWindowOpensWhollyInsideTheScreen) {
    app::TQuillbookForm form(nullptr);
    form.Show();
    QApplication::processEvents();
    const QRect area = AvailableArea();
    const QRect frame = form.Window()->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << "the window's frame is " << Text(frame) << " on " << Text(area);
    for (ui::TControl* control :
         {static_cast<ui::TControl*>(form.HCRadioButton), static_cast<ui::TControl*>(form.AddPicButton),
          static_cast<ui::TControl*>(form.DownloadPicsButton)}) {
        EXPECT_TRUE(area.contains(OnScreen(*control))) << control->Name() << " is at " << Text(OnScreen(*control));
    }
    ASSERT_NE(form.MenuBar(), nullptr);
    const QRect bar = ToQRect(form.MenuBar()->Window().WindowRect());
    EXPECT_TRUE(area.contains(bar)) << "the menu bar is at " << Text(bar);

    // The File menu opens below its bar item, on the screen.
    ui::TMenuWindow& bar_window = form.MenuBar()->Window();
    app_test::ClickMenuWindow(bar_window, app_test::MenuPosition(bar_window, "&File"));
    ASSERT_EQ(form.MenuBar()->PopupCount(), 1);
    const QRect file = ToQRect(form.MenuBar()->Popup(0).WindowRect());
    EXPECT_TRUE(area.contains(file)) << "the File menu is at " << Text(file);
    EXPECT_GE(file.top(), ToQRect(bar_window.ItemRect(0)).bottom()) << "the File menu does not open below its item";
    form.MenuBar()->EndTracking();
}

// A window's frame, however it was stored, ends up inside the available area: moved only as far
// as it must be, and shrunk only where it is larger.
TEST_F(SmallScreen, AWindowIsMovedAndShrunkIntoTheAvailableArea) {
    const QRect area = AvailableArea();
    const struct {
        const char* name;
        ui::TPosition position;
        QRect stored;     // left, top and the client size
        bool keeps_size;  // fits: its size stays
    } cases[] = {
        {"centred, larger than the screen", ui::TPosition::poScreenCenter, QRect(0, 0, 801, 495), false},
        {"centred, smaller", ui::TPosition::poScreenCenter, QRect(0, 0, 300, 200), true},
        {"past the right and bottom edges", ui::TPosition::poDesigned, QRect(500, 380, 300, 200), true},
        {"above and left of the screen", ui::TPosition::poDesigned, QRect(-120, -60, 300, 200), true},
        {"larger than the screen, off to the right", ui::TPosition::poDesigned, QRect(400, 10, 900, 300), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::TForm form(nullptr);
        form.SetPosition(c.position);
        form.SetBounds(c.stored.x(), c.stored.y(), c.stored.width(), c.stored.height());
        form.Show();
        QApplication::processEvents();
        const QRect frame = form.Window()->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << "the frame is " << Text(frame);
        if (c.keeps_size) {
            EXPECT_EQ(QSize(form.Width(), form.Height()), c.stored.size());
        } else {
            EXPECT_LE(form.Width(), area.width());
            EXPECT_LE(form.Height(), area.height());
        }
        if (c.position == ui::TPosition::poScreenCenter) {
            EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1) << "not centred: " << Text(frame);
            EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1) << "not centred: " << Text(frame);
        } else if (c.stored.x() >= area.x() && c.stored.y() >= area.y() && c.keeps_size) {
            // Moved only as far as it must: its frame touches the edges it reached past.
            EXPECT_EQ(frame.right(), area.right());
            EXPECT_EQ(frame.bottom(), area.bottom());
        } else if (c.keeps_size) {
            EXPECT_EQ(frame.topLeft(), area.topLeft());
        }
    }
}

// A window in the screen's bottom-right corner: its drop-down has no room below the bar and
// opens above it; the sub-menu has no room on the right and opens on the left of its item.
TEST_F(SmallScreen, MenusNearTheEdgesOpenOnTheScreen) {
    ui::TForm form(nullptr);
    auto* menu = new ui::TMainMenu(&form);
    auto add = [menu](ui::TMenuItem* parent, const std::string& caption) {
        auto* item = new ui::TMenuItem(menu);
        item->SetCaption(caption);
        parent->Add(item);
        return item;
    };
    ui::TMenuItem* file = add(menu->Items(), "&File");
    for (const char* caption : {"&New", "&Open", "&Save", "Save &As..."}) add(file, caption);
    ui::TMenuItem* recent = add(file, "&Recent albums");
    for (const char* caption : {"first album", "second album", "third album"}) add(recent, caption);
    add(file, "E&xit");
    form.SetMenu(menu);
    const QRect area = AvailableArea();
    form.SetBounds(area.right() - 150, area.bottom() - 60, 150, 40);
    form.Show();
    QApplication::processEvents();
    ASSERT_TRUE(area.contains(form.Window()->frameGeometry()));

    ui::TMenuBar& bar = *form.MenuBar();
    app_test::ClickMenuWindow(bar.Window(), 0);
    ASSERT_EQ(bar.PopupCount(), 1);
    const QRect item = ToQRect(bar.Window().ItemRect(0));
    const QRect drop_down = ToQRect(bar.Popup(0).WindowRect());
    EXPECT_TRUE(area.contains(drop_down)) << "the drop-down is at " << Text(drop_down);
    EXPECT_LE(drop_down.bottom(), item.top()) << "the drop-down does not open above its bar item";

    app_test::ClickMenuWindow(bar.Popup(0), app_test::MenuPosition(bar.Popup(0), "&Recent albums"));
    ASSERT_EQ(bar.PopupCount(), 2) << "the sub-menu did not open";
    const QRect parent = ToQRect(bar.Popup(0).ItemRect(app_test::MenuPosition(bar.Popup(0), "&Recent albums")));
    const QRect sub = ToQRect(bar.Popup(1).WindowRect());
    EXPECT_TRUE(area.contains(sub)) << "the sub-menu is at " << Text(sub);
    EXPECT_LT(sub.left(), parent.left()) << "the sub-menu does not open on the left of its item";
    bar.EndTracking();
}

}  // namespace

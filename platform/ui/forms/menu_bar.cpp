/*
 * Draws a menu bar and its drop-down and sub-menu windows itself, and tracks them with the mouse
 * and the keyboard. TMenuBar owns the level-0 bar window, a child of the form's window, and a
 * stack of pop-up windows in popups_, one per open level. Each TMenuWindow lays out its visible
 * items, paints them into a QImage through canvases that FromCanvas maps back to the window, and
 * its MenuSurface widget hands mouse input to the bar. An application-wide key filter routes Alt,
 * F10, arrows, mnemonics and shortcuts into KeyDown/KeyUp, and ends tracking on a press outside.
 * Tracking state is kept in tracking_, hot_, the bar window's selected_ and popups_; EndTracking
 * resets all of it, and Choose calls it before an item's Click runs.
 */
#include "platform/ui/forms/menu_bar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cctype>

#include "platform/ui/controls/application.h"
#include "platform/ui/controls/control_widget.h"
#include "platform/ui/controls/screen.h"
#include "platform/ui/forms/actions.h"
#include "platform/ui/graphics/draw_text.h"

namespace ui {

namespace {

// Key codes in the numbering VirtualKeyOf returns; the key filter maps the Alt key itself to
// VK_MENU.
constexpr int VK_MENU = 0x12;
constexpr int VK_F10 = 0x79;

// Every TMenuWindow adds itself here on construction and removes itself on destruction; FromCanvas
// and the key filter's Ours search this list.
std::vector<TMenuWindow*>& LiveMenuWindows() {
    static std::vector<TMenuWindow*> windows;
    return windows;
}

// Single-shot delay for opening sub-menus on hover; a new Start replaces the pending callback and
// restarts the delay.
class QtDelayTimer : public TMenuDelayTimer {
public:
    QtDelayTimer() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            // The callback is moved out and cleared before it runs, so it may call Start or Stop
            // (which replace fire_) without destroying the function that is running.
            auto fire = std::move(fire_);
            fire_ = nullptr;
            if (fire) Guarded(fire);
        });
    }
    void Start(int delay_ms, std::function<void()> fire) override {
        fire_ = std::move(fire);
        timer_.start(delay_ms);
    }
    void Stop() override {
        timer_.stop();
        fire_ = nullptr;
    }

private:
    QTimer timer_;
    std::function<void()> fire_;
};

// Average width of the 52 letters, rounded to the nearest pixel: a total of 390 gives (390 + 26) /
// 52 = 8, i.e. 7.5 rounded up.
int AverageCharWidth(TCanvas& canvas) {
    static const char* const kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return (canvas.TextWidth(kLetters) + 26) / 52;
}

// Disabled items are still selectable, so keyboard navigation passes over separators only.
bool Selectable(const TMenuItem* item) { return item != nullptr && !item->IsLine(); }

// The plain look of items that do not draw themselves.
void DefaultMeasure(const TMenuItem* item, TCanvas& canvas, bool bar, int& width, int& height) {
    if (item->IsLine()) {
        width = 0;
        height = 9;
        return;
    }
    const std::string text = StripHotkey(item->Caption());
    const int text_height = canvas.TextHeight("Wg");
    if (bar) {
        width = canvas.TextWidth(text) + 12;
        height = std::max(height, text_height + 6);
        return;
    }
    width = 20 + canvas.TextWidth(text) + 20;
    if (item->ShortCut() != scNone) width += 20 + canvas.TextWidth(ShortCutToText(item->ShortCut()));
    height = text_height + 6;
}

// Highlights selected or hot items; pop-up items draw text 20 px in, the shortcut right-aligned 20
// px from the right edge, a check square at x 7 to 13 and a triangle at the right for items with
// sub-items.
void DefaultDraw(const TMenuItem* item, TCanvas& canvas, const TRect& rect, TOwnerDrawState state, bool bar) {
    const bool selected = (state & (odSelected | odHotLight)) != 0;
    canvas.Brush().SetColor(selected ? clHighlight : clMenu);
    canvas.FillRect(rect);
    if (item->IsLine()) {
        // A separator is two one-pixel rows in the middle: a rect from top 10 and 9 high gives y =
        // 14, shadow on row 13 and highlight on row 14.
        const int y = rect.Top + rect.Height() / 2;
        canvas.Brush().SetColor(clBtnShadow);
        canvas.FillRect(TRect{rect.Left + 1, y - 1, rect.Right - 1, y});
        canvas.Brush().SetColor(clBtnHighlight);
        canvas.FillRect(TRect{rect.Left + 1, y, rect.Right - 1, y + 1});
        return;
    }
    // Disabled wins over selected, so a selected disabled item keeps grey text on the highlight.
    canvas.Font().SetColor((state & odDisabled) != 0 ? clGrayText : selected ? clHighlightText : clMenuText);
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    TRect text_rect = rect;
    const std::string text = StripHotkey(item->Caption());
    if (bar) {
        DrawText(canvas, text, text_rect,
                 TDrawTextFlags::dtCenter | TDrawTextFlags::dtVCenter | TDrawTextFlags::dtSingleLine);
        return;
    }
    text_rect.Left += 20;
    DrawText(canvas, text, text_rect, TDrawTextFlags::dtVCenter | TDrawTextFlags::dtSingleLine);
    if (item->ShortCut() != scNone) {
        TRect key_rect = rect;
        key_rect.Right -= 20;
        DrawText(canvas, ShortCutToText(item->ShortCut()), key_rect,
                 TDrawTextFlags::dtRight | TDrawTextFlags::dtVCenter | TDrawTextFlags::dtSingleLine);
    }
    // The check mark and the arrow use the text colour, so they turn grey or highlighted together
    // with the caption.
    const TColor mark = canvas.Font().Color();
    if ((state & odChecked) != 0) {
        canvas.Brush().SetColor(mark);
        const int y = rect.Top + rect.Height() / 2;
        canvas.FillRect(TRect{rect.Left + 7, y - 3, rect.Left + 13, y + 3});
    }
    if (item->Count() > 0) {
        canvas.Brush().SetColor(mark);
        canvas.Pen().SetColor(mark);
        const int y = rect.Top + rect.Height() / 2;
        canvas.Polygon({TPoint{rect.Right - 12, y - 4}, TPoint{rect.Right - 8, y}, TPoint{rect.Right - 12, y + 4}});
    }
}

// Process-wide flag, true until SetMenuAnimation changes it; this file only reads and writes it
// through the two functions below.
bool& AnimationSetting() {
    static bool animation = true;
    return animation;
}

}  // namespace

bool MenuAnimation() { return AnimationSetting(); }
void SetMenuAnimation(bool value) { AnimationSetting() = value; }

// Twice the menu font's average character width; Layout adds it to each owner-drawn bar item's
// measured width.
int OwnerDrawBarItemSpacing() {
    TCanvas canvas;
    canvas.SetFont(Screen().MenuFont());
    return 2 * AverageCharWidth(canvas);
}

// The widget of a menu window: paints from the window's surface and hands mouse input to the
// bar's tracking.
class MenuSurface : public QWidget {
public:
    // No system background because paintEvent covers the widget from the surface image; shown
    // without activating so a pop-up leaves the focus in the form; mouse tracking gives move
    // events without a button held, for hover.
    MenuSurface(TMenuWindow& window, QWidget* parent) : QWidget(parent), window_(window) {
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        // Paint runs first so surface_ exists and matches the widget size; only the region that
        // needs it is then copied.
        Guarded([&] { window_.Paint(); });
        QPainter painter(this);
        painter.setClipRegion(event->region());
        painter.drawImage(0, 0, *window_.surface_);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // The global position goes to Mouse() before the bar sees the event.
        Track(e);
        const TPoint p = Local(e);
        Guarded([&] { window_.bar_.MouseMove(window_, p); });
    }
    void mousePressEvent(QMouseEvent* e) override {
        Track(e);
        // Presses of other buttons are still tracked but do not reach the bar.
        if (e->button() != Qt::LeftButton) return;
        const TPoint p = Local(e);
        Guarded([&] { window_.bar_.MouseDown(window_, p); });
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        Track(e);
        if (e->button() != Qt::LeftButton) return;
        const TPoint p = Local(e);
        Guarded([&] { window_.bar_.MouseUp(window_, p); });
    }
    void leaveEvent(QEvent*) override {
        Guarded([&] { window_.bar_.MouseLeave(window_); });
    }

private:
    // Reports the pointer's screen position to the application's mouse state.
    static void Track(QMouseEvent* e) {
        const QPoint g = e->globalPosition().toPoint();
        Mouse().Track(TPoint{g.x(), g.y()});
    }
    static TPoint Local(QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        return TPoint{p.x(), p.y()};
    }
    TMenuWindow& window_;
};

// --- TMenuWindow ---

TMenuWindow::TMenuWindow(TMenuBar& bar, TMenuItem* parent_item, int level)
    : bar_(bar), parent_item_(parent_item), level_(level) {
    // Level 0 is the bar, a child of the form's window. Deeper levels are frameless top-level
    // windows that stay on top, take no focus and bypass the X11 window manager, so they appear
    // exactly where SetWindowPos puts them.
    if (level_ == 0) {
        widget_ = std::make_unique<MenuSurface>(*this, bar_.window_);
    } else {
        widget_ = std::make_unique<MenuSurface>(*this, nullptr);
        widget_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                                Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    }
    LiveMenuWindows().push_back(this);
}

TMenuWindow::~TMenuWindow() {
    auto& list = LiveMenuWindows();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Null for any position out of range, -1 (no selection) included; KeyDown and MouseUp rely on
// this.
TMenuItem* TMenuWindow::ItemAt(int position) const {
    if (position < 0 || position >= ItemCount()) return nullptr;
    return items_[static_cast<std::size_t>(position)];
}

int TMenuWindow::PositionOf(const TMenuItem* item) const {
    const auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Screen coordinates: the layout rect moved by the widget's global origin plus the frame offset.
// OpenSubMenu passes it to PopupPlace as the anchor.
TRect TMenuWindow::ItemRect(int position) const {
    if (position < 0 || position >= ItemCount()) return {};
    const TRect r = rects_[static_cast<std::size_t>(position)];
    const QPoint origin = widget_->mapToGlobal(QPoint(ClientOffset(), ClientOffset()));
    return TRect{r.Left + origin.x(), r.Top + origin.y(), r.Right + origin.x(), r.Bottom + origin.y()};
}

TRect TMenuWindow::WindowRect() const {
    const QPoint origin = widget_->mapToGlobal(QPoint(0, 0));
    return Bounds(origin.x(), origin.y(), widget_->width(), widget_->height());
}

// Takes screen coordinates; the bar is a child widget, so they are mapped into its parent, while a
// pop-up is top-level and moves to them directly.
void TMenuWindow::SetWindowPos(int left, int top) {
    if (IsMenuBar()) {
        const QPoint local = widget_->parentWidget()->mapFromGlobal(QPoint(left, top));
        widget_->move(local);
    } else {
        widget_->move(left, top);
    }
}

// The region is in widget coordinates; a negative width or height is clamped to 0, which gives an
// empty mask.
void TMenuWindow::SetWindowRegion(std::optional<TRect> region) {
    region_ = region;
    if (region_) {
        widget_->setMask(
            QRegion(region_->Left, region_->Top, std::max(0, region_->Width()), std::max(0, region_->Height())));
    } else {
        widget_->clearMask();
    }
    widget_->update();
}

// Finds the window that is painting with `canvas`, so an owner-draw handler can reach it. The
// canvas pointers are set only while Paint runs, so outside it this returns null.
TMenuWindow* TMenuWindow::FromCanvas(const TCanvas& canvas) {
    for (TMenuWindow* w : LiveMenuWindows()) {
        if (w->window_canvas_ == &canvas || w->item_canvas_ == &canvas) return w;
    }
    return nullptr;
}

// A proc_ hook, when set, replaces the default handling entirely; it can call DefaultProc itself.
std::intptr_t TMenuWindow::Perform(TMenuMessage message, std::intptr_t wparam) {
    if (proc_) return proc_(*this, message, wparam);
    return DefaultProc(message, wparam);
}

// Only mmEraseBackground is handled: it fills the item canvas with the menu colour and returns 1.
// Outside Paint item_canvas_ is null, so it returns 0 without drawing.
std::intptr_t TMenuWindow::DefaultProc(TMenuMessage message, std::intptr_t) {
    if (message == TMenuMessage::mmEraseBackground && item_canvas_ != nullptr) {
        item_canvas_->Brush().SetColor(clMenu);
        item_canvas_->FillRect(TRect{0, 0, item_canvas_->Width(), item_canvas_->Height()});
        return 1;
    }
    return 0;
}

QWidget* TMenuWindow::Widget() const { return widget_.get(); }

void TMenuWindow::Invalidate() { widget_->update(); }

// Paints synchronously and returns the image, without waiting for a paint event.
const QImage& TMenuWindow::Render() {
    Paint();
    return *surface_;
}

// Rebuilds the list of visible sub-items of parent_item_ and their rects. Bar items start at the
// button size and pop-up items at width 0 and height 16 before measuring. Owner-draw measuring
// runs only when the menu is OwnerDraw and the item has OnMeasureItem; negative results are
// clamped to 0.
void TMenuWindow::Layout() {
    items_.clear();
    rects_.clear();
    if (parent_item_ != nullptr) {
        for (int i = 0; i < parent_item_->Count(); ++i) {
            if (parent_item_->Items(i)->Visible()) items_.push_back(parent_item_->Items(i));
        }
    }
    const TMainMenu* menu = bar_.Menu();
    const bool owner_draw = menu != nullptr && menu->OwnerDraw();
    TCanvas measure;
    const TSize button = MenuBarButtonSize();
    const int spacing = IsMenuBar() ? OwnerDrawBarItemSpacing() : 0;
    std::vector<TSize> sizes;
    for (TMenuItem* item : items_) {
        // Reset for each item because a measure handler may change the canvas font.
        measure.SetFont(Screen().MenuFont());
        int width = IsMenuBar() ? button.cx : 0;
        int height = IsMenuBar() ? button.cy : 16;
        if (owner_draw && item->OnMeasureItem) {
            Guarded([&] { item->OnMeasureItem(item, measure, width, height); });
            if (IsMenuBar()) width = std::max(0, width) + spacing;
        } else {
            DefaultMeasure(item, measure, IsMenuBar(), width, height);
        }
        sizes.push_back(TSize{std::max(0, width), std::max(0, height)});
    }
    // Bar items are laid left to right, all as tall as the tallest and at least the button height;
    // only the widget's height changes here, because SetGeometry sets its width.
    if (IsMenuBar()) {
        int x = 0;
        int height = button.cy;
        for (const TSize& s : sizes) height = std::max(height, s.cy);
        for (const TSize& s : sizes) {
            rects_.push_back(TRect{x, 0, x + s.cx, height});
            x += s.cx;
        }
        widget_->resize(widget_->width(), height);
        return;
    }
    // Columns: a break starts a new one; every item of a column is as wide as its widest.
    int x = 0;
    int y = 0;
    int bottom = 0;
    std::size_t column_start = 0;
    int column_width = 0;
    // Widens every item of the finished column to the column's widest and moves x past it. Sizes
    // 100, 80, then a break item 50 give rects 0 to 100 for the first two, and the break item
    // starts a column at x = 100, y = 0.
    auto close_column = [&](std::size_t end) {
        for (std::size_t i = column_start; i < end; ++i) rects_[i].Right = rects_[i].Left + column_width;
        x += column_width;
    };
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // A break on the first item is ignored, because there is no column before it to close.
        if (items_[i]->Break() && i > 0) {
            close_column(i);
            column_start = i;
            column_width = 0;
            y = 0;
        }
        rects_.push_back(TRect{x, y, x + sizes[i].cx, y + sizes[i].cy});
        column_width = std::max(column_width, sizes[i].cx);
        y += sizes[i].cy;
        bottom = std::max(bottom, y);
    }
    close_column(items_.size());
    // The frame is added on both sides of the columns' total width and the tallest column's
    // height.
    widget_->resize(x + 2 * kFrame, bottom + 2 * kFrame);
}

// Hot-light marks the bar item under the pointer only while not tracking; a disabled item is also
// marked grayed. Paint calls this only with positions from 0 to ItemCount() - 1.
TOwnerDrawState TMenuWindow::StateOf(int position) const {
    const TMenuItem* item = ItemAt(position);
    TOwnerDrawState state = 0;
    if (position == selected_) state |= odSelected;
    if (IsMenuBar() && position == bar_.HotItem() && !bar_.Tracking()) state |= odHotLight;
    if (!item->Enabled()) state |= odDisabled | odGrayed;
    if (item->Checked()) state |= odChecked;
    if (item->Default()) state |= odDefault;
    return state;
}

void TMenuWindow::SetSelected(int position) {
    // Reselecting the same position causes no repaint.
    if (position == selected_) return;
    selected_ = position;
    Invalidate();
}

int TMenuWindow::HitTest(TPoint local) const {
    // Layout rects exclude the frame, so the point is shifted by the client offset first; -1 means
    // the frame or empty space past the last item.
    const TPoint p{local.X - ClientOffset(), local.Y - ClientOffset()};
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        if (rects_[i].Contains(p)) return static_cast<int>(i);
    }
    return -1;
}

void TMenuWindow::Paint() {
    const QSize size = widget_->size();
    // The image is recreated only when the widget size changes; an empty size leaves nothing to
    // draw.
    if (!surface_ || surface_->size() != size) {
        surface_ = std::make_unique<QImage>(size, QImage::Format_ARGB32);
        surface_->fill(Qt::white);
    }
    if (size.isEmpty()) return;
    TCanvas whole(surface_.get());
    const int offset = ClientOffset();
    const int bpl = static_cast<int>(surface_->bytesPerLine());
    // The client canvas shares the image's pixels from the frame offset on, at 4 bytes per ARGB32
    // pixel: with offset 2 and 800 bytes per line it starts 2 * 800 + 8 = 1608 bytes in, and it is
    // 4 pixels narrower and lower.
    TCanvas client(surface_->bits() + offset * bpl + offset * 4, std::max(0, size.width() - 2 * offset),
                   std::max(0, size.height() - 2 * offset), bpl, TPixelFormat::pf32bit);
    window_canvas_ = &whole;
    item_canvas_ = &client;
    // Only pop-ups get a frame; the bar is drawn on the client canvas alone.
    if (!IsMenuBar()) {
        // The platform's frame: a dark line around, the menu colour inside.
        whole.Brush().SetColor(clMenu);
        whole.FillRect(TRect{0, 0, size.width(), size.height()});
        whole.Brush().SetColor(clBtnShadow);
        whole.FrameRect(TRect{0, 0, size.width(), size.height()});
    }
    // The erase goes through Perform, so a proc_ hook can paint its own background.
    Perform(TMenuMessage::mmEraseBackground, 0);
    const TMainMenu* menu = bar_.Menu();
    const bool owner_draw = menu != nullptr && menu->OwnerDraw();
    for (int i = 0; i < ItemCount(); ++i) {
        TMenuItem* item = ItemAt(i);
        const TRect rect = rects_[static_cast<std::size_t>(i)];
        const TOwnerDrawState state = StateOf(i);
        // Font, brush and pen are reset for each item, so changes made by one draw handler do not
        // reach the next item.
        client.SetFont(Screen().MenuFont());
        client.Brush().SetColor(clMenu);
        client.Pen().SetColor(clBlack);
        Guarded([&] {
            // OnAdvancedDrawItem wins over OnDrawItem, which receives only the selected flag
            // instead of the whole state.
            if (owner_draw && item->OnAdvancedDrawItem) {
                item->OnAdvancedDrawItem(item, client, rect, state);
            } else if (owner_draw && item->OnDrawItem) {
                item->OnDrawItem(item, client, rect, (state & odSelected) != 0);
            } else {
                DefaultDraw(item, client, rect, state, IsMenuBar());
            }
        });
    }
    // Both canvases are locals of this call; clearing the pointers keeps FromCanvas from returning
    // ones that are gone.
    window_canvas_ = nullptr;
    item_canvas_ = nullptr;
}

// --- the key filter ---

// Sees every key press of the form's window and of the drop-downs before the focused control
// does, and every mouse press, so that a press elsewhere ends the tracking.
class TMenuBar::KeyFilter : public QObject {
public:
    explicit KeyFilter(TMenuBar& bar) : bar_(bar) {}

protected:
    // Mouse presses are never consumed: a press outside this bar's menu windows while tracking
    // only ends the tracking. Key events count only when they come from this bar's pop-ups or from
    // a widget in the form's window. Returning true stops them before the focused control sees
    // them.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseButtonPress) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr) return false;
        const bool ours = Ours(widget);
        if (type == QEvent::MouseButtonPress) {
            if (bar_.Tracking() && !ours) Guarded([&] { bar_.PressOutside(); });
            return false;
        }
        if (!ours && widget->window() != bar_.window_) return false;
        auto* key_event = static_cast<QKeyEvent*>(event);
        bool taken = false;
        Guarded([&] {
            const int key = key_event->key() == Qt::Key_Alt ? VK_MENU : control_detail::VirtualKeyOf(key_event->key());
            const Qt::KeyboardModifiers mods = key_event->modifiers();
            if (type == QEvent::KeyRelease) {
                // Auto-repeated releases are ignored, so holding Alt down does not toggle the bar.
                if (!key_event->isAutoRepeat()) taken = bar_.KeyUp(key);
                return;
            }
            taken = bar_.KeyDown(key, (mods & Qt::AltModifier) != 0, (mods & Qt::ControlModifier) != 0,
                                 (mods & Qt::ShiftModifier) != 0);
        });
        return taken;
    }

private:
    // True for this bar's menu windows and widgets inside them; the windows of another TMenuBar do
    // not count.
    bool Ours(QWidget* widget) const {
        for (TMenuWindow* w : LiveMenuWindows()) {
            if (&w->Bar() == &bar_ && (w->Widget() == widget || w->Widget()->isAncestorOf(widget))) return true;
        }
        return false;
    }
    TMenuBar& bar_;
};

// --- TMenuBar ---

TMenuBar::TMenuBar(QWidget* window, std::function<bool(TShortCut)> shortcut)
    : window_(window),
      shortcut_(std::move(shortcut)),
      delay_(std::make_unique<QtDelayTimer>()),
      filter_(std::make_unique<KeyFilter>(*this)) {
    // The bar window starts with no parent item; SetMenu gives it the menu's items.
    bar_window_.reset(new TMenuWindow(*this, nullptr, 0));
    // Installed on the application, so it sees events of every object before their targets do.
    qApp->installEventFilter(filter_.get());
}

TMenuBar::~TMenuBar() {
    // The filter goes first so no event reaches a half-destroyed bar, and the timer is stopped so
    // a pending sub-menu callback cannot touch popups_.
    qApp->removeEventFilter(filter_.get());
    delay_->Stop();
    popups_.clear();
}

void TMenuBar::SetMenu(TMainMenu* menu) {
    // Ends tracking first, so no pop-up of the previous menu stays open; a null menu leaves the
    // bar empty and hidden.
    EndTracking();
    menu_ = menu;
    bar_window_->parent_item_ = menu_ != nullptr ? menu_->Items() : nullptr;
    Rebuild();
}

void TMenuBar::Rebuild() {
    // Lays out again after the menu changed: the bar and every open pop-up, then repaints them.
    bar_window_->Layout();
    bar_window_->widget_->setVisible(menu_ != nullptr);
    for (auto& popup : popups_) popup->Layout();
    RepaintAll();
}

// 0 without a menu, so callers reserve no room for a hidden bar.
int TMenuBar::Height() const { return menu_ != nullptr ? bar_window_->widget_->height() : 0; }

void TMenuBar::SetGeometry(int left, int top, int width) {
    // The width comes from the caller; the height stays the one Layout computed.
    bar_window_->widget_->setGeometry(left, top, width, bar_window_->widget_->height());
}

// The open window showing `item`: the bar first, then the pop-ups from the lowest level up; null
// when no open window shows it.
TMenuWindow* TMenuBar::WindowOf(const TMenuItem* item) const {
    if (bar_window_->PositionOf(item) >= 0) return bar_window_.get();
    for (const auto& popup : popups_) {
        if (popup->PositionOf(item) >= 0) return popup.get();
    }
    return nullptr;
}

void TMenuBar::SetDelayTimer(std::unique_ptr<TMenuDelayTimer> timer) {
    // The old timer is stopped, so its pending callback cannot fire after it is replaced.
    delay_->Stop();
    delay_ = std::move(timer);
}

void TMenuBar::RepaintAll() {
    bar_window_->Invalidate();
    for (auto& popup : popups_) popup->Invalidate();
}

// A selected bar item counts as open only while a drop-down is shown; otherwise -1.
int TMenuBar::OpenBarPosition() const { return popups_.empty() ? -1 : bar_window_->selected_; }

void TMenuBar::BarSelect(int position) {
    // Selecting a bar item starts tracking and clears the hot item, since hot-light applies only
    // outside tracking.
    tracking_ = true;
    hot_ = -1;
    bar_window_->SetSelected(position);
    bar_window_->Invalidate();
}

bool TMenuBar::KeyDown(int key, bool alt, bool ctrl, bool shift) {
    // Alt alone only arms alt_alone_ and lets the key pass; any other key disarms it, so Alt plus
    // a key does not toggle the bar when Alt is released.
    if (key == VK_MENU) {
        alt_alone_ = true;
        return false;
    }
    alt_alone_ = false;
    if (menu_ == nullptr || key == 0) return false;
    const int count = bar_window_->ItemCount();
    const bool letter = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
    auto bar_mnemonic = [&](char c) {
        for (int i = 0; i < count; ++i) {
            if (GetHotkey(bar_window_->ItemAt(i)->Caption()) == c) return i;
        }
        return -1;
    };
    if (!tracking_) {
        TShortCut sc = static_cast<TShortCut>(key);
        if (alt) sc |= scAlt;
        if (ctrl) sc |= scCtrl;
        if (shift) sc |= scShift;
        // Shortcuts are tried only with Alt or Ctrl held, for codes of 0x70 and above (VK_F10
        // among them), or for keys other than letters and digits, so plain typing reaches the
        // focused control. Ctrl+S becomes 'S' | scCtrl and goes to shortcut_; a plain 'S' does
        // not.
        if (shortcut_ && (alt || ctrl || key >= 0x70 || !letter) && shortcut_(sc)) return true;
        if (key == VK_F10 && !alt && !ctrl && !shift && count > 0) {
            BarSelect(0);
            return true;
        }
        // Alt plus a bar item's mnemonic opens its drop-down with the first entry selected.
        if (alt && !ctrl && letter) {
            const int pos = bar_mnemonic(static_cast<char>(key));
            if (pos >= 0) {
                OpenBarItem(pos, true);
                return true;
            }
        }
        return false;
    }
    const int bar_pos = bar_window_->selected_;
    // Wraps around, with no selection counted as 0: with 4 items, position 3 and step +1 give (3 +
    // 1 + 4) % 4 = 0; position -1 and step -1 give 3.
    auto bar_step = [&](int step) { return count == 0 ? -1 : (std::max(bar_pos, 0) + step + count) % count; };
    // F10, or Alt plus a letter that matches no bar item while only the bar is selected, leaves
    // the menu.
    if (key == VK_F10 || (alt && letter && popups_.empty() && bar_mnemonic(static_cast<char>(key)) < 0)) {
        EndTracking();
        return true;
    }
    // Only the bar is selected: arrows move along it, Down, Up and Enter open the selected item,
    // and Esc leaves. Every key is consumed while tracking.
    if (popups_.empty()) {
        switch (key) {
        case VK_LEFT:
            BarSelect(bar_step(-1));
            break;
        case VK_RIGHT:
            BarSelect(bar_step(1));
            break;
        case VK_DOWN:
        case VK_UP:
        case VK_RETURN:
            if (bar_pos >= 0) OpenBarItem(bar_pos, true);
            break;
        case VK_ESCAPE:
            EndTracking();
            break;
        default:
            if (letter) {
                const int pos = bar_mnemonic(static_cast<char>(key));
                if (pos >= 0) OpenBarItem(pos, true);
            }
            break;
        }
        return true;
    }
    // Keys act on the topmost pop-up. Right opens the selected item's sub-menu, or else the next
    // bar item's drop-down; Left closes the topmost sub-menu, or with just one drop-down open
    // moves to the previous bar item.
    TMenuWindow& top = *popups_.back();
    TMenuItem* selected = top.ItemAt(top.selected_);
    switch (key) {
    case VK_UP:
        MoveSelection(top, -1);
        break;
    case VK_DOWN:
        MoveSelection(top, 1);
        break;
    case VK_RIGHT:
        if (selected != nullptr && selected->Count() > 0 && selected->Enabled()) {
            OpenSubMenu(top, top.selected_, true);
        } else {
            OpenBarItem(bar_step(1), true);
        }
        break;
    case VK_LEFT:
        if (popups_.size() > 1) {
            ClosePopupsAbove(static_cast<int>(popups_.size()) - 1);
        } else {
            OpenBarItem(bar_step(-1), true);
        }
        break;
    case VK_RETURN:
        if (selected == nullptr || !selected->Enabled() || selected->IsLine()) break;
        if (selected->Count() > 0) {
            OpenSubMenu(top, top.selected_, true);
        } else {
            Choose(selected);
        }
        break;
    case VK_ESCAPE:
        // Esc closes only the topmost pop-up; after the last drop-down its bar item stays selected
        // and tracking goes on.
        ClosePopupsAbove(static_cast<int>(popups_.size()) - 1);
        RepaintAll();
        break;
    default:
        if (letter) PickByMnemonic(top, static_cast<char>(key));
        break;
    }
    return true;
}

// Alt released with no other key in between toggles the menu: it ends tracking, or selects the
// first bar item. The release is consumed only then.
bool TMenuBar::KeyUp(int key) {
    if (key != VK_MENU) return false;
    const bool alone = alt_alone_;
    alt_alone_ = false;
    if (!alone || menu_ == nullptr) return false;
    if (tracking_) {
        EndTracking();
    } else if (bar_window_->ItemCount() > 0) {
        BarSelect(0);
    }
    return true;
}

// Skips separators and tries at most count positions, so a menu of separators only keeps its
// selection. From no selection Down starts at the first item and Up at the last; with 5 items, 4
// and step 1 give 0.
void TMenuBar::MoveSelection(TMenuWindow& window, int step) {
    const int count = window.ItemCount();
    if (count == 0) return;
    int pos = window.selected_;
    for (int tries = 0; tries < count; ++tries) {
        pos = pos < 0 ? (step > 0 ? 0 : count - 1) : (pos + step + count) % count;
        if (Selectable(window.ItemAt(pos))) {
            window.SetSelected(pos);
            return;
        }
    }
}

// The first enabled item whose hotkey matches: one with sub-items opens with its first entry
// selected, any other is chosen. Disabled matches are skipped.
bool TMenuBar::PickByMnemonic(TMenuWindow& window, char letter) {
    for (int i = 0; i < window.ItemCount(); ++i) {
        TMenuItem* item = window.ItemAt(i);
        if (GetHotkey(item->Caption()) != letter || !item->Enabled()) continue;
        window.SetSelected(i);
        if (item->Count() > 0) {
            OpenSubMenu(window, i, true);
        } else {
            Choose(item);
        }
        return true;
    }
    return false;
}

// On the bar: with a drop-down open, moving onto another item opens that item's drop-down; while
// tracking without one it moves the selection; otherwise it only changes the hot item. In a
// pop-up: moving onto an item selects it and restarts the delay.
void TMenuBar::MouseMove(TMenuWindow& window, TPoint local) {
    const int pos = window.HitTest(local);
    if (window.IsMenuBar()) {
        if (!popups_.empty()) {
            if (pos >= 0 && pos != OpenBarPosition()) OpenBarItem(pos, false);
            return;
        }
        if (tracking_) {
            if (pos >= 0) BarSelect(pos);
            return;
        }
        if (pos != hot_) {
            hot_ = pos;
            bar_window_->Invalidate();
        }
        return;
    }
    if (pos < 0 || pos == window.selected_) return;
    window.SetSelected(pos);
    delay_->Stop();
    const int level = window.Level();
    TMenuItem* item = window.ItemAt(pos);
    const bool deeper_open = static_cast<int>(popups_.size()) > level;
    // Nothing is scheduled when no deeper pop-up is open and the item has no sub-items.
    if (!deeper_open && item->Count() == 0) return;
    // Captures the level and position rather than the window, which may be destroyed first.
    // popups_[level - 1] is the window at `level`, and the callback acts only if it still exists
    // and still has `pos` selected.
    delay_->Start(kSubMenuDelayMs, [this, level, pos] {
        if (static_cast<int>(popups_.size()) < level) return;
        TMenuWindow& w = *popups_[static_cast<std::size_t>(level - 1)];
        if (w.selected_ != pos) return;
        ClosePopupsAbove(level);
        TMenuItem* it = w.ItemAt(pos);
        if (it != nullptr && it->Count() > 0 && it->Enabled()) OpenSubMenu(w, pos, false);
    });
}

// A click on the bar item whose drop-down is open closes the menu; a click on any other item opens
// it. In a pop-up, an item with sub-items opens at once; leaf items wait for MouseUp.
void TMenuBar::MouseDown(TMenuWindow& window, TPoint local) {
    const int pos = window.HitTest(local);
    if (pos < 0) return;
    if (window.IsMenuBar()) {
        if (!popups_.empty() && OpenBarPosition() == pos) {
            EndTracking();
        } else {
            OpenBarItem(pos, false);
        }
        return;
    }
    TMenuItem* item = window.ItemAt(pos);
    if (item->Count() > 0 && item->Enabled()) {
        delay_->Stop();
        window.SetSelected(pos);
        OpenSubMenu(window, pos, false);
    }
}

void TMenuBar::MouseUp(TMenuWindow& window, TPoint local) {
    // Releases over the bar are ignored; only an enabled leaf item under the pointer is chosen.
    if (window.IsMenuBar()) return;
    TMenuItem* item = window.ItemAt(window.HitTest(local));
    if (item == nullptr || !item->Enabled() || item->IsLine() || item->Count() > 0) return;
    Choose(item);
}

void TMenuBar::MouseLeave(TMenuWindow& window) {
    if (window.IsMenuBar() && !tracking_ && hot_ >= 0) {
        hot_ = -1;
        bar_window_->Invalidate();
    }
}

void TMenuBar::PressOutside() { EndTracking(); }

// Closes every pop-up and selects the bar item, which starts tracking. A bar item without
// sub-items is chosen when enabled, and stays selected when disabled.
void TMenuBar::OpenBarItem(int position, bool select_first) {
    TMenuItem* item = bar_window_->ItemAt(position);
    if (item == nullptr) return;
    delay_->Stop();
    ClosePopupsAbove(0);
    BarSelect(position);
    if (item->Count() == 0) {
        if (item->Enabled()) Choose(item);
        return;
    }
    OpenSubMenu(*bar_window_, position, select_first);
}

namespace {

// How far a sub-menu reaches back over the item it opens from.
constexpr int kSubMenuOverlap = 20;

// Where a pop-up menu of `size` (with a frame `frame` wide) opens from `anchor` (its bar item, or
// the item it is the sub-menu of), kept inside the available area of the anchor's screen as the toolkit keeps its own
// pop-up menus: a drop-down without room below its bar item opens above it, a sub-menu without room on the right of its
// item opens on its left, and what still reaches past an edge is moved inside.
QPoint PopupPlace(const TRect& anchor, QSize size, bool drop_down, int frame) {
    // A drop-down starts below its bar item's left edge; a sub-menu starts at its item's right
    // edge minus the overlap, raised by the frame so its first item lines up with the anchor.
    QPoint at =
        drop_down ? QPoint(anchor.Left, anchor.Bottom) : QPoint(anchor.Right - kSubMenuOverlap, anchor.Top - frame);
    QScreen* screen = QGuiApplication::screenAt(QPoint(anchor.Left, anchor.Top));
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return at;
    const QRect area = screen->availableGeometry();
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();
    if (drop_down) {
        // Flips above only when it fits there: with area bottom 1000, anchor 880 to 900 and height
        // 300, 900 + 300 > 1000 and 880 - 300 = 580 is on screen, so the menu opens at y 580.
        if (at.y() + size.height() > bottom && anchor.Top - size.height() >= area.y()) {
            at.setY(anchor.Top - size.height());
        }
    } else if (at.x() + size.width() > right && anchor.Left + kSubMenuOverlap - size.width() >= area.x()) {
        at.setX(anchor.Left + kSubMenuOverlap - size.width());
    }
    // The minimum is applied after the maximum, so a menu larger than the area is aligned to its
    // left or top edge.
    at.setX(std::max(area.x(), std::min(at.x(), right - size.width())));
    at.setY(std::max(area.y(), std::min(at.y(), bottom - size.height())));
    return at;
}

}  // namespace

// Opens the window for the level after `from`, closing everything at that level or above first.
// The new window is laid out, placed by its computed size, pushed, then shown and told
// mmShowWindow 1.
void TMenuBar::OpenSubMenu(TMenuWindow& from, int position, bool select_first) {
    TMenuItem* item = from.ItemAt(position);
    if (item == nullptr || item->Count() == 0 || !item->Enabled()) return;
    const TRect anchor = from.ItemRect(position);
    const int level = from.Level() + 1;
    ClosePopupsAbove(from.Level());
    from.SetSelected(position);
    // Actions bring their items up to date before anyone sees them.
    for (int i = 0; i < item->Count(); ++i) {
        if (TBasicAction* action = item->Items(i)->Action()) Guarded([&] { action->Update(); });
    }
    // An update may have changed the tree; the item must still be where it was.
    if (from.ItemAt(position) != item) return;
    std::unique_ptr<TMenuWindow> popup(new TMenuWindow(*this, item, level));
    popup->Layout();
    const QPoint at = PopupPlace(anchor, popup->widget_->size(), from.IsMenuBar(), TMenuWindow::kFrame);
    popup->SetWindowPos(at.x(), at.y());
    TMenuWindow& shown = *popup;
    popups_.push_back(std::move(popup));
    shown.widget_->show();
    shown.Perform(TMenuMessage::mmShowWindow, 1);
    // Keyboard openings select the first selectable entry; mouse openings leave no selection.
    if (select_first) MoveSelection(shown, 1);
    RepaintAll();
}

// Closes from the top down: each pop-up is told mmShowWindow 0, hidden, told mmDestroy, and
// destroyed at the end of its iteration. Level 0 closes them all; the pop-up left on top is
// repainted.
void TMenuBar::ClosePopupsAbove(int level) {
    while (static_cast<int>(popups_.size()) > level) {
        std::unique_ptr<TMenuWindow> popup = std::move(popups_.back());
        popups_.pop_back();
        popup->Perform(TMenuMessage::mmShowWindow, 0);
        popup->widget_->hide();
        popup->Perform(TMenuMessage::mmDestroy, 0);
    }
    if (level > 0 && static_cast<int>(popups_.size()) == level) popups_.back()->Invalidate();
}

void TMenuBar::EndTracking() {
    delay_->Stop();
    ClosePopupsAbove(0);
    // Repaints the bar only when some visible state was set.
    const bool changed = tracking_ || bar_window_->selected_ >= 0 || hot_ >= 0;
    tracking_ = false;
    alt_alone_ = false;
    hot_ = -1;
    bar_window_->selected_ = -1;
    if (changed) bar_window_->Invalidate();
}

// Tracking ends and every pop-up closes before Click, so the handler runs with no menu open and
// may show forms or change the menu.
void TMenuBar::Choose(TMenuItem* item) {
    EndTracking();
    Guarded([item] { item->Click(); });
}

}  // namespace ui

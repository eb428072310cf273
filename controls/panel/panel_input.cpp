// The interactive side of TCustomFinePanel: anchors under the mouse, the caption's buttons and
// clicks, moving by the caption and sizing at the edges through the platform's move/size loop,
// anchor hints, the animated collapse and expand, sizing to the text, and the saved position.
#include "controls/panel/panel_input.h"

#include <algorithm>
#include <memory>

#include "controls/markup/markup_renderer.h"
#include "controls/panel/fine_panel.h"
#include "controls/panel/panel_group.h"
#include "platform/kernel/thread.h"
#include "platform/settings/ini_file.h"
#include "platform/ui/controls/application.h"
#include "platform/ui/controls/control_watch_list.h"
#include "platform/ui/controls/deferred_release.h"
#include "platform/ui/controls/screen.h"
#include "platform/ui/controls/services.h"
#include "platform/ui/controls/size_move.h"

namespace panel {
namespace {

// The caption's Height is its thickness: along x when the caption sits on the left, along y when
// it sits on top.
bool CaptionOnLeft(const TCustomFinePanel& panel) { return panel.Caption().Position() == TCaptionPosition::cpLeft; }

// A hidden caption has no area. Otherwise the strip runs from the left or top edge. With a caption
// height of 20, the point (15, 100) is in a left caption but not in a top one.
bool InCaptionArea(const TCustomFinePanel& panel, int x, int y) {
    if (!panel.Caption().Visible()) return false;
    return CaptionOnLeft(panel) ? x < panel.Caption().Height() : y < panel.Caption().Height();
}

// The shell opens web and mail addresses; every other anchor is the program's own.
bool OpensWithShell(const std::string& anchor) {
    return anchor.find("://") != std::string::npos || anchor.find("mailto:") != std::string::npos;
}

// A clInifile location opens an ini file named by the key; any other location opens the registry
// store under that key. The caller owns the store, and it is closed when it leaves scope.
std::unique_ptr<settings::TCustomIniFile> OpenPositionStore(const TPanelPosition& position) {
    if (position.Location() == TPanelPositionLocation::clInifile)
        return std::make_unique<settings::TIniFile>(position.Key());
    return std::make_unique<settings::TRegistryIniFile>(position.Key());
}

}  // namespace

// The hit rectangles come from the panel's current layout; MouseUp and MouseMove test clicks and
// hovering against them.
ui::TRect CloseButtonRect(TCustomFinePanel& panel) { return panel.Layout().close_button_click; }

ui::TRect MinMaxButtonRect(TCustomFinePanel& panel) { return panel.Layout().min_max_button_click; }

// --- anchors ---------------------------------------------------------------------------------

std::string TCustomFinePanel::GetAnchorAt(int x, int y, ui::TRect& anchor_rect) {
    // Whether the caption or the body is tested depends only on InCaptionArea. As a side effect it
    // records the hit's anchor index in caption_anchor_ or body_anchor_, even when nothing is hit.
    const PanelLayout& layout = Layout();
    ui::TCanvas& canvas = Canvas();
    markup::MarkupHit hit;
    const bool in_caption = InCaptionArea(*this, x, y);
    if (in_caption) {
        // Only a caption on top holds text that can be hit.
        if (CaptionOnLeft(*this)) return {};
        canvas.SetFont(Caption().Font());
        // The inputs and rectangles the painting uses, so that what is hit is what is drawn.
        hit = caption_markup_.Get(canvas, MarkupInputs(Caption().Text(), layout.caption_text, false)).HitTest({x, y});
        // This is stored before the hit is checked, so the index always follows the latest test of
        // the caption.
        caption_anchor_ = hit.anchor;
    } else {
        canvas.SetFont(Font());
        // The body wraps unless Ellipsis is set, the same choice DoAutoSize makes when measuring.
        hit = body_markup_.Get(canvas, MarkupInputs(Text(), layout.text, !Ellipsis())).HitTest({x, y});
        body_anchor_ = hit.anchor;
    }
    // On a miss, anchor_rect keeps whatever value the caller passed in.
    if (!hit.hit) return {};
    anchor_rect = hit.hover_rect;
    return hit.value;
}

// With double buffering the whole panel repaints. Otherwise only the rectangle repaints, and only
// when Hover is on; with neither, nothing is invalidated.
void TCustomFinePanel::InvalidateAnchor(const ui::TRect& rect) {
    if (DoubleBuffered()) {
        Invalidate();
    } else if (Hover()) {
        InvalidateRect(rect);
    }
}

// The stored rectangle is grown by a pixel on each side and kept grown, so the repaint also covers
// the hover decoration's edge.
void TCustomFinePanel::DropBodyAnchor() {
    if (body_anchor_ == -1) return;
    body_anchor_ = -1;
    pointer_.previous_body_anchor = -1;
    pointer_.body_anchor_rect = ui::InflateRect(pointer_.body_anchor_rect, 1);
    InvalidateAnchor(pointer_.body_anchor_rect);
}

// Unlike the body anchor, the caption rectangle is repainted at its stored size.
void TCustomFinePanel::DropCaptionAnchor() {
    if (caption_anchor_ == -1) return;
    caption_anchor_ = -1;
    InvalidateAnchor(pointer_.caption_anchor_rect);
}

// The work runs only on a first entry (the cursor is still the restore cursor) or on a change of
// anchor. Moving within the same anchor only refreshes hovered_anchor. It returns false when
// OnAnchorEnter freed the panel, and callers then stop.
bool TCustomFinePanel::AnchorEntered(const std::string& anchor, const ui::TRect& rect) {
    if (Cursor() == pointer_.restore_cursor || anchor != pointer_.hovered_anchor) {
        if (AnchorHint()) ui::Application().CancelHint();
        SetCursor(ui::crHandPoint);
        if (OnAnchorEnter) {
            ui::TControlWatchList alive(this);
            OnAnchorEnter(this, anchor);
            if (!alive.Contains(this)) return false;
        }
        InvalidateAnchor(rect);
    }
    pointer_.hovered_anchor = anchor;
    return true;
}

// --- mouse -----------------------------------------------------------------------------------

// Every user handler may free the panel: where more follows one, a watch tells whether the panel
// is still there, and nothing of it is read when it is gone.

void TCustomFinePanel::MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) {
    ui::TControlWatchList alive(this);
    ui::TCustomPanel::MouseDown(button, shift, x, y);
    if (!alive.Contains(this)) return;
    ui::TRect rect;
    const std::string anchor = GetAnchorAt(x, y, rect);
    // A press outside any anchor does nothing beyond the inherited handling.
    if (anchor.empty()) return;
    if (OpensWithShell(anchor)) {
        // The address goes to the desktop's opener whole, never through a command line.
        ui::OpenUrl(anchor);
    } else if (OnAnchorClick) {
        OnAnchorClick(this, anchor);
    }
}

void TCustomFinePanel::MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) {
    // The mouse-up handler, the close handler and the collapse animation run other code (the
    // animation lets pending events run), and any of it may free this panel: the watch tells,
    // and nothing of the panel is read after that.
    ui::TControlWatchList alive(this);
    ui::TCustomPanel::MouseUp(button, shift, x, y);
    if (!alive.Contains(this) || Designing() || !Caption().Visible()) return;
    const ui::TPoint p{x, y};
    // The caption toggle is cleared whenever a button handled the click. For example, a min/max
    // button click with MinMaxCaption set toggles once at the button and is skipped at the caption
    // test.
    bool toggle_by_caption = Caption().MinMaxCaption();
    if (Caption().CloseButton() && CloseButtonRect(*this).Contains(p)) {
        // The panel is hidden before OnClose runs, so the handler sees it hidden. NotifyGroup then
        // lets a parent group arrange the rest without it.
        SetVisible(false);
        if (OnClose) OnClose(this);
        if (!alive.Contains(this)) return;
        NotifyGroup();
        toggle_by_caption = false;
        if (FreeOnClose()) {
            // The mouse-up is still running on this panel: it leaves the screen, its parent and
            // its owner now and is freed once the event is over. A panel without an owner belongs
            // to the code that made it (by value or in its own holder), which frees it: freeing
            // it here would free it twice, so it is only hidden. Either way the click ends here.
            if (Owner() != nullptr) ui::ReleaseLater(std::unique_ptr<ui::TControl>(this));
            return;
        }
    }
    if (Caption().MinMaxButton() && MinMaxButtonRect(*this).Contains(p)) {
        toggle_by_caption = false;
        SetCollaps(!Collaps());
        if (!alive.Contains(this)) return;
    }
    if (Layout().caption_click.Contains(p)) {
        if (toggle_by_caption) SetCollaps(!Collaps());
        if (!alive.Contains(this)) return;
        if (OnCaptionClick) OnCaptionClick(this);
    }
}

void TCustomFinePanel::MouseMove(ui::TShiftState shift, int x, int y) {
    ui::TControlWatchList alive(this);
    ui::TCustomPanel::MouseMove(shift, x, y);
    if (!alive.Contains(this)) return;
    ui::TRect rect;
    const std::string anchor = GetAnchorAt(x, y, rect);
    // The flag is cleared on every move. NCHitTest calls MouseMove first and sets the flag
    // afterwards, so that order must stay.
    pointer_.moving_by_caption = false;
    const ui::TPoint p{x, y};

    if (Caption().Visible() && !Designing()) {
        // A hot flag is recomputed only when its hover colour is not clNone, and the panel
        // repaints only when a flag changes.
        bool close_hot = close_hot_, min_max_hot = min_max_hot_;
        if (Caption().CloseButtonHoverColor() != ui::clNone)
            close_hot = Caption().CloseButton() && CloseButtonRect(*this).Contains(p);
        if (Caption().MinMaxButtonHoverColor() != ui::clNone)
            min_max_hot = Caption().MinMaxButton() && MinMaxButtonRect(*this).Contains(p);
        if (close_hot != close_hot_ || min_max_hot != min_max_hot_) {
            close_hot_ = close_hot;
            min_max_hot_ = min_max_hot;
            Invalidate();
        }
    }

    // Pointer positions over the caption end here; the body anchor logic below is skipped.
    if (InCaptionArea(*this, x, y)) {
        DropBodyAnchor();
        if (!anchor.empty()) {
            // When the anchor, its rectangle or the stored index changed, the old caption
            // rectangle and the new one both repaint.
            if (anchor != pointer_.hovered_anchor || rect != pointer_.caption_anchor_rect || caption_anchor_ == -1) {
                if (!pointer_.hovered_anchor.empty()) InvalidateAnchor(pointer_.caption_anchor_rect);
                InvalidateAnchor(rect);
            }
            if (!AnchorEntered(anchor, rect)) return;
            pointer_.caption_anchor_rect = rect;
        } else if (Cursor() == ui::crHandPoint) {
            SetCursor(pointer_.restore_cursor);
            if (OnAnchorExit) OnAnchorExit(this, pointer_.hovered_anchor);
            if (!alive.Contains(this)) return;
            caption_anchor_ = -1;
            InvalidateAnchor(pointer_.caption_anchor_rect);
        }
        return;
    }

    DropCaptionAnchor();
    if (!anchor.empty()) {
        // Besides the caption's tests, this compares the index against the one seen on the
        // previous move.
        if (anchor != pointer_.hovered_anchor || rect != pointer_.body_anchor_rect || body_anchor_ == -1 ||
            body_anchor_ != pointer_.previous_body_anchor) {
            if (Hover()) {
                InvalidateAnchor(ui::InflateRect(pointer_.body_anchor_rect, 1));
                InvalidateAnchor(rect);
            }
        }
        if (!AnchorEntered(anchor, rect)) return;
        pointer_.body_anchor_rect = rect;
        pointer_.previous_body_anchor = body_anchor_;
    } else if (Cursor() == ui::crHandPoint) {
        SetCursor(pointer_.restore_cursor);
        if (OnAnchorExit) OnAnchorExit(this, pointer_.hovered_anchor);
        if (!alive.Contains(this)) return;
        pointer_.body_anchor_rect = ui::InflateRect(pointer_.body_anchor_rect, 1);
        body_anchor_ = -1;
        pointer_.previous_body_anchor = -1;
        InvalidateAnchor(pointer_.body_anchor_rect);
    }
}

// The position comes from the current cursor, converted to client coordinates, because the double
// click carries none.
void TCustomFinePanel::DblClick() {
    ui::TControlWatchList alive(this);
    ui::TCustomPanel::DblClick();
    if (!alive.Contains(this) || !Caption().Visible()) return;
    const ui::TPoint p = ScreenToClient(ui::Mouse().CursorPos());
    if (Layout().caption_click.Contains(p) && OnCaptionDBlClick) OnCaptionDBlClick(this);
}

// The user handler runs before the inherited entry handling, which is skipped if the handler freed
// the panel.
void TCustomFinePanel::CMMouseEnter() {
    ui::TControlWatchList alive(this);
    if (OnMouseEnter) OnMouseEnter(this);
    if (!alive.Contains(this)) return;
    ui::TCustomPanel::CMMouseEnter();
}

// The caption rectangle is grown and repainted only under Hover, while the body anchor goes
// through DropBodyAnchor.
void TCustomFinePanel::CMMouseLeave() {
    DropBodyAnchor();
    if (caption_anchor_ != -1) {
        caption_anchor_ = -1;
        pointer_.caption_anchor_rect = ui::InflateRect(pointer_.caption_anchor_rect, 1);
        if (Hover()) InvalidateRect(pointer_.caption_anchor_rect);
    }
    if (OnMouseLeave) {
        ui::TControlWatchList alive(this);
        OnMouseLeave(this);
        if (!alive.Contains(this)) return;
    }
    if (close_hot_ || min_max_hot_) {
        close_hot_ = false;
        min_max_hot_ = false;
        Invalidate();
    }
    ui::TCustomPanel::CMMouseLeave();
}

// The inherited hint is replaced only for a point over an anchor. The hint then shows the anchor's
// string, 10 pixels right of and 10 pixels above the pointer.
void TCustomFinePanel::CMHintShowAt(std::string& hint, int x, int y, ui::TPoint& screen_pos) {
    ui::TCustomPanel::CMHintShowAt(hint, x, y, screen_pos);
    if (!AnchorHint()) return;
    ui::TRect rect;
    std::string anchor = GetAnchorAt(x, y, rect);
    if (anchor.empty()) return;
    if (OnAnchorHint) {
        ui::TControlWatchList alive(this);
        OnAnchorHint(this, anchor);
        if (!alive.Contains(this)) return;
    }
    const ui::TPoint at = ClientToScreen(ui::TPoint{x, y});
    screen_pos = ui::TPoint{at.X + 10, at.Y - 10};
    hint = anchor;
}

// --- the move/size loop ----------------------------------------------------------------------

int TCustomFinePanel::NCHitTest(ui::TPoint screen_pos) {
    // Inside the move strip (strictly between its edges along the caption) and away from any
    // anchor, a client hit becomes HTCAPTION, so the platform's loop moves the panel.
    int result = ui::TCustomPanel::NCHitTest(screen_pos);
    if (Designing()) return result;
    const ui::TPoint p = ScreenToClient(screen_pos);
    const ui::TRect strip = Layout().caption_move_strip;
    const int h = Caption().Height();
    const bool in_strip = CaptionOnLeft(*this) ? p.X < h && strip.Top < p.Y && p.Y < strip.Bottom
                                               : p.Y < h && strip.Left < p.X && p.X < strip.Right;
    if (Caption().Visible() && in_strip) {
        ui::TRect rect;
        if (GetAnchorAt(p.X, p.Y, rect).empty() && result == ui::HTCLIENT && CanMove()) {
            ui::TControlWatchList alive(this);
            // Hover and anchor state are brought up to date before the move. MouseMove clears
            // moving_by_caption, so the flag is set only after it.
            MouseMove(0, p.X, p.Y);
            // Gone with the move's handlers: the point is nobody's to move.
            if (!alive.Contains(this)) return ui::HTNOWHERE;
            result = ui::HTCAPTION;
            pointer_.moving_by_caption = true;
        }
    }
    // Collapsed panels offer no sizing. With Width 200 and fw 4, HTRIGHT starts at x 197, and the
    // corner takes two more pixels: x 195 and up, also with the matching y.
    if (result == ui::HTCLIENT && CanSize() && !Collaps()) {
        const int fw = ui::SizingFrameWidth(), fh = ui::SizingFrameHeight();
        int sizing = ui::HTCLIENT;
        if (!FixedHeight() && !FixedWidth() && p.Y > Height() - fh - 2 && p.X > Width() - fw - 2) {
            sizing = ui::HTBOTTOMRIGHT;
        } else if (!FixedHeight() && p.Y > Height() - fh) {
            sizing = ui::HTBOTTOM;
        } else if (!FixedWidth() && p.X > Width() - fw) {
            sizing = ui::HTRIGHT;
        }
        if (sizing != ui::HTCLIENT) {
            ui::BringWindowToTop(*this);
            result = sizing;
        }
    }
    return result;
}

// Making size-all the restore cursor means a later anchor exit brings back size-all rather than
// the earlier cursor.
void TCustomFinePanel::WMSetCursor(int hit_code) {
    ui::TCustomPanel::WMSetCursor(hit_code);
    if (pointer_.moving_by_caption && ShowMoveCursor()) {
        SetCursor(ui::crSizeAll);
        pointer_.restore_cursor = ui::crSizeAll;
    }
}

// The start width and height hold fixed dimensions during sizing. The origin is refreshed on each
// moving step.
void TCustomFinePanel::WMEnterSizeMove() {
    pointer_.size_move_origin = ClientToScreen(ui::TPoint{0, 0});
    pointer_.size_move_width = Width();
    pointer_.size_move_height = Height();
}

// A fixed left or top edge stays at the panel's current screen origin, and the proposed width or
// height is kept.
void TCustomFinePanel::WMMoving(ui::TRect& proposed) {
    pointer_.size_move_origin = ClientToScreen(ui::TPoint{0, 0});
    if (pointer_.moving_by_caption) ui::BringWindowToTop(*this);
    if (Designing()) {
        ui::TCustomPanel::WMMoving(proposed);
        return;
    }
    if (FixedLeft()) {
        const int w = proposed.Width();
        proposed.Left = pointer_.size_move_origin.X;
        proposed.Right = proposed.Left + w;
    }
    if (FixedTop()) {
        const int h = proposed.Height();
        proposed.Top = pointer_.size_move_origin.Y;
        proposed.Bottom = proposed.Top + h;
    }
}

// A fixed dimension keeps the size from the start of the loop. The full height follows the sizing
// as it goes, read along x when the caption is on the left.
void TCustomFinePanel::WMSizing(int edge, ui::TRect& proposed) {
    if (Designing()) {
        ui::TCustomPanel::WMSizing(edge, proposed);
        return;
    }
    if (FixedWidth()) proposed.Right = proposed.Left + pointer_.size_move_width;
    if (FixedHeight()) proposed.Bottom = proposed.Top + pointer_.size_move_height;
    SetFullHeight(CaptionOnLeft(*this) ? proposed.Width() : proposed.Height());
    // The caption shade is rendered again only when the width changes.
    if (proposed.Width() != Width()) RenderCaptionShade();
}

// The group is rearranged only after OnEndMoveSize, and not at all if that handler freed the
// panel.
void TCustomFinePanel::WMExitSizeMove() {
    ui::TCustomPanel::WMExitSizeMove();
    ui::TControlWatchList alive(this);
    if (OnEndMoveSize) OnEndMoveSize(this);
    if (!alive.Contains(this)) return;
    NotifyGroup();
}

// Only a direct parent that is a TFinePanelGroup is told. Any other parent leaves the call without
// effect.
void TCustomFinePanel::NotifyGroup() {
    if (auto* group = dynamic_cast<TFinePanelGroup*>(Parent())) group->UpdateGroup();
}

// --- collapsing ------------------------------------------------------------------------------

void TCustomFinePanel::SetCollaps(bool value) {
    // The events, the resizing (its own event) and the steps of the animation (which let pending
    // events run) run other code, and any of it may free this panel: the watch tells, and nothing
    // of the panel is touched after that.
    ui::TControlWatchList alive(this);
    // The events fire before the Collapsing check, so a request during an animation still raises
    // OnMaximize or OnMinimize. A request matching the current state raises neither.
    if (Collaps() && !value) {
        if (OnMaximize) OnMaximize(this);
    } else if (!Collaps() && value && OnMinimize) {
        OnMinimize(this);
    }
    if (!alive.Contains(this) || Collapsing()) return;
    // The extra frame is BorderWidth plus 4 only with a shadowed, nonzero border; for example,
    // BorderWidth 2 gives 6.
    const int extra = BorderWidth() != 0 && BorderShadow() ? BorderWidth() + 4 : 0;
    const int status = StatusBar().Visible() ? StatusBar().Height() : 0;
    const int caption = Caption().Height();
    const bool on_left = CaptionOnLeft(*this);
    const auto extent = [&] { return on_left ? Width() : Height(); };
    // False when the panel is gone.
    const auto set_extent = [&](int v) {
        if (on_left)
            SetWidth(v);
        else
            SetHeight(v);
        return alive.Contains(this);
    };
    const auto notify_group = [&] {
        NotifyGroup();
        return alive.Contains(this);
    };

    // A request matching the current state skips straight to CollapsExpandDone and
    // OnEndCollapsExpand.
    if (value != Collaps()) {
        SetCollapsing(true);
        // The new state is stored before the animation, so code run during the steps already reads
        // it.
        StoreCollaps(value);
        // While loading, only the state is stored and the size is left as it is.
        if (!Loading()) {
            const auto animate = [&](int step) {
                // Each step resizes, lets pending messages run, rearranges the parent group and
                // sleeps CollapsDelay milliseconds, with a negative delay taken as 0.
                for (int i = 0; i < CollapsSteps(); ++i) {
                    if (!set_extent(extent() + step)) return false;
                    ui::Application().ProcessMessages();
                    if (!alive.Contains(this) || !notify_group()) return false;
                    kernel::Sleep(static_cast<std::uint32_t>(std::max(0, CollapsDelay())));
                }
                return true;
            };
            if (!value) {
                if (CollapsSteps() > 0) {
                    if (CollapsColor() != ui::clNone) SetColor(ExpandedColor());
                    // For example, FullHeight 200, caption 20, no status bar and 10 steps grow the
                    // panel by 18 a step. The final set_extent then absorbs the remainder of the
                    // division.
                    if (!animate((FullHeight() - caption - status) / CollapsSteps())) return;
                }
                if (!set_extent(FullHeight())) return;
                if (AutoHideChildren()) ShowChildren(true);
            } else {
                // The current extent is saved as the full height before shrinking, so expanding
                // returns to it.
                SetFullHeight(extent());
                if (AutoHideChildren()) ShowChildren(false);
                SetExpandedColor(Color());
                if (CollapsSteps() > 0) {
                    if (CollapsColor() != ui::clNone) SetColor(CollapsColor());
                    // For example, Height 200, caption 20, no status bar, BorderWidth 1 and 10
                    // steps give a room of 178, so the panel shrinks by 17 a step. It ends at 18
                    // with no extra frame.
                    const int room =
                        on_left ? Width() - caption - status : Height() - caption - status - 2 * BorderWidth();
                    if (!animate(-(room / CollapsSteps()))) return;
                }
                if (!set_extent(on_left ? extra + caption + status : extra + caption + status - 2)) return;
            }
            if (!notify_group()) return;
        }
        SetCollapsing(false);
    }
    CollapsExpandDone();
    if (!alive.Contains(this)) return;
    if (OnEndCollapsExpand) OnEndCollapsExpand(this);
}

// Hiding records the children that were already hidden, so showing skips them and they stay
// hidden. The record is cleared on show.
void TCustomFinePanel::ShowChildren(bool show) {
    if (show) {
        for (int i = 0; i < ControlCount(); ++i) {
            ui::TControl* child = Controls(i);
            if (!hidden_children_.Contains(child)) child->SetVisible(true);
        }
        hidden_children_.Clear();
        return;
    }
    for (int i = 0; i < ControlCount(); ++i) {
        ui::TControl* child = Controls(i);
        if (!child->Visible()) hidden_children_.Add(child);
        child->SetVisible(false);
    }
}

// --- sizing to the text ----------------------------------------------------------------------

void TCustomFinePanel::DoAutoSize() {
    // A dimension being sized to the text is measured against 0xFFFF. A fixed dimension is
    // measured against the current size less both bevels.
    if (!AutoSize().Enabled() || Loading()) return;
    const int bw2 = 2 * BevelWidth();
    const ui::TRect measure{0, 0, AutoSize().Width() ? 0xFFFF : Width() - bw2,
                            AutoSize().Height() ? 0xFFFF : Height() - bw2};
    ui::TCanvas& canvas = Canvas();
    canvas.SetFont(Font());
    // Measured as it is painted: with Ellipsis the body text is not wrapped but cut, so wrapping
    // it here would size the panel to lines it never shows (taller than the text it draws).
    markup::MarkupLayoutInputs inputs = MarkupInputs(Text(), measure, !Ellipsis());
    inputs.all_lines = true;
    const markup::MarkupLayout result = markup::LayoutMarkup(canvas, inputs);
    // For example, BorderWidth 2 with a shadow makes the frame 6, so 100 by 40 of text gives tw
    // 106 and th 46.
    const int frame = 2 * BorderWidth() + (BorderShadow() ? 2 : 0);
    const int tw = result.width + frame;
    const int th = result.height + frame;
    const int status = StatusBar().Visible() ? StatusBar().Height() : 0;
    const int caption = Caption().Height();
    const bool on_left = CaptionOnLeft(*this);
    // Each new size runs the panel's resize event, which may free it.
    ui::TControlWatchList alive(this);
    // With a caption on top the caption adds to the height, not the width. With BevelWidth 1 and
    // Indent 4, tw 106 gives a width of 112.
    if (AutoSize().Width()) {
        if (!on_left)
            SetWidth(bw2 + tw + Indent());
        else if (Caption().Visible())
            SetWidth(caption + tw + status + bw2 + Indent());
        else
            SetWidth(status + tw + bw2 + Indent());
        if (!alive.Contains(this)) return;
    }
    if (AutoSize().Height()) {
        if (on_left) {
            SetHeight(bw2 + th + TopIndent());
        } else if (Caption().Visible()) {
            // The status bar, plus twice the border, is added only when the status bar is visible.
            SetHeight(caption + th + bw2 + TopIndent() + (StatusBar().Visible() ? status + 2 * BorderWidth() : 0));
        } else {
            SetHeight(status + th + bw2 + TopIndent());
        }
        if (!alive.Contains(this)) return;
    }
    // Reached only when the panel survived its resizes; the parent group then rearranges for the
    // new size.
    NotifyGroup();
}

// --- the saved position ----------------------------------------------------------------------

void TCustomFinePanel::SavePosition() {
    const TPanelPosition& position = Position();
    // Nothing is written without both a key and a section, or while designing.
    if (position.Key().empty() || position.Section().empty() || Designing()) return;
    const auto store = OpenPositionStore(position);
    const std::string& section = position.Section();
    store->WriteInteger(section, "Top", Top());
    store->WriteInteger(section, "Left", Left());
    store->WriteInteger(section, "Height", Height());
    store->WriteInteger(section, "FullHeight", FullHeight());
    store->WriteInteger(section, "Width", Width());
    // The collapsed state is stored as 1 or 0. LoadPosition reads back only 1 as collapsed.
    store->WriteInteger(section, "Collaps", Collaps() ? 1 : 0);
}

void TCustomFinePanel::LoadPosition() {
    const TPanelPosition& position = Position();
    if (position.Key().empty() || position.Section().empty() || Designing()) return;
    const auto store = OpenPositionStore(position);
    const std::string& section = position.Section();
    // Sizing and collapsing run the panel's events, which may free it.
    ui::TControlWatchList alive(this);
    // Each value missing from the store falls back to the panel's current one.
    SetTop(store->ReadInteger(section, "Top", Top()));
    SetLeft(store->ReadInteger(section, "Left", Left()));
    SetHeight(store->ReadInteger(section, "Height", Height()));
    if (!alive.Contains(this)) return;
    SetWidth(store->ReadInteger(section, "Width", Width()));
    if (!alive.Contains(this)) return;
    // A missing entry reads as 0, which expands the panel.
    SetCollaps(store->ReadInteger(section, "Collaps", 0) == 1);
    if (!alive.Contains(this)) return;
    // The full height is applied last, because collapsing saves the current extent as the full
    // height and would overwrite an earlier value. Its fallback is the height after that collapse.
    SetFullHeight(store->ReadInteger(section, "FullHeight", Height()));
}

}  // namespace panel

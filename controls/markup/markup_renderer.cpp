/*
 * Paints a MarkupLayout with the paint inputs of the moment. PaintedOps first settles every paint
 * value for the current hover, focus, selection and blink state. It then copies the ops, drops the
 * ones that are hidden and writes the settled colours and underline into the copies. Paint draws
 * those copies in order by kind and holds a TCanvasToolsGuard on the canvas for the whole pass.
 * Pictures go through DrawPictureAt, which swaps in the alternate source for the image under the
 * point.
 */
#include "controls/markup/markup_renderer.h"

#include <cmath>

#include "controls/markup/markup_drawing.h"
#include "controls/pictures/html_picture.h"
#include "platform/ui/controls/imagelist.h"
#include "platform/ui/graphics/bitmap.h"

namespace markup {

namespace {

// Sets all four pen properties, so a width, style or mode left behind by earlier drawing cannot
// change rules, bullet outlines or the zig-zag.
void SetSolidPen(ui::TCanvas& canvas, ui::TColor color) {
    canvas.Pen().SetColor(color);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetStyle(ui::TPenStyle::psSolid);
    canvas.Pen().SetMode(ui::TPenMode::pmCopy);
}

void SetBackground(ui::TCanvas& canvas, ui::TColor color) {
    // clNone means no background: the brush is made clear, so the text is drawn without a filled
    // box behind it.
    if (color == ui::clNone) {
        canvas.Brush().SetStyle(ui::TBrushStyle::bsClear);
    } else {
        canvas.Brush().SetColor(color);
    }
}

// The error marking: a red zig-zag along the run's bottom, points 2 pixels apart, one pixel
// above and below it, the lower one where x is a multiple of 4.
void DrawZigZag(ui::TCanvas& canvas, int left, int right, int bottom) {
    SetSolidPen(canvas, ui::clRed);
    // Adding 2 before the second % gives 0 or 1 even for a negative left, so x always rounds down:
    // left 5 gives 4, and left -3 gives -4.
    int x = left - (((left % 2) + 2) % 2);  // down to an even column
    // The same normalisation is used for mod 4. Points alternate every 2 pixels: x 8 goes to
    // bottom+1, x 10 to bottom-1, and x 12 to bottom+1 again.
    auto y_at = [&](int px) { return (((px % 4) + 4) % 4) == 0 ? bottom + 1 : bottom - 1; };
    canvas.MoveTo(x, y_at(x));
    // The last point is the first even x at or past right, so the line can end one pixel beyond
    // it.
    while (x < right) {
        x += 2;
        canvas.LineTo(x, y_at(x));
    }
}

void DrawText(ui::TCanvas& canvas, const MarkupOp& op, const MarkupPaintInputs& options) {
    // The font is applied first because the shadow is drawn in the same font, with only its colour
    // swapped and then restored.
    op.font.ApplyTo(canvas.Font());
    if (op.shadow) {
        // The shadow is drawn with a clear brush, so that no background is painted for it.
        canvas.Brush().SetStyle(ui::TBrushStyle::bsClear);
        canvas.Font().SetColor(options.shadow_color);
        ui::TRect shadow = op.rect;
        shadow.Left += options.shadow_offset;
        shadow.Right += options.shadow_offset;
        shadow.Top += options.shadow_offset;
        shadow.Bottom += options.shadow_offset;
        ui::DrawText(canvas, op.text, shadow, op.flags);
        canvas.Font().SetColor(op.font.color);
    }
    SetBackground(canvas, op.background);
    // op is const, so the text is drawn through a copy of its rectangle.
    ui::TRect r = op.rect;
    ui::DrawText(canvas, op.text, r, op.flags);
    // The zig-zag spans op.width from the left edge, not the rectangle's full width.
    if (op.error) DrawZigZag(canvas, op.rect.Left, op.rect.Left + op.width, op.rect.Bottom);
}

void DrawPictureAt(ui::TCanvas& canvas, const MarkupPicture& picture, const ui::TRect& rect, bool stretch,
                   const MarkupPictureSources& sources, const MarkupPaintInputs& options) {
    switch (picture.kind) {
    case MarkupPictureKind::None:
        break;
    case MarkupPictureKind::ImageList: {
        // An ImageList picture is produced only when sources.images is set, so this dereference
        // relies on being given the same sources that resolved the picture.
        const ui::TImageList& images = *sources.images;
        // On screen, the image is drawn directly at its natural size.
        if (!options.print) {
            images.Draw(canvas, rect.Left, rect.Top, picture.image_index);
            break;
        }
        // When printing, the image is drawn into a bitmap of the list's size and then scaled by
        // factor. For example, 16 x 16 with factor 2.5 gives a 40 x 40 rectangle.
        ui::TBitmap bitmap;
        bitmap.SetSize(images.Width(), images.Height());
        images.Draw(bitmap.Canvas(), 0, 0, picture.image_index);
        DrawScaledBitmap(canvas,
                         ui::Bounds(rect.Left, rect.Top, static_cast<int>(std::lround(images.Width() * options.factor)),
                                    static_cast<int>(std::lround(images.Height() * options.factor))),
                         bitmap);
        break;
    }
    case MarkupPictureKind::ShellIcon:
        DrawShellIcon(canvas, rect.Left, rect.Top, picture.large, true, options.print, options.factor,
                      picture.shell_name);
        break;
    case MarkupPictureKind::Picture: {
        pictures::THTMLPicture& p = *picture.picture;
        p.FrameCount();
        // The picture's frame offsets are added to the rectangle's corner.
        const int x = rect.Left + p.FrameLeft();
        const int y = rect.Top + p.FrameTop();
        if (stretch) {
            // SetStretch(true) is set on the shared picture object and stays set after this draw.
            p.SetStretch(true);
            p.Draw(canvas, ui::Bounds(x, y, rect.Width(), rect.Height()));
        } else {
            // The picture's own Stretch is left as it is: the rectangle is its natural size.
            p.Draw(canvas, ui::Bounds(x, y, p.Width(), p.Height()));
        }
        break;
    }
    }
}

// A picture repeated from the rectangle's top-left over all of it, cut at its edges.
void DrawTiled(ui::TCanvas& canvas, const MarkupOp& op) {
    const ui::TRect& r = op.rect;
    const ui::TSize tile = op.picture.size;
    // Returns early on an empty rectangle or a non-positive tile size; a zero step would keep the
    // loops below from ever ending.
    if (r.IsEmpty() || tile.cx <= 0 || tile.cy <= 0) return;
    // Drawn on a copy of the area, which then goes back: the copy's edges cut the last tiles.
    ui::TBitmap area;
    area.SetPixelFormat(ui::TPixelFormat::pf32bit);
    area.SetSize(r.Width(), r.Height());
    area.Canvas().CopyRect(ui::Rect(0, 0, r.Width(), r.Height()), canvas, r);
    // Each tile's rectangle is the picture's natural size, whatever its Stretch says.
    const pictures::THTMLPicture& picture = *op.picture.picture;
    // The loops step by the resolved, scaled size. For example, a rectangle 100 wide with a tile
    // 40 wide puts tiles at x 0, 40 and 80, and the bitmap's edge cuts the last one at 100.
    for (int y = 0; y < r.Height(); y += tile.cy) {
        for (int x = 0; x < r.Width(); x += tile.cx) {
            picture.Draw(area.Canvas(), ui::Bounds(x, y, picture.Width(), picture.Height()));
        }
    }
    // The finished tiles go back over the same rectangle they were copied from.
    canvas.CopyRect(r, area.Canvas(), ui::Rect(0, 0, r.Width(), r.Height()));
}

// Every paint value of the layout with these paint inputs, in one pass: a choice names earlier
// values only.
std::vector<ui::TColor> SettledValues(const MarkupLayout& layout, const MarkupPaintInputs& paint,
                                      ui::TColor canvas_brush) {
    using Source = MarkupPaintValue::Source;
    using Test = MarkupPaintValue::Test;
    // Every entry starts as clNone and is filled in index order.
    std::vector<ui::TColor> settled(layout.values.size(), ui::clNone);
    for (std::size_t i = 0; i < layout.values.size(); ++i) {
        const MarkupPaintValue& v = layout.values[i];
        const bool hovered = v.anchor == paint.hover_anchor;
        // When hover style is off every anchor counts as decorated; when it is on, only the
        // hovered anchor does.
        const bool decorated = !paint.hover_style || hovered;
        switch (v.source) {
        case Source::Fixed:
            settled[i] = v.value;
            break;
        case Source::UrlColor:
            settled[i] = paint.url_color;
            break;
        case Source::HoverColor:
            settled[i] = paint.hover_color;
            break;
        case Source::HoverFontColor:
            settled[i] = paint.hover_font_color;
            break;
        case Source::CanvasBrush:
            settled[i] = canvas_brush;
            break;
        case Source::Choice: {
            bool yes = false;
            switch (v.test) {
            case Test::Selected:
                yes = paint.selected;
                break;
            case Test::Blink:
                yes = paint.blink;
                break;
            case Test::Decorated:
                yes = decorated;
                break;
            case Test::HoverFont:
                // True only when hover style is on, this value's anchor is hovered and a hover
                // font colour is given.
                yes = paint.hover_style && hovered && paint.hover_font_color != ui::clNone;
                break;
            case Test::HoverBrush:
                yes = decorated && paint.hover_color != ui::clNone;
                break;
            case Test::Focused:
                // Values are matched against focus_anchor + 1; for example, focus_anchor 0 matches
                // anchor 1. A negative focus_anchor matches nothing.
                yes = paint.focus_anchor >= 0 && v.anchor == paint.focus_anchor + 1;
                break;
            }
            // For example, a Blink choice with when_true 2 and when_false 5 copies settled[2]
            // while blink is on, and settled[5] otherwise.
            settled[i] = settled[static_cast<std::size_t>(yes ? v.when_true : v.when_false)];
            break;
        }
        }
    }
    return settled;
}

}  // namespace

std::vector<MarkupOp> MarkupLayout::PaintedOps(const MarkupPaintInputs& paint, ui::TColor canvas_brush) const {
    const std::vector<ui::TColor> settled = SettledValues(*this, paint, canvas_brush);
    auto value = [&](MarkupValueRef ref) { return settled[static_cast<std::size_t>(ref)]; };
    auto given = [](MarkupValueRef ref) { return ref != MarkupValueRef::None; };
    std::vector<MarkupOp> painted;
    // At most one copy is made per op, so a single reservation covers every case.
    painted.reserve(ops.size());
    for (const MarkupOp& op : ops) {
        // An op whose shown value settles to 0 is left out of the painted list entirely.
        if (given(op.shown_value) && value(op.shown_value) == 0) continue;
        MarkupOp& p = painted.emplace_back(op);
        if (given(op.color_value)) p.font.color = value(op.color_value);
        if (given(op.background_value)) p.background = value(op.background_value);
        if (given(op.underline_value)) {
            // Any non-zero settled value turns underline on; 0 turns it off, whatever the font
            // style says.
            if (value(op.underline_value) != 0)
                p.font.style.Include(ui::TFontStyle::fsUnderline);
            else
                p.font.style.Exclude(ui::TFontStyle::fsUnderline);
        }
    }
    return painted;
}

void MarkupLayout::Paint(ui::TCanvas& canvas, const MarkupPaintInputs& options) const {
    ui::TCanvasToolsGuard saved(canvas);
    // The hit test finds the image under options.point, so that picture can be drawn from its
    // alternate source.
    const MarkupHit under_point = HitTest(options.point);
    const int image_under_point = under_point.image_under_point;
    // The canvas brush colour is read once, before any op changes it, so CanvasBrush values use
    // the colour the canvas had when painting started.
    for (const MarkupOp& op : PaintedOps(options, canvas.Brush().Color())) {
        switch (op.kind) {
        case MarkupOpKind::Fill:
            canvas.Brush().SetColor(op.color);
            canvas.FillRect(op.rect);
            break;
        case MarkupOpKind::Gradient:
            GradientFill(canvas, op.color, op.color_to, op.horizontal, op.rect, 64, ui::clNone);
            break;
        case MarkupOpKind::Text:
            DrawText(canvas, op, options);
            break;
        case MarkupOpKind::Picture: {
            // The alternate source is resolved again on each paint. If it does not resolve, the
            // op's own picture is drawn instead.
            if (op.image_number == image_under_point && !op.alt_source.empty()) {
                const MarkupPicture alt = ResolveMarkupPicture(op.alt_source, sources);
                if (alt.kind != MarkupPictureKind::None) {
                    DrawPictureAt(canvas, alt, op.rect, op.stretch, sources, options);
                    break;
                }
            }
            DrawPictureAt(canvas, op.picture, op.rect, op.stretch, sources, options);
            break;
        }
        case MarkupOpKind::TiledPicture:
            DrawTiled(canvas, op);
            break;
        // A rule is a single one-pixel line along the top edge, from Left to Right.
        case MarkupOpKind::Rule:
            SetSolidPen(canvas, op.color);
            canvas.MoveTo(op.rect.Left, op.rect.Top);
            canvas.LineTo(op.rect.Right, op.rect.Top);
            break;
        case MarkupOpKind::Bullet:
            canvas.Brush().SetColor(op.color);
            // A circle is filled by the brush and outlined by the pen in the same colour; a square
            // is only filled.
            if (op.circle) {
                SetSolidPen(canvas, op.color);
                canvas.Ellipse(op.rect);
            } else {
                canvas.FillRect(op.rect);
            }
            break;
        case MarkupOpKind::FocusRect:
            canvas.DrawFocusRect(op.rect);
            break;
        }
    }
}

}  // namespace markup

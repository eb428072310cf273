/*
 * Drawing helpers for the markup renderer. GradientFill paints a stepped gradient as solid
 * stripes. DrawShellIcon measures a desktop icon and, if asked, draws it: straight onto the
 * canvas, or for printing onto a white bitmap that DrawScaledBitmap then stretches.
 */
#include "controls/markup/markup_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/ui/controls/shell_icons.h"
#include "platform/ui/core/sysutils.h"

namespace markup {

namespace {

// The whole text as a non-negative decimal number.
bool WholeNumber(const std::string& text, int& value) {
    // At most nine digits are accepted, so the value always fits in an int.
    if (text.empty() || text.size() > 9) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

ui::TSize DrawShellIcon(ui::TCanvas& canvas, int x, int y, bool large, bool draw, bool print, double factor,
                        const std::string& name) {
    const ui::TSize size = ui::ShellIconSize(large);
    // With draw false the call only measures.
    if (!draw) return size;
    int index = 0;
    // A name of digits only, e.g. "12", picks stock icon 12; anything else, e.g. "a.txt", is
    // treated as a file name.
    const bool stock = WholeNumber(name, index);
    auto draw_on = [&](ui::TCanvas& target, int tx, int ty) {
        if (stock)
            ui::DrawShellStockIcon(target, tx, ty, large, index);
        else
            ui::DrawShellFileIcon(target, tx, ty, large, name);
    };
    if (!print) {
        draw_on(canvas, x, y);
        return size;
    }
    // When printing, the icon is drawn at its natural size on white, then scaled by factor. The
    // returned size stays unscaled.
    ui::TBitmap bitmap;
    bitmap.SetSize(size.cx, size.cy);
    bitmap.Canvas().Brush().SetColor(ui::clWhite);
    bitmap.Canvas().FillRect(ui::Rect(0, 0, size.cx, size.cy));
    draw_on(bitmap.Canvas(), 0, 0);
    DrawScaledBitmap(canvas,
                     ui::Bounds(x, y, static_cast<int>(std::lround(size.cx * factor)),
                                static_cast<int>(std::lround(size.cy * factor))),
                     bitmap);
    return size;
}

void GradientFill(ui::TCanvas& canvas, ui::TColor start, ui::TColor end, bool horizontal, const ui::TRect& rect,
                  int steps, ui::TColor border) {
    // A zero or negative step count is painted as one solid stripe.
    if (steps <= 0) steps = 1;
    // ColorToRGB turns system colours into plain RGB before the channels are split.
    const ui::TColor from = ui::ColorToRGB(start);
    const ui::TColor to = ui::ColorToRGB(end);
    const int origin = horizontal ? rect.Left : rect.Top;
    const int far_edge = horizontal ? rect.Right : rect.Bottom;
    // For a width of 100 and 3 steps, stripe is 33.33 and whole is 33. The stripes are [0,34),
    // [33,67) and [67,100): each overlaps the next by one pixel and the last is clipped at the far
    // edge.
    const double stripe = static_cast<double>(far_edge - origin) / steps;
    const int whole = static_cast<int>(stripe);
    auto channel = [&](std::uint8_t a, std::uint8_t b, int i) {
        // Uses i/steps, so the last stripe stops one step short of end. From 0 to 255 in 3 steps
        // the channel gives 0, 85 and 170.
        return static_cast<std::uint8_t>(a + ui::Round(static_cast<double>(i) * (b - a) / steps));
    };
    for (int i = 0; i < steps; ++i) {
        const ui::TColor colour =
            ui::MakeColor(channel(ui::RedOf(from), ui::RedOf(to), i), channel(ui::GreenOf(from), ui::GreenOf(to), i),
                          channel(ui::BlueOf(from), ui::BlueOf(to), i));
        const int a = origin + static_cast<int>(ui::Round(i * stripe));
        const int b = std::min(far_edge, a + whole + 1);
        // When the rectangle is narrower than the step count some stripes come out empty and are
        // skipped.
        if (b <= a) continue;
        canvas.Pen().SetColor(colour);
        canvas.Brush().SetColor(colour);
        if (horizontal)
            canvas.Rectangle(a, rect.Top, b, rect.Bottom);
        else
            canvas.Rectangle(rect.Left, a, rect.Right, b);
    }
    if (border != ui::clNone) {
        // FrameRect draws with the brush colour, so the border is set on the brush.
        canvas.Brush().SetColor(border);
        canvas.FrameRect(rect);
    }
}

void DrawScaledBitmap(ui::TCanvas& canvas, const ui::TRect& dest, const ui::TBitmap& bitmap) {
    // The whole source bitmap is stretched into dest.
    canvas.CopyImage(dest, bitmap.Image(), ui::Rect(0, 0, bitmap.Width(), bitmap.Height()));
}

}  // namespace markup

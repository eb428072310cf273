// How a panel draws itself: body background, border, bevels, picture and text, the caption
// bar with its shade, shape and buttons, the status bar and the size grip, in that order.
#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

#include "controls/markup/markup_renderer.h"
#include "controls/panel/caption_shade.h"
#include "controls/panel/fine_panel.h"
#include "controls/panel/gradients.h"
#include "platform/theme/visual_styles.h"
#include "platform/ui/controls/imagelist.h"
#include "platform/ui/graphics/frames.h"
#include "platform/ui/graphics/regions.h"
#include "platform/ui/graphics/rotated_text.h"

namespace panel {

using ui::TColor;
using ui::TRect;

namespace {

// Window parts of the visual style, all drawn in state 1.
constexpr int kWindowCaptionPart = 1;
constexpr int kWindowMinButtonPart = 15;
constexpr int kWindowMaxButtonPart = 17;
constexpr int kWindowCloseButtonPart = 18;
constexpr int kWindowPartState = 1;
// Corners of the rounded caption shapes.
constexpr int kCaptionCorner = 32;

// The caption text on the left runs upwards: a font turned by -270 degrees.
constexpr int kLeftCaptionEscapement = -2700;
constexpr int kLeftCaptionOrientation = 30;

// Opens the visual style's "window" class data on every call and frees it on return. When no data
// can be opened, nothing is drawn and the caller gets no sign of it.
void DrawThemePart(ui::TCanvas& canvas, int part, const TRect& rect) {
    std::unique_ptr<theme::ThemeData> data = theme::CurrentVisualStyles().OpenThemeData("window");
    if (data) data->DrawThemeBackground(canvas, part, kWindowPartState, rect);
}

// The pen stays at (x1, y1) afterwards. The status bar's bevel relies on this: it continues each
// edge with a bare LineTo from where this call stopped.
void Line(ui::TCanvas& canvas, int x0, int y0, int x1, int y1) {
    canvas.MoveTo(x0, y0);
    canvas.LineTo(x1, y1);
}

// A glyph drawn with its automatic transparent colour left out.
void DrawGlyph(ui::TCanvas& canvas, const ui::TBitmap& glyph, int x, int y) {
    // A glyph with no picture draws nothing. The key colour is passed by address so that the copy
    // skips every pixel of that colour.
    if (glyph.Empty()) return;
    const TColor key = glyph.TransparentColor();
    canvas.CopyImage(ui::Bounds(x, y, glyph.Width(), glyph.Height()), glyph.Image(),
                     TRect{0, 0, glyph.Width(), glyph.Height()}, &key);
}

// Part `source` of `bitmap` stretched into `dest`.
void StretchPart(ui::TCanvas& canvas, const ui::TBitmap& bitmap, const TRect& dest, const TRect& source) {
    // Either rectangle can come out empty, for example when a caption picture is as wide as the
    // bar and no room is left to stretch into. In that case nothing is copied.
    if (dest.IsEmpty() || source.IsEmpty()) return;
    canvas.CopyImage(dest, bitmap.Image(), source);
}

// The brush style is set again because other steps leave it clear, such as the border rectangle.
// ColorToRGB turns system colours into concrete ones before filling.
void FillSolid(ui::TCanvas& canvas, const TRect& r, TColor color) {
    canvas.Brush().SetStyle(ui::TBrushStyle::bsSolid);
    canvas.Brush().SetColor(ui::ColorToRGB(color));
    canvas.FillRect(r);
}

}  // namespace

// The shade bitmap takes the caption's own orientation. On a 200 x 100 panel with a 20-pixel
// caption, a top caption gets a 200 x 20 shade and a left caption gets a 20 x 100 one. Invalidate
// lets the next paint draw the new shade.
void TCustomFinePanel::RenderCaptionShade() {
    const bool on_left = caption_->Position() == TCaptionPosition::cpLeft;
    CaptionShadeSpec spec;
    spec.type = caption_->ShadeType();
    spec.color = caption_->Color();
    spec.light = caption_->ShadeLight();
    spec.grain = caption_->ShadeGrain();
    spec.caption_on_left = on_left;
    // A new sequence each time: two renders of a noisy shade differ.
    std::mt19937 random(
        static_cast<std::mt19937::result_type>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    RenderShade(shade_, on_left ? caption_->Height() : Width(), on_left ? Height() : caption_->Height(), spec, random);
    Invalidate();
}

// The caller chooses word wrap: the body wraps unless Ellipsis is set, while the caption and
// status texts never wrap. The image list, picture container and picture cache all go in, so
// picture tags can be resolved from any of them.
markup::MarkupLayoutInputs TCustomFinePanel::MarkupInputs(const std::string& text, const TRect& rect, bool word_wrap) {
    markup::MarkupLayoutInputs inputs;
    inputs.text = text;
    inputs.rect = rect;
    inputs.pictures.images = images_;
    inputs.pictures.container = picture_container_;
    inputs.pictures.cache = &picture_cache_;
    inputs.line_spacing = line_spacing_;
    inputs.word_wrap = word_wrap;
    return inputs;
}

// hover_anchor picks which anchor number is drawn in the hover colours; -1 highlights none.
markup::MarkupPaintInputs TCustomFinePanel::MarkupPaint(int hover_anchor) const {
    markup::MarkupPaintInputs paint;
    paint.shadow_color = shadow_color_;
    paint.hover_font_color = hover_font_color_;
    paint.hover_color = hover_color_;
    paint.url_color = url_color_;
    paint.hover_style = hover_;
    paint.shadow_offset = shadow_offset_;
    paint.hover_anchor = hover_anchor;
    return paint;
}

// The inherited paint runs first, and the whole panel is then drawn over it.
void TCustomFinePanel::Paint() {
    ui::TCustomPanel::Paint();
    ui::TCanvas& canvas = Canvas();
    if (!buffered_) {
        PaintPanel(canvas);
        return;
    }
    // Everything goes into a picture of the client size first and reaches the screen in one copy.
    // Each paint covers the whole picture, so it is made anew only when the size changes.
    if (buffer_.Width() != Width() || buffer_.Height() != Height()) buffer_.SetSize(Width(), Height());
    // This gives the buffer the screen canvas's font, as an unbuffered paint would have. Only the
    // client rectangle of the buffer is copied back.
    buffer_.Canvas().SetFont(canvas.Font());
    PaintPanel(buffer_.Canvas());
    canvas.CopyRect(ClientRect(), buffer_.Canvas(), ClientRect());
}

// The parts are painted in this order so that each covers the one before: body, caption bar,
// caption buttons, caption text, status bar, size grip.
void TCustomFinePanel::PaintPanel(ui::TCanvas& canvas) {
    ui::TCanvasToolsGuard tools(canvas);
    const PanelLayout& layout = Layout();
    PaintBody(canvas, layout);
    if (caption_->Visible()) {
        PaintCaption(canvas, layout);
        PaintCaptionButtons(canvas, layout);
        // The caption text.
        canvas.SetFont(caption_->Font());
        // A top caption is drawn from its kept markup layout, with the hovered caption anchor
        // shown. A left caption is drawn as plain text turned upwards, so its markup is stripped
        // and no anchor is highlighted. It starts at the text rectangle's bottom-left because the
        // text runs up from there.
        if (caption_->Position() == TCaptionPosition::cpTop) {
            caption_markup_.ForPainting(canvas, MarkupInputs(caption_->Text(), layout.caption_text, false))
                .Paint(canvas, MarkupPaint(caption_anchor_));
        } else {
            const ui::TLogFont font = ui::LogFontOf(caption_->Font(), kLeftCaptionEscapement, kLeftCaptionOrientation);
            ui::RotatedTextOut(canvas, font, layout.caption_text.Left, layout.caption_text.Bottom, layout.caption_text,
                               markup::MarkupToPlainText(caption_->Text()), caption_->Font().Color());
        }
    }
    if (status_bar_->Visible()) PaintStatusBar(canvas, layout);
    if (layout.show_grip) PaintSizeGrip(canvas, layout);
    // The handler draws on the canvas painted on, so what it adds shows buffered or not.
    if (OnPaint) OnPaint(this, canvas, ClientRect());
}

// The background is picked by colour. With ColorTo set to none, it is a solid fill of Color. With
// ColorTo set but ColorMirror none, it is a two-colour gradient in 64 steps. With both set, it is
// the two-part gradient of all four colours.
void TCustomFinePanel::PaintBody(ui::TCanvas& canvas, const PanelLayout& layout) {
    const TRect client = layout.client;
    const bool horizontal = gradient_direction_ == TGradientDirection::gdHorizontal;
    if (color_to_ == ui::clNone) {
        FillSolid(canvas, client, Color());
    } else if (color_mirror_ == ui::clNone) {
        DrawGradient(canvas, Color(), color_to_, horizontal, client, 64);
    } else {
        DrawMirrorGradient(canvas, client, Color(), color_to_, color_mirror_, color_mirror_to_, horizontal, ui::clNone);
    }

    // A border needs both a colour and a non-zero BorderWidth. With the shadow on, the rectangle
    // loses two pixels at the right and bottom. For a 0,0,100,50 client, r becomes 0,0,98,48, and
    // the two shadow lines fall at x = 98 and 99 and y = 48 and 49, still inside the client.
    if (border_color_ != ui::clNone && BorderWidth() != 0) {
        TRect r = client;
        if (border_shadow_) {
            r.Right -= 2;
            r.Bottom -= 2;
        }
        canvas.Brush().SetStyle(ui::TBrushStyle::bsClear);
        canvas.Pen().SetWidth(1);
        canvas.Pen().SetColor(ui::ColorToRGB(border_color_));
        canvas.Rectangle(r);
        if (border_shadow_) {
            // Two lines just outside the border's right and bottom edges, each fading further
            // into the button face, starting one pixel further along than the one inside it.
            canvas.Pen().SetColor(MixColors(border_color_, ui::clBtnFace, 50));
            Line(canvas, r.Right, r.Top + 1, r.Right, r.Bottom + 1);
            Line(canvas, r.Left + 1, r.Bottom, r.Right + 1, r.Bottom);
            canvas.Pen().SetColor(MixColors(border_color_, ui::clBtnFace, 20));
            Line(canvas, r.Right + 1, r.Top + 2, r.Right + 1, r.Bottom + 2);
            Line(canvas, r.Left + 2, r.Bottom + 1, r.Right + 2, r.Bottom + 1);
        }
    }

    // The same rectangle is passed to the outer bevel and then to the inner one.
    TRect frame = client;
    if (BevelOuter() != ui::TBevelCut::bvNone) {
        const ui::TBevelColors c = ui::BevelColors(BevelOuter());
        ui::Frame3D(canvas, frame, ui::ColorToRGB(c.top_left), ui::ColorToRGB(c.bottom_right), BevelWidth());
        // Without a border colour, the outer bevel gets a further one-pixel frame in the panel's
        // own colour.
        if (border_color_ == ui::clNone)
            ui::Frame3D(canvas, frame, ui::ColorToRGB(Color()), ui::ColorToRGB(Color()), 1);
    }
    if (BevelInner() != ui::TBevelCut::bvNone) {
        const ui::TBevelColors c = ui::BevelColors(BevelInner());
        ui::Frame3D(canvas, frame, ui::ColorToRGB(c.top_left), ui::ColorToRGB(c.bottom_right), BevelWidth());
    }

    // The clip keeps the picture and the body text inside the body rectangle, off the caption and
    // the status bar, until the function returns.
    ui::TClipScope clip(canvas, ui::TRegion::Rect(layout.body));
    const TRect body = layout.body;
    if (!background_->Empty()) {
        const ui::TPoint at = layout.picture_at;
        // A stretched picture fills the body. A tiled one repeats from picture_at in steps of its
        // own size until it passes the panel's width and height, and the clip trims the last row
        // and column. For example, a 64 x 64 picture on a 300 x 200 panel from (0,0) gives five
        // columns and four rows. Every other position draws the picture once at the point the
        // layout worked out.
        if (background_position_ == TBackGroundPosition::bpStretched) {
            canvas.StretchDraw(body, *background_);
        } else if (background_position_ == TBackGroundPosition::bpTiled) {
            const int pw = background_->Width();
            const int ph = background_->Height();
            // A picture with zero width or height is skipped: a step of zero would never advance
            // the loop.
            if (pw > 0 && ph > 0) {
                for (int y = at.Y; y < Height(); y += ph) {
                    for (int x = at.X; x < Width(); x += pw) canvas.Draw(x, y, *background_);
                }
            }
        } else {
            canvas.Draw(at.X, at.Y, *background_);
        }
    }
    canvas.SetFont(Font());
    body_markup_.ForPainting(canvas, MarkupInputs(text_, layout.text, !ellipsis_))
        .Paint(canvas, MarkupPaint(body_anchor_));
}

void TCustomFinePanel::PaintCaption(ui::TCanvas& canvas, const PanelLayout& layout) {
    // A collapsed panel's bar uses CloseColor in place of Color. The pen takes the same colour so
    // that the plain rectangle has no visible outline.
    const TColor bar_color = ui::ColorToRGB(collaps_ ? caption_->CloseColor() : caption_->Color());
    canvas.Brush().SetStyle(ui::TBrushStyle::bsSolid);
    canvas.Brush().SetColor(bar_color);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetColor(bar_color);
    const TShadeType type = caption_->ShadeType();
    // Every shade type except stNormal is drawn by PaintCaptionBar. The one exception is
    // stXPCaption without active visual styles, which falls back to the plain fill below.
    if (type != TShadeType::stNormal && (type != TShadeType::stXPCaption || Themed())) {
        PaintCaptionBar(canvas, layout.caption_bar);
        return;
    }
    TRect r = layout.caption_bar;
    // A left caption runs the panel's full height. With the border shadow on, its bar stops three
    // pixels short so it ends above the shadow lines.
    if (caption_->Position() == TCaptionPosition::cpLeft && border_shadow_) r.Bottom -= 3;
    // The gradient starts from the caption's Color even when the panel is collapsed. Only the
    // solid fill uses CloseColor.
    if (caption_->ColorTo() == ui::clNone) {
        canvas.Rectangle(r);
    } else {
        DrawGradient(canvas, caption_->Color(), caption_->ColorTo(),
                     caption_->GradientDirection() == TGradientDirection::gdHorizontal, r, 64);
    }
}

void TCustomFinePanel::PaintCaptionBar(ui::TCanvas& canvas, TRect rect) {
    const TShadeType type = caption_->ShadeType();
    if (type == TShadeType::stXPCaption) {
        // The themed caption is drawn one pixel larger on each side than the bar.
        if (Themed()) DrawThemePart(canvas, kWindowCaptionPart, ui::InflateRect(rect, 1));
        return;
    }
    const bool on_top = caption_->Position() == TCaptionPosition::cpTop;
    // stBitmap stretches the whole picture over the bar. The stretch types draw the picture once
    // at full size and fill the rest of the bar by stretching a thin strip of it. The min and max
    // calls keep that strip within pictures narrower than two or three pixels.
    if (type == TShadeType::stBitmap || type == TShadeType::stBitmapRStretch || type == TShadeType::stBitmapLStretch) {
        const ui::TBitmap& picture = caption_->Background();
        if (picture.Empty()) return;
        const int pw = picture.Width();
        const int ph = picture.Height();
        if (type == TShadeType::stBitmap) {
            canvas.StretchDraw(rect, picture);
        } else if (type == TShadeType::stBitmapLStretch) {
            // On a top caption, the picture sits at the panel's right end, and its first two
            // columns are stretched over the space to its left. On a 200-wide panel with a 50-wide
            // picture, the picture starts at x = 150, and columns 0 to 1 cover rect.Left to 150.
            // On a left caption, the picture sits at the top, and its last three rows are
            // stretched down to the bottom.
            if (on_top) {
                const int x = std::max(0, Width() - pw);
                canvas.Draw(x, rect.Top, picture);
                StretchPart(canvas, picture, TRect{rect.Left, rect.Top, x, rect.Top + ph},
                            TRect{0, 0, std::min(2, pw), ph});
            } else {
                canvas.Draw(rect.Left, rect.Top, picture);
                StretchPart(canvas, picture, TRect{rect.Left, rect.Top + ph, rect.Left + pw, rect.Bottom},
                            TRect{0, std::max(0, ph - 3), pw, ph});
            }
        } else {
            // The mirror case: on a top caption, the picture sits at the left and its last three
            // columns are stretched to the right end. On a left caption, it sits at the bottom and
            // its first three rows are stretched up to the top.
            if (on_top) {
                canvas.Draw(rect.Left, rect.Top, picture);
                StretchPart(canvas, picture, TRect{rect.Left + pw, rect.Top, rect.Right, rect.Top + ph},
                            TRect{std::max(0, pw - 3), 0, pw, ph});
            } else {
                canvas.Draw(rect.Left, rect.Bottom - ph, picture);
                StretchPart(canvas, picture, TRect{rect.Left, rect.Top, rect.Left + pw, rect.Bottom - ph},
                            TRect{0, 0, pw, std::min(3, ph)});
            }
        }
        return;
    }

    // The shades: a shaped frame, then the pre-rendered shade clipped to the inside.
    const ui::TRegion client_region = ui::TRegion::Rect(ClientRect());
    ui::TRegion clip_region;
    // The rounded outline is drawn twice. It is grey where clipped to the lower half and white
    // where clipped to the upper half, so the top edge looks lit. A 20-pixel bar splits at Top +
    // 10.
    auto outline_halves = [&](const TRect& r) {
        const int half = r.Height() / 2;
        canvas.Pen().SetColor(ui::clGray);
        {
            ui::TClipScope lower(canvas, ui::TRegion::RoundRect(TRect{r.Left, r.Top + half, r.Right, r.Bottom},
                                                                kCaptionCorner, kCaptionCorner));
            ui::RoundRect(canvas, r, kCaptionCorner, kCaptionCorner);
        }
        canvas.Pen().SetColor(ui::clWhite);
        {
            ui::TClipScope upper(canvas, ui::TRegion::RoundRect(TRect{r.Left, r.Top, r.Right, r.Bottom - half},
                                                                kCaptionCorner, kCaptionCorner));
            ui::RoundRect(canvas, r, kCaptionCorner, kCaptionCorner);
        }
    };
    switch (caption_->Shape()) {
    // A raised rectangle gets grey bottom and right edges and white top and left ones. It then
    // shrinks by one pixel so the shade leaves those edges showing. A flat one has no edges, and
    // the shade fills the whole bar.
    case TCaptionShape::csRectangle:
        if (!caption_->Flat()) {
            canvas.Pen().SetColor(ui::clGray);
            Line(canvas, rect.Left, rect.Bottom - 1, rect.Right - 1, rect.Bottom - 1);
            Line(canvas, rect.Right - 1, rect.Top, rect.Right - 1, rect.Bottom);
            canvas.Pen().SetColor(ui::clWhite);
            Line(canvas, rect.Left, rect.Top, rect.Right - 1, rect.Top);
            Line(canvas, rect.Left, rect.Top, rect.Left, rect.Bottom - 1);
            rect = ui::InflateRect(rect, -1);
        }
        clip_region = ui::TRegion::Rect(rect);
        break;
    case TCaptionShape::csRounded:
        // Clipped to the client, an extra grey bottom line runs between points 16 pixels in from
        // each end. The shade then starts one pixel lower, inside the rounded shape.
        outline_halves(rect);
        {
            ui::TClipScope in_client(canvas, client_region);
            canvas.Pen().SetColor(ui::clGray);
            Line(canvas, rect.Left + 16, rect.Bottom - 1, rect.Right - 16, rect.Bottom - 1);
        }
        rect.Top += 1;
        clip_region = ui::TRegion::RoundRect(rect, kCaptionCorner, kCaptionCorner);
        break;
    // White runs from the top middle to the top-left corner and down the left side, then grey
    // along the bottom to 16 pixels short of the right end. This squares off the left half. The
    // clip joins the rounded shape with the left-half rectangle so the shade fills those square
    // corners too.
    case TCaptionShape::csSemiRounded:
        outline_halves(rect);
        {
            ui::TClipScope in_client(canvas, client_region);
            canvas.Pen().SetColor(ui::clWhite);
            canvas.MoveTo(rect.Left + rect.Width() / 2, rect.Top);
            canvas.LineTo(rect.Left, rect.Top);
            canvas.LineTo(rect.Left, rect.Bottom - 1);
            canvas.Pen().SetColor(ui::clGray);
            canvas.LineTo(rect.Right - 16, rect.Bottom - 1);
        }
        rect.Left += 1;
        rect.Top += 1;
        clip_region =
            ui::TRegion::RoundRect(rect, kCaptionCorner, kCaptionCorner)
                .Union(ui::TRegion::Rect(TRect{rect.Left, rect.Top, rect.Right - rect.Width() / 2, rect.Bottom - 1}));
        break;
    }
    // The shade is drawn from the possibly shifted top-left of rect. After a raised rectangle's
    // one-pixel shrink, the picture moves in by one pixel as well.
    ui::TClipScope clip(canvas, clip_region);
    canvas.Draw(rect.Left, rect.Top, shade_);
}

void TCustomFinePanel::PaintCaptionButtons(ui::TCanvas& canvas, const PanelLayout& layout) {
    const bool on_top = caption_->Position() == TCaptionPosition::cpTop;
    const CaptionButtonPlace& close = layout.close_button;
    // The layout decides each button's kind. A drawn close button is an X made of two diagonals
    // with a two-pixel pen. It uses the hover colour only while hot and when that colour is set,
    // and the pen width is then put back to one.
    switch (close.kind) {
    case CaptionButtonKind::Themed:
        DrawThemePart(canvas, kWindowCloseButtonPart, close.rect);
        break;
    case CaptionButtonKind::Glyph:
        DrawGlyph(canvas, collaps_ ? caption_->CloseMinGlyph() : caption_->CloseMaxGlyph(), close.rect.Left,
                  close.rect.Top);
        break;
    case CaptionButtonKind::Drawn: {
        const TColor hover = caption_->CloseButtonHoverColor();
        canvas.Pen().SetColor(ui::ColorToRGB(close_hot_ && hover != ui::clNone ? hover : caption_->CloseButtonColor()));
        canvas.Pen().SetWidth(2);
        const TRect& s = close.rect;
        Line(canvas, s.Left, s.Top, s.Right, s.Bottom);
        Line(canvas, s.Right, s.Top, s.Left, s.Bottom);
        canvas.Pen().SetWidth(1);
        break;
    }
    case CaptionButtonKind::None:
        break;
    }
    const CaptionButtonPlace& mm = layout.min_max_button;
    switch (mm.kind) {
    case CaptionButtonKind::Themed:
        // A collapsed panel shows the themed maximise part or MaxGlyph, which expands it. An
        // expanded one shows the minimise part or MinGlyph.
        DrawThemePart(canvas, collaps_ ? kWindowMaxButtonPart : kWindowMinButtonPart, mm.rect);
        break;
    case CaptionButtonKind::Glyph:
        DrawGlyph(canvas, collaps_ ? caption_->MaxGlyph() : caption_->MinGlyph(), mm.rect.Left, mm.rect.Top);
        break;
    case CaptionButtonKind::Drawn: {
        const TColor hover = caption_->MinMaxButtonHoverColor();
        const TColor c = ui::ColorToRGB(min_max_hot_ && hover != ui::clNone ? hover : caption_->MinMaxButtonColor());
        canvas.Pen().SetWidth(1);
        canvas.Pen().SetColor(c);
        canvas.Brush().SetStyle(ui::TBrushStyle::bsSolid);
        canvas.Brush().SetColor(c);
        const TRect& s = mm.rect;  // 6 x 6
        std::vector<ui::TPoint> triangle;
        // For a top caption that is expanded, with s at (10,10), the points are (10,14), (16,14)
        // and (13,11): a triangle whose apex points up.
        if (on_top) {
            // Collapsed: "expand", pointing down; expanded: "collapse", pointing up.
            triangle =
                collaps_ ? std::vector<ui::TPoint>{{s.Left, s.Top + 1}, {s.Right, s.Top + 1}, {s.Left + 3, s.Top + 4}}
                         : std::vector<ui::TPoint>{{s.Left, s.Top + 4}, {s.Right, s.Top + 4}, {s.Left + 3, s.Top + 1}};
        } else {
            // Collapsed: pointing right; expanded: pointing left.
            triangle =
                collaps_
                    ? std::vector<ui::TPoint>{{s.Left + 1, s.Top}, {s.Left + 1, s.Bottom}, {s.Left + 4, s.Top + 3}}
                    : std::vector<ui::TPoint>{{s.Left + 4, s.Top}, {s.Left + 4, s.Bottom}, {s.Left + 1, s.Top + 3}};
        }
        canvas.Polygon(triangle);
        break;
    }
    case CaptionButtonKind::None:
        break;
    }
}

void TCustomFinePanel::PaintStatusBar(ui::TCanvas& canvas, const PanelLayout& layout) {
    const TPanelStatusBar& bar = *status_bar_;
    const bool on_top = caption_->Position() == TCaptionPosition::cpTop;
    TRect r = layout.status_bar;
    // The background is a 40-step gradient when both colours are set, and a solid fill when only
    // Color is. Otherwise the bar is left unpainted, and what was drawn beneath shows through.
    if (bar.Color() != ui::clNone && bar.ColorTo() != ui::clNone) {
        DrawGradient(canvas, ui::ColorToRGB(bar.Color()), ui::ColorToRGB(bar.ColorTo()),
                     bar.GradientDirection() == TGradientDirection::gdHorizontal, r, 40);
    } else if (bar.Color() != ui::clNone) {
        FillSolid(canvas, r, bar.Color());
    }
    // The image needs both the layout's say-so and an image list. Without a list, the image is
    // skipped.
    if (layout.show_status_image && images_ != nullptr)
        images_->Draw(canvas, layout.status_image_at.X, layout.status_image_at.Y, bar.ImageIndex());
    canvas.SetFont(bar.Font());
    const TRect text = layout.status_text;
    // A top caption's status text is markup laid out horizontally. For a left caption, it is plain
    // text turned upwards, starting at the point the layout gives.
    if (on_top) {
        status_markup_.ForPainting(canvas, MarkupInputs(bar.Text(), text, false))
            .Paint(canvas, MarkupPaint(caption_anchor_));
    } else {
        const ui::TLogFont font = ui::LogFontOf(bar.Font(), kLeftCaptionEscapement, kLeftCaptionOrientation);
        ui::RotatedTextOut(canvas, font, layout.status_text_at.X, layout.status_text_at.Y, text,
                           markup::MarkupToPlainText(bar.Text()), bar.Font().Color());
    }
    if (bar.BorderStyle() != ui::TBorderStyle::bsNone && bar.BorderColor() != ui::clNone) {
        canvas.Brush().SetStyle(ui::TBrushStyle::bsClear);
        canvas.Pen().SetWidth(1);
        canvas.Pen().SetColor(ui::ColorToRGB(bar.BorderColor()));
        // The border spans the panel's whole width, or its whole height for a left caption, rather
        // than only the bar's rectangle.
        canvas.Rectangle(on_top ? TRect{0, r.Top, Width(), r.Bottom} : TRect{r.Left, 0, r.Right, Height()});
    }
    // The inner bevel has grey left and top edges and white bottom and right ones. Each LineTo
    // carries on from the end of the Line before it.
    if (bar.BevelInner()) {
        canvas.Pen().SetWidth(1);
        canvas.Pen().SetColor(ui::clGray);
        Line(canvas, r.Left, r.Bottom - 1, r.Left, r.Top);
        canvas.LineTo(r.Right, r.Top);
        canvas.Pen().SetColor(ui::clWhite);
        Line(canvas, r.Left, r.Bottom - 1, r.Right - 1, r.Bottom - 1);
        canvas.LineTo(r.Right - 1, r.Top);
    }
}

// Diagonal lines run from the grip corner. Each white one-pixel line sits one step further from
// the corner than a grey two-pixel line: grey at 3, 6/7 and 11, white at 4, 8 and 12. This gives
// three raised ridges.
void TCustomFinePanel::PaintSizeGrip(ui::TCanvas& canvas, const PanelLayout& layout) {
    const int right = layout.grip_corner.X;
    const int bottom = layout.grip_corner.Y;
    canvas.Pen().SetColor(ui::clGray);
    canvas.Pen().SetWidth(2);
    // The middle grey line reaches one pixel further left than it rises.
    const struct { int rise, run; } grey_lines[] = {{11, 11}, {6, 7}, {3, 3}};
    for (const auto& g : grey_lines) Line(canvas, right, bottom - g.rise, right - g.run, bottom);
    canvas.Pen().SetColor(ui::clWhite);
    canvas.Pen().SetWidth(1);
    for (int d : {12, 8, 4}) Line(canvas, right, bottom - d, right - d, bottom);
}

}  // namespace panel

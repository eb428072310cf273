/*
 * Paints a card list control: a background gradient, each listed card that touches the exposed
 * area, then grid lines and the control border. Paint clips the request to the canvas and either
 * draws in place or draws into a bitmap of just that area, so every lower method takes dx, dy
 * offsets that turn control coordinates into canvas coordinates. DrawCard paints the card body,
 * caption and frame, then calls DrawItemLabel and DrawItemValue for each item. DrawItemValue picks
 * a check box, picture, progress bar, text or rating pictures by the item's data type and template
 * settings. Card items and template items are matched by index, and settings come from the shared
 * s_ block.
 */
#include "controls/cardlist/card_painting.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "controls/cardlist/card_fill_painting.h"
#include "platform/ui/controls/controls.h"
#include "platform/ui/core/sysutils.h"
#include "platform/ui/graphics/draw_text.h"
#include "platform/ui/graphics/frames.h"

namespace cardlist {

using ui::TDrawTextFlags;
using ui::TRect;

namespace {

// Any alignment other than right or centre yields the left flag.
TDrawTextFlags Horizontal(TAlignment a) {
    switch (a) {
    case TAlignment::taRightJustify:
        return TDrawTextFlags::dtRight;
    case TAlignment::taCenter:
        return TDrawTextFlags::dtCenter;
    default:
        return TDrawTextFlags::dtLeft;
    }
}

// Any layout other than centre or bottom yields the top flag.
TDrawTextFlags Vertical(TTextLayout l) {
    switch (l) {
    case TTextLayout::tlCenter:
        return TDrawTextFlags::dtVCenter;
    case TTextLayout::tlBottom:
        return TDrawTextFlags::dtBottom;
    default:
        return TDrawTextFlags::dtTop;
    }
}

// Left edge of a w-wide box inside r; e.g. r from 10 to 110 with w=20 centred gives
// 10+(100-20)/2=50. Right-justify gives r.Right-w, which falls left of r.Left when w exceeds the
// width.
int AlignLeft(const TRect& r, int w, TAlignment a) {
    switch (a) {
    case TAlignment::taRightJustify:
        return r.Right - w;
    case TAlignment::taCenter:
        return r.Left + (r.Width() - w) / 2;
    default:
        return r.Left;
    }
}

// Vertical counterpart of AlignLeft; with centre, integer division drops an odd pixel, e.g. height
// 21 and h=10 gives r.Top+5.
int AlignTop(const TRect& r, int h, TTextLayout l) {
    switch (l) {
    case TTextLayout::tlCenter:
        return r.Top + (r.Height() - h) / 2;
    case TTextLayout::tlBottom:
        return r.Bottom - h;
    default:
        return r.Top;
    }
}

// Draws one bevel ring of the given width in the cut's colour pair; bvNone draws nothing and
// leaves r as it is.
void Bevel(ui::TCanvas& canvas, TRect& r, TBevelCut cut, int width) {
    if (cut == TBevelCut::bvNone) return;
    const ui::TBevelColors colors = ui::BevelColors(cut);
    ui::Frame3D(canvas, r, colors.top_left, colors.bottom_right, width);
}

// Yields null when there is no template or the index is out of range, so callers skip card items
// that have no matching template item.
const TFineCardTemplateItem* TemplateItem(const TFineCardTemplate* t, int index) {
    if (t == nullptr || index < 0 || index >= t->Items().Count()) return nullptr;
    return t->Items().Items(index);
}

}  // namespace

void CardPainter::Paint(ui::TCanvas& canvas, const TRect& client, const std::vector<int>& view_cards,
                        const TRect& exposed) const {
    // The exposed rectangle is limited to the canvas; nothing is drawn when they do not meet.
    const TRect area = ui::IntersectRect(exposed, TRect{0, 0, canvas.Width(), canvas.Height()});
    if (area.IsEmpty()) return;
    if (area == TRect{0, 0, canvas.Width(), canvas.Height()}) {
        PaintArea(canvas, client, view_cards, area, 0, 0);
        return;
    }
    // A part of the control: composed in a bitmap of that part and copied once, so nothing
    // outside it is touched and the result equals the same area of a full paint.
    ui::TBitmap part;
    part.SetSize(area.Width(), area.Height());
    // Shifting by -area.Left, -area.Top puts the area's top-left at bitmap (0,0); e.g. area
    // {50,20,150,80} gives a 100x60 bitmap, and a card edge at x=60 lands at x=10.
    PaintArea(part.Canvas(), client, view_cards, area, -area.Left, -area.Top);
    canvas.CopyRect(area, part.Canvas(), TRect{0, 0, area.Width(), area.Height()});
}

void CardPainter::PaintArea(ui::TCanvas& canvas, const TRect& client, const std::vector<int>& view_cards,
                            const TRect& area, int dx, int dy) const {
    ui::TCanvasToolsGuard guard(canvas);
    // The client background is painted only when a colour setting exists.
    if (s_.color != nullptr) PaintGradient(canvas, *s_.color, ui::OffsetRect(client, dx, dy));
    for (int index : view_cards) {
        // Stale or invalid indices in the view list are skipped rather than trusted.
        if (index < 0 || index >= cards_.Count()) continue;
        // HoverRect is in control coordinates, like area, and includes the frame, so a card whose
        // frame alone reaches into the area is still redrawn.
        if (ui::RectsOverlap(HoverRect(index), area)) DrawCard(canvas, index, dx, dy);
    }
    if (s_.show_grid_line && s_.grid_line_width > 0) {
        // Grid lines are filled bands centred on X, the way a wide pen centres its stroke.
        canvas.Brush().SetStyle(ui::TBrushStyle::bsSolid);
        canvas.Brush().SetColor(s_.grid_line_color);
        for (int i = 1; i <= s_.column_count; ++i) {
            const int x = i * s_.column_width + s_.scroll_offset;
            if (x < 0) continue;
            if (x > client.Right) break;
            // For a width of 3 the band runs from x-1 to x+2.
            const int left = x - s_.grid_line_width / 2;
            canvas.FillRect(
                ui::OffsetRect(TRect{left, s_.border_width, left + s_.grid_line_width, client.Bottom}, dx, dy));
        }
    }
    if (s_.border_width > 0 && s_.border_color != ui::clNone) {
        canvas.Brush().SetStyle(ui::TBrushStyle::bsClear);
        canvas.Pen().SetColor(s_.border_color);
        canvas.Pen().SetWidth(1);
        canvas.Pen().SetStyle(ui::TPenStyle::psSolid);
        // The border is border_width nested 1-pixel rectangles, the k-th inset by k, so it grows
        // inwards from the client edge.
        for (int k = 0; k < s_.border_width; ++k) {
            canvas.Rectangle(ui::OffsetRect(TRect{k, k, client.Right - k, client.Bottom - k}, dx, dy));
        }
    }
}

TRect CardPainter::HoverRect(int card_index) const {
    // The card's list rectangle grown on every side by its total frame width; the index must be
    // valid, as Paint checks before calling.
    TFineCard& card = *cards_.Items(card_index);
    return ui::InflateRect(card.ListRect, card.Appearance().TotalFrameWidth());
}

void CardPainter::DrawCard(ui::TCanvas& canvas, int card_index, int dx, int dy) const {
    TFineCard& card = *cards_.Items(card_index);
    // Cards that are not shown draw nothing, not even a frame.
    if (!card.Shown()) return;
    ui::TCanvasToolsGuard guard(canvas);
    TFineCardAppearance& look = card.Appearance();
    const TRect bounds = ui::OffsetRect(card.ListRect, dx, dy);
    const TRect caption = ui::OffsetRect(card.CaptionClientRect, dx, dy);

    // The body gradient goes first so the caption gradient covers its part of it.
    PaintGradient(canvas, look.Color(), bounds);
    PaintGradient(canvas, look.CaptionColor(), caption);

    canvas.Font().Assign(&look.CaptionFont());
    canvas.Brush().SetStyle(ui::TBrushStyle::bsClear);
    std::string text = card.Caption();
    // The caption_text callback may rewrite the caption, keyed by card index.
    if (s_.caption_text) s_.caption_text(card_index, text);
    // The inset keeps text clear of the caption border plus 2 pixels on each side.
    const int inset = look.CaptionBorderWidth() + 2;
    TRect text_rect{caption.Left + inset, caption.Top, caption.Right - inset, caption.Bottom};
    if (s_.images != nullptr && card.ImageIndex >= 0 && card.ImageIndex < s_.images->Count()) {
        // The image is centred on the template caption height when there is a template; e.g.
        // height 20 and a 16-pixel image gives caption.Top+2, and max(0) pins a taller image to
        // the top.
        const int caption_height = s_.card_template ? s_.card_template->CardCaptionHeight() : caption.Height();
        s_.images->Draw(canvas, text_rect.Left, caption.Top + std::max(0, (caption_height - s_.images->Height()) / 2),
                        card.ImageIndex);
        // Caption text starts 2 pixels after the image.
        text_rect.Left += s_.images->Width() + 2;
    }
    const TAlignment caption_alignment =
        s_.card_template ? s_.card_template->CardCaptionAlignment() : TAlignment::taLeftJustify;
    ui::DrawText(canvas, text, text_rect,
                 TDrawTextFlags::dtSingleLine | TDrawTextFlags::dtVCenter | TDrawTextFlags::dtEndEllipsis |
                     Horizontal(caption_alignment));

    // The frame lies outside the card: outer bevel, border, inner bevel, each moving inwards.
    const int bevel = look.BevelWidth();
    // The frame starts margin pixels outside the card; e.g. border 1, bevel width 2 and both
    // bevels set give 5.
    int margin = look.BorderWidth();
    if (look.BevelOuter() != TBevelCut::bvNone) margin += bevel;
    if (look.BevelInner() != TBevelCut::bvNone) margin += bevel;
    TRect frame = ui::InflateRect(bounds, margin);
    Bevel(canvas, frame, look.BevelOuter(), bevel);
    ui::Frame3D(canvas, frame, look.BorderColor(), look.BorderColor(), look.BorderWidth());
    Bevel(canvas, frame, look.BevelInner(), bevel);

    // The caption border is CaptionBorderWidth nested 1-pixel rectangles inside the caption;
    // clNone turns it off.
    if (look.CaptionBorderColor() != ui::clNone) {
        canvas.Pen().SetColor(look.CaptionBorderColor());
        canvas.Pen().SetWidth(1);
        canvas.Pen().SetStyle(ui::TPenStyle::psSolid);
        canvas.Brush().SetStyle(ui::TBrushStyle::bsClear);
        for (int k = 0; k < look.CaptionBorderWidth(); ++k) {
            canvas.Rectangle(caption.Left + k, caption.Top + k, caption.Right - k, caption.Bottom - k);
        }
    }

    const int count = card.Items().Count();
    for (int i = 0; i < count; ++i) {
        const TFineCardTemplateItem* ti = TemplateItem(s_.card_template, i);
        TFineCardItem& item = *card.Items().Items(i);
        // An item is drawn only when its template item exists, is visible, and the card item is
        // not hidden.
        if (ti == nullptr || !ti->Visible() || item.Hidden) continue;
        // Custom-draw items go to the draw_item callback, except at design time where they are
        // drawn normally; with no callback such items stay blank.
        if (!ti->CustomDraw() || s_.design_time) {
            DrawItemLabel(canvas, card, i, dx, dy);
            DrawItemValue(canvas, card, card_index, i, dx, dy);
        } else if (s_.draw_item) {
            s_.draw_item(card, item, canvas, ui::OffsetRect(item.ItemClientRect, dx, dy));
        }
    }

    // At design time the focus goes to the first visible template item; otherwise to the card's
    // ItemIndex when show_focus is set and the index is in range.
    int focus = -1;
    if (s_.design_time) {
        for (int i = 0; i < count && focus < 0; ++i) {
            const TFineCardTemplateItem* ti = TemplateItem(s_.card_template, i);
            if (ti != nullptr && ti->Visible()) focus = i;
        }
    } else if (count > 0 && s_.show_focus && card.ItemIndex() >= 0 && card.ItemIndex() < count) {
        focus = card.ItemIndex();
    }
    // The focus frame spans the card width less 1 pixel per side and the label height plus 1 pixel
    // above and below, and appears only while the control has focus or the editor is open.
    if (focus >= 0 && (s_.focused || s_.editor_open)) {
        const TRect label = ui::OffsetRect(card.Items().Items(focus)->LabelClientRect, dx, dy);
        ui::DrawFocusFrame(canvas, TRect{bounds.Left + 1, label.Top - 1, bounds.Right - 1, label.Bottom + 1},
                           s_.focus_color);
    }
}

void CardPainter::DrawItemLabel(ui::TCanvas& canvas, TFineCard& card, int item_index, int dx, int dy) const {
    const TFineCardTemplateItem* ti = TemplateItem(s_.card_template, item_index);
    if (ti == nullptr) return;
    ui::TCanvasToolsGuard guard(canvas);
    TFineCardItem& item = *card.Items().Items(item_index);
    std::string text = ti->Caption();
    // A design-time placeholder stands in for an empty label.
    if (text.empty() && s_.design_time) text = kEmptyItemCaptionText;
    TRect r = ui::OffsetRect(item.LabelClientRect, dx, dy);
    const TFineCardAppearance& look = card.Appearance();
    // The card's label font replaces the template's caption font when ReplaceLabelFont is set.
    canvas.Font().Assign(look.ReplaceLabelFont() ? &look.ItemLabelFont() : &ti->CaptionFont());
    if (ti->CaptionColor() != ui::clNone) {
        canvas.Brush().SetColor(ti->CaptionColor());
        canvas.FillRect(r);
    }
    canvas.Brush().SetStyle(ui::TBrushStyle::bsClear);
    ui::DrawText(canvas, text, r,
                 TDrawTextFlags::dtSingleLine | TDrawTextFlags::dtEndEllipsis | Horizontal(ti->CaptionAlignment()) |
                     Vertical(ti->CaptionLayout()));
}

// A size-by-size square placed in rect by the same alignment rules as text.
TRect CardPainter::ItemCheckBoxRect(const TRect& rect, TAlignment alignment, TTextLayout layout, int size) {
    const int top = AlignTop(rect, size, layout);
    const int left = AlignLeft(rect, size, alignment);
    return ui::Bounds(left, top, size, size);
}

// The cell is the active picture's width plus 2 by its height, widened or heightened by the
// inactive picture where larger; e.g. active 16x16 and inactive 20x12 give 20x16. A missing or
// empty picture adds nothing.
ui::TSize RatingCellSize(const ui::TPicture* active, const ui::TPicture* inactive) {
    ui::TSize size;
    const ui::TGraphic* on = active ? active->Graphic() : nullptr;
    const ui::TGraphic* off = inactive ? inactive->Graphic() : nullptr;
    if (on != nullptr && !on->Empty()) size = ui::TSize{on->Width() + 2, on->Height()};
    if (off != nullptr && !off->Empty()) {
        size.cx = std::max(size.cx, off->Width());
        size.cy = std::max(size.cy, off->Height());
    }
    return size;
}

ui::TSize CardPainter::RatingPictureSize() const { return RatingCellSize(s_.rating_active, s_.rating_inactive); }

void CardPainter::DrawPicture(ui::TCanvas& canvas, const TFineCardTemplateItem& ti, const ui::TGraphic& graphic,
                              const TRect& value) const {
    const int pw = graphic.Width();
    const int ph = graphic.Height();
    // Draws `graphic` scaled into `target`, cut to the value rectangle. A cut picture, and a
    // transparent one, goes through a bitmap of its visible part; transparency keys on that
    // bitmap's corner pixel.
    auto draw = [&](const TRect& target, bool transparent) {
        // Only the part of target inside the value rectangle is drawn.
        const TRect visible = ui::IntersectRect(target, value);
        if (visible.IsEmpty()) return;
        // An uncut opaque picture is stretched straight onto the canvas with no bitmap.
        if (visible == target && !transparent) {
            canvas.StretchDraw(target, graphic);
            return;
        }
        ui::TBitmap part;
        part.SetSize(visible.Width(), visible.Height());
        // The whole target is stretched into the bitmap, shifted so its visible part lands at the
        // origin.
        part.Canvas().StretchDraw(ui::OffsetRect(target, -visible.Left, -visible.Top), graphic);
        if (transparent) {
            part.SetTransparentMode(ui::TTransparentMode::tmAuto);
            part.SetTransparent(true);
        }
        canvas.Draw(visible.Left, visible.Top, part);
    };
    switch (ti.ImageSize()) {
    case TFineCardImageSize::isOriginal: {
        // Transparency applies only to a picture cut at the value rectangle's edge.
        const TRect target =
            ui::Bounds(AlignLeft(value, pw, ti.ValueAlignment()), AlignTop(value, ph, ti.ValueLayout()), pw, ph);
        // The picture keeps its natural size and is placed by the value alignment and layout.
        draw(target, ti.TransparentImage() && ui::IntersectRect(target, value) != target);
        break;
    }
    case TFineCardImageSize::isStretched:
        draw(value, false);
        break;
    case TFineCardImageSize::isStretchedProp: {
        int w = value.Width();
        // The picture first fills the width; e.g. a 200x100 value and a 50x40 picture give h=160,
        // too tall, so it becomes 125x100 placed horizontally. When it fits it is placed
        // vertically instead. A zero picture dimension leaves the other measure unscaled.
        int h = pw != 0 ? static_cast<int>(ui::Round(static_cast<double>(w) / pw * ph)) : ph;
        int left = value.Left;
        int top = value.Top;
        if (h > value.Height()) {
            if (ph != 0) w = static_cast<int>(ui::Round(static_cast<double>(value.Height()) / ph * pw));
            h = value.Height();
            left = AlignLeft(value, w, ti.ValueAlignment());
        } else {
            top = AlignTop(value, h, ti.ValueLayout());
        }
        // A picture scaled to zero width or height is not drawn.
        if (w > 0 && h > 0) draw(ui::Bounds(left, top, w, h), ti.TransparentImage());
        break;
    }
    }
}

void CardPainter::DrawItemValue(ui::TCanvas& canvas, TFineCard& card, int card_index, int item_index, int dx,
                                int dy) const {
    const TFineCardTemplateItem* ti = TemplateItem(s_.card_template, item_index);
    if (ti == nullptr) return;
    TFineCardItem& item = *card.Items().Items(item_index);
    // The open editor covers the focused value; a picture stays visible under it.
    if (card.Editing && card.ItemIndex() == item_index && item.DataType() != TFineCardItemDataType::idtImage) return;
    ui::TCanvasToolsGuard guard(canvas);
    TRect value = ui::OffsetRect(item.ValueClientRect, dx, dy);

    if (item.DataType() == TFineCardItemDataType::idtBoolean && s_.checked != nullptr && s_.unchecked != nullptr) {
        // The box is a check_box_size square aligned in the value rectangle.
        const TRect box = ItemCheckBoxRect(value, ti->ValueAlignment(), ti->ValueLayout(), s_.check_box_size);
        // The list's own styles object is used when set, the current global styles otherwise.
        theme::VisualStyles& styles = s_.styles ? *s_.styles : theme::CurrentVisualStyles();
        // A style that is active but opens no theme data (the library bound on this platform
        // has no themed drawing) leaves the box to the list's own bitmaps, as no style does.
        std::unique_ptr<theme::ThemeData> data = styles.IsThemeActive() ? styles.OpenThemeData("button") : nullptr;
        if (data) {
            data->DrawThemeBackground(canvas, theme::kCheckBoxPart,
                                      item.AsBoolean() ? theme::kCheckBoxCheckedState : theme::kCheckBoxUncheckedState,
                                      box);
        } else if (value.Right >= box.Left + s_.check_box_size) {
            canvas.Draw(box.Left, box.Top, item.AsBoolean() ? *s_.checked : *s_.unchecked);
        }
        return;
    }
    if (item.DataType() == TFineCardItemDataType::idtImage) {
        const ui::TGraphic* graphic = item.Picture().Graphic();
        if (graphic != nullptr && !graphic->Empty()) DrawPicture(canvas, *ti, *graphic, value);
        return;
    }
    // Progress items draw nothing without a progress appearance; the classic flag comes from its
    // style.
    if (ti->ItemType() == TFineCardItemType::itProgressBar) {
        if (s_.progress != nullptr) {
            DrawProgress(canvas, value, item.AsInteger(), ti->ProgressMax(), ti->ProgressMin(),
                         s_.progress->Style() == TProgressStyle::psClassic, *s_.progress);
        }
        return;
    }
    // Text is drawn at design time or when the item's editor does not show rating pictures.
    if (s_.design_time || !ShowsRatingPictures(ti->ItemEditor())) {
        std::string text = item.AsString();
        if (text.empty() && s_.design_time) text = kEmptyItemValueText;
        // Prefix and suffix wrap the value before the item_text callback sees the final text.
        text = ti->Prefix() + text + ti->Suffix();
        if (s_.item_text) s_.item_text(card_index, item_index, text);
        const TFineCardAppearance& look = card.Appearance();
        // While a card is editing, every writable item on it uses the edit font, not just the
        // focused one.
        if (look.ReplaceEditFont() && card.Editing && !ti->ReadOnly()) {
            canvas.Font().Assign(&look.ItemEditFont());
        } else {
            canvas.Font().Assign(&ti->ValueFont());
            // URL values take url_color and add underline to the template font's style.
            if (ti->ValueURLType() != TFineCardItemURLType::utNone) {
                canvas.Font().SetColor(s_.url_color);
                ui::TFontStyles style = canvas.Font().Style();
                canvas.Font().SetStyle(style.Include(ui::TFontStyle::fsUnderline));
            }
        }
        if (ti->ValueColor() != ui::clNone) {
            canvas.Brush().SetColor(ti->ValueColor());
            canvas.FillRect(value);
        }
        canvas.Brush().SetStyle(ui::TBrushStyle::bsClear);
        // The item_prop callback gets the last word on font and brush before the text is drawn.
        if (s_.item_prop) s_.item_prop(card, item, canvas.Font(), canvas.Brush());
        const TDrawTextFlags wrap = ti->WordWrap() ? TDrawTextFlags::dtWordBreak : TDrawTextFlags::dtSingleLine;
        ui::DrawText(
            canvas, text, value,
            wrap | TDrawTextFlags::dtEndEllipsis | Horizontal(ti->ValueAlignment()) | Vertical(ti->ValueLayout()));
        return;
    }
    // Rating pictures where a click finds them.
    const int v = item.AsInteger();
    // Places follow from the value rectangle, the cell size, horizontal spacing and the template's
    // rating count.
    const std::vector<TRect> places =
        RatingPicturePlaces(value, RatingPictureSize(), s_.hor_spacing, ti->RatingCount());
    for (std::size_t i = 0; i < places.size(); ++i) {
        // Place i is active when v is at least i+1; e.g. v=3 with five places gives three active
        // then two inactive.
        const ui::TPicture* picture = v < static_cast<int>(i) + 1 ? s_.rating_inactive : s_.rating_active;
        const ui::TGraphic* graphic = picture ? picture->Graphic() : nullptr;
        if (graphic != nullptr && !graphic->Empty()) {
            // A copy carries the transparent flag, so the shared rating picture is left unchanged.
            std::unique_ptr<ui::TGraphic> copy = graphic->NewOfSameClass();
            copy->Assign(graphic);
            copy->SetTransparent(true);
            canvas.Draw(places[i].Left, places[i].Top, *copy);
        }
    }
}

void CardPainter::DrawProgress(ui::TCanvas& canvas, const TRect& rect, int value, int max, int min, bool classic,
                               const TProgressAppearance& appearance) {
    ui::TCanvasToolsGuard guard(canvas);
    // The level-progress path uses a copy of the canvas font recoloured to the complete colour,
    // and the uncomplete colour as background, or the current brush colour when that is clNone.
    if (!classic) {
        TLevelProgressRecord r = LevelProgressRecordFrom(appearance);
        ui::TFont font;
        font.Assign(&canvas.Font());
        font.SetColor(appearance.CompleteFontColor());
        r.Font = &font;
        r.Background =
            appearance.UnCompleteColor() != ui::clNone ? appearance.UnCompleteColor() : canvas.Brush().Color();
        r.Vertical = false;
        r.Min = min;
        r.Max = max;
        DrawLevelProgress(canvas, rect, value, r);
        return;
    }
    // The bar sits 3 pixels inside rect in all; the two frame rings later fill the 1- and 2-pixel
    // gaps around it.
    TRect r{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
    const TColor saved = canvas.Brush().Color();
    const ui::TFontStyles saved_style = canvas.Font().Style();
    canvas.Font().SetStyle({});
    r = TRect{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
    const std::string text = std::to_string(value) + "%";
    // The bar stays inside its rectangle for any value; the text shows the value as it is.
    const int capped = std::clamp(value, 0, 100);
    // E.g. an inner width of 200 and value 45 give done=r.Left+90; 130 clamps to the full width
    // and -5 to none.
    const int done = r.Left + static_cast<int>(ui::Round(static_cast<double>(r.Width()) * capped / 100.0));
    // The text position is computed once for the whole bar; each part clips it, so the text
    // changes colour at done.
    const int tx = r.Left + (r.Width() - canvas.TextWidth(text)) / 2;
    const int ty = r.Top + (r.Height() - canvas.TextHeight(text)) / 2;
    auto part = [&](const TRect& clip, TColor color, TColor font_color) {
        if (clip.IsEmpty()) return;
        canvas.Brush().SetColor(color);
        canvas.Pen().SetColor(color);
        canvas.Font().SetColor(font_color);
        // A clNone colour leaves that part unfilled but still draws its text.
        if (color != ui::clNone) canvas.FillRect(clip);
        canvas.Brush().SetStyle(ui::TBrushStyle::bsClear);
        canvas.TextRect(clip, tx, ty, text);
    };
    part(TRect{r.Left, r.Top, done, r.Bottom}, appearance.CompleteColor(), appearance.CompleteFontColor());
    part(TRect{done, r.Top, r.Right, r.Bottom}, appearance.UnCompleteColor(), appearance.UnCompleteFontColor());
    // The frame rings use the brush colour saved before the parts changed it.
    canvas.Brush().SetColor(saved);
    canvas.Pen().SetColor(saved);
    canvas.FrameRect(TRect{r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1});
    canvas.FrameRect(TRect{r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 2});
    // The font style cleared for the percentage text is put back.
    canvas.Font().SetStyle(saved_style);
}

}  // namespace cardlist

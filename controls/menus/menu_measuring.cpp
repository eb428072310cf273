// The sizes of menu-bar buttons and drop-down items.
#include "controls/menus/menu_measuring.h"

#include <algorithm>
#include <string>

#include "controls/menus/fine_main_menu.h"
#include "controls/menus/menu_item_checks.h"
#include "controls/menus/menu_shortcuts.h"
#include "controls/menus/menu_styler.h"
#include "controls/menus/menu_text.h"
#include "platform/ui/controls/imagelist.h"
#include "platform/ui/forms/menu_bar.h"

namespace menus {

// `width` and `height` are in-out. Root items start from the menu-bar button size; drop-down items
// keep the height they came in with and grow it with std::max. Hidden items measure 0 by 0, and
// separators get width -2 and a height of the separator width plus 2.
void MeasureItem(ui::TMenuItem* item, ui::TCanvas& canvas, int& width, int& height, bool side_bar) {
    if (!item->Visible()) {
        width = height = 0;
        return;
    }
    TFineMainMenu* menu = StyledMenuOf(item);
    if (menu == nullptr) return;
    TCustomFineMenuStyler& s = *menu->CurrentStyler();
    const bool root = IsRootItem(item);
    if (root) {
        const ui::TSize button = ui::MenuBarButtonSize();
        width = button.cx;
        height = button.cy;
    }
    if (item->IsLine()) {
        width = -2;
        height = s.Separator().Width() + 2;
        return;
    }
    if (!root) width = s.IconBar().Size();
    ui::TImageList* images = menu->Images();
    // Root items reserve image-list room only when they have an image index; drop-down items
    // always reserve the list's height.
    if (images != nullptr && (item->ImageIndex() >= 0 || !root)) {
        if (!root)
            height = std::max(height, images->Height());
        else
            width = images->Width();
    } else if (!item->HasBitmap() || item->Bitmap().Empty()) {
        // Without any image a root item's width starts at -7, which the +7 later cancels, so its
        // width is just its text width.
        if (!root)
            height -= 3;
        else
            width = -7;
    } else {
        if (!root)
            height = std::max(height, item->Bitmap().Height());
        else
            width = item->Bitmap().Width();
    }
    if (!root) {
        width += 15;
        height += 2;
    }
    const bool notes = HasNotes(item, item->Caption());
    std::string text = notes ? item->Caption().substr(0, item->Caption().find(kNoteBreak)) : item->Caption();
    // The shortcut text is appended, so that caption and shortcut are measured as one string.
    if (item->ShortCut() != ui::scNone) text += ShortCutText(item->ShortCut(), menu->IntlKeybShortCuts());
    // Font order: a root item uses the root font unless it is set to the system font; a drop-down
    // item uses the styler font, and when the styler uses the system font it uses the
    // selected-item font, unless that is also set to the system font.
    if (root) {
        if (!s.RootItem().UseSystemFont()) canvas.SetFont(s.RootItem().Font());
    } else if (!s.UseSystemFont()) {
        canvas.SetFont(s.Font());
    } else if (!s.SelectedItem().UseSystemFont()) {
        canvas.SetFont(s.SelectedItem().Font());
    }
    // Measured as it is drawn, so that the item is as wide as its text: a caption with its tabs
    // reaching their stops, the first line of one with notes as a plain single line.
    const ui::TSize extent = TextSize(canvas, text, notes ? ui::TDrawTextFlags::dtSingleLine : kCaptionFlags);
    width += extent.cx + 7;
    height = std::max(height, extent.cy + 6);
    if (root) return;
    // Shortcuts with bit 0x200 set are widened by the width of kWinKeyPrefix.
    if ((item->ShortCut() & 0x200) != 0) width += canvas.TextWidth(kWinKeyPrefix);
    // Only items in the first column make room for the side bar and its splitter.
    if (side_bar && !InLaterColumn(item)) width += s.SideBar().Size() + s.SideBar().SplitterWidth();
    // Odd heights are rounded up to even: 21 becomes 22.
    height += height % 2;
    width += kDropDownExtra;
    if (notes) {
        canvas.SetFont(s.NotesFont());
        const int h = canvas.TextHeight("gh");
        std::string rest = item->Caption();
        // Each line ending at a break widens the item to its measured width and adds one
        // notes-font line height; the erase skips the break's two characters. The text after the
        // last break adds no height and is measured with the icon-bar size plus 32 added.
        for (std::size_t at; (at = rest.find(kNoteBreak)) != std::string::npos;) {
            width = std::max(width, TextSize(canvas, rest.substr(0, at), ui::TDrawTextFlags::dtSingleLine).cx);
            height += h;
            rest.erase(0, at + 2);
        }
        if (!rest.empty())
            width =
                std::max(width, TextSize(canvas, rest, ui::TDrawTextFlags::dtSingleLine).cx + s.IconBar().Size() + 32);
    }
}

}  // namespace menus

/*
 * Maps named Office-like styles onto colour sets and writes each set into the styler's appearance
 * objects: background, separator, root item, hover, selected item, icon bar and buttons. SetStyle
 * is the single path by which a style takes effect: ThemeAdapt picks one from the desktop colour
 * scheme, and SetSharedStyle translates a shared style through kFromShared. A set's members are
 * optional, so a style only overwrites what its set defines and keeps every other value from
 * earlier styles or from the user. After writing, SetStyle redraws the bar of the menu the styler
 * is attached to.
 */
#include "controls/menus/office_menu_styler.h"

#include <iterator>
#include <optional>

#include "controls/menus/fine_main_menu.h"
#include "controls/menus/office_colour_sets.h"
#include "platform/theme/color_scheme.h"

namespace menus {

namespace {

// Stores `value` through `set` unless the set keeps the property.
template <typename Value, typename Set>
void Put(const std::optional<Value>& value, Set set) {
    // An empty optional calls nothing, so that property keeps its current value.
    if (value) set(*value);
}

// The style each shared style stands for, in the order of the shared styles; none: the shared
// style leaves the styler as it is.
using enum TOfficeStyle;
// Indexed by the shared style's value after `% 128`. For example, 13 selects osOffice2010Blue,
// while 8 makes SetSharedStyle return without touching the styler.
constexpr std::optional<TOfficeStyle> kFromShared[] = {
    osOffice2003Blue,      // 0
    osOffice2003Silver,    // 1
    osOffice2003Olive,     // 2
    osOfficeXP,            // 3
    osOffice2007Luna,      // 4
    osOffice2007Obsidian,  // 5
    osOfficeXP,            // 6
    osWhidbey,             // 7
    std::nullopt,          // 8
    osOffice2007Silver,    // 9
    osVista,               // 10
    osWindows7,            // 11
    osTerminal,            // 12
    osOffice2010Blue,      // 13
    osOffice2010Silver,    // 14
    osOffice2010Black,     // 15
};
// Fails the build when shared styles are added or removed without extending this table, so
// SetSharedStyle's index check and this table stay in step.
static_assert(std::size(kFromShared) == kSharedStyleCount, "one style for each shared style");

}  // namespace

// The style is set before the notifier exists, so no theme callback can run during construction.
// Later theme-change broadcasts only restyle while AutoThemeAdapt is on, because ThemeAdapt checks
// it first.
TFineMenuOfficeStyler::TFineMenuOfficeStyler(ui::TComponent* owner) : TCustomFineMenuStyler(owner) {
    SetStyle(TOfficeStyle::osOffice2003Blue);
    notifier_ = new TNotifierWindow(this);
    notifier_->OnThemeChange = [this](ui::TPersistent*) { ThemeAdapt(); };
}

// The base class finishes loading first, so a streamed AutoThemeAdapt value is already in place
// when ThemeAdapt reads it.
void TFineMenuOfficeStyler::Loaded() {
    TCustomFineMenuStyler::Loaded();
    ThemeAdapt();
}

void TFineMenuOfficeStyler::ThemeAdapt() {
    if (!auto_theme_adapt_) return;
    // Scheme 1 gives Blue, 2 gives Olive and 3 gives Silver. Any other scheme value falls back to
    // osOfficeXP.
    switch (theme::CurrentColorScheme()) {
    case 1:
        SetStyle(TOfficeStyle::osOffice2003Blue);
        break;
    case 2:
        SetStyle(TOfficeStyle::osOffice2003Olive);
        break;
    case 3:
        SetStyle(TOfficeStyle::osOffice2003Silver);
        break;
    default:
        SetStyle(TOfficeStyle::osOfficeXP);
        break;
    }
}

// style_ is stored even when WriteColourSet finds no set, so Style() reports the requested value.
void TFineMenuOfficeStyler::SetStyle(TOfficeStyle value) {
    style_ = value;
    // TOfficeStyle is an 8-bit enum, so the int passed here is never negative after the modulo.
    WriteColourSet(static_cast<int>(value) % 128);
    // Redraw the bar of an attached styled menu.
    if (auto* menu = dynamic_cast<TFineMainMenu*>(Menu())) menu->DrawMenuBar();
}

// Unknown or unmapped shared styles are ignored instead of resetting the styler.
void TFineMenuOfficeStyler::SetSharedStyle(TSharedStyle style) {
    const int shared = style % 128;
    if (shared >= kSharedStyleCount || !kFromShared[shared]) return;
    SetStyle(*kFromShared[shared]);
}

// When OfficeColourSet returns no set, the appearance objects stay exactly as they were.
void TFineMenuOfficeStyler::WriteColourSet(int style) {
    if (style < 0) return;
    const TOfficeColourSet* set = OfficeColourSet(static_cast<TOfficeStyle>(style));
    if (set == nullptr) return;
    TBackground& bg = Background();
    TSeparator& sep = Separator();
    TRootItem& root = RootItem();
    TSelectedItem& sel = SelectedItem();
    TIconBar& icon = IconBar();
    TButtonAppearance& button = ButtonAppearance();
    const TOfficeColourSet::Menu& m = set->menu;
    Put(m.background_color, [&](ui::TColor c) { bg.SetColor(c); });
    Put(m.background_color_to, [&](ui::TColor c) { bg.SetColorTo(c); });
    Put(m.menu_border_color, [&](ui::TColor c) { SetMenuBorderColor(c); });
    Put(m.separator_color, [&](ui::TColor c) { sep.SetColor(c); });
    Put(m.separator_color_to, [&](ui::TColor c) { sep.SetColorTo(c); });
    const TOfficeColourSet::Root& r = set->root;
    Put(r.color, [&](ui::TColor c) { root.SetColor(c); });
    Put(r.color_to, [&](ui::TColor c) { root.SetColorTo(c); });
    Put(r.gradient_direction, [&](TGradientDirection d) { root.SetGradientDirection(d); });
    // Index 0 takes the selected colour, 1 its gradient end, 2 the mirror colour and 3 the
    // mirror's end, matching the set's four fields. The hover colours below use the same order.
    Put(r.selected_color, [&](ui::TColor c) { root.SetSelectedColor(0, c); });
    Put(r.selected_color_to, [&](ui::TColor c) { root.SetSelectedColor(1, c); });
    Put(r.selected_color_mirror, [&](ui::TColor c) { root.SetSelectedColor(2, c); });
    Put(r.selected_color_mirror_to, [&](ui::TColor c) { root.SetSelectedColor(3, c); });
    Put(r.selected_border_color, [&](ui::TColor c) { root.SetSelectedBorderColor(c); });
    Put(r.selected_text_color, [&](ui::TColor c) { root.SetSelectedTextColor(c); });
    const TOfficeColourSet::Hover& h = set->hover;
    Put(h.color, [&](ui::TColor c) { root.SetHoverColor(0, c); });
    Put(h.color_to, [&](ui::TColor c) { root.SetHoverColor(1, c); });
    Put(h.color_mirror, [&](ui::TColor c) { root.SetHoverColor(2, c); });
    Put(h.color_mirror_to, [&](ui::TColor c) { root.SetHoverColor(3, c); });
    Put(h.border_color, [&](ui::TColor c) { root.SetHoverBorderColor(c); });
    Put(h.text_color, [&](ui::TColor c) { root.SetHoverTextColor(c); });
    const TOfficeColourSet::Selected& s = set->selected;
    Put(s.color, [&](ui::TColor c) { sel.SetColor(c); });
    Put(s.color_to, [&](ui::TColor c) { sel.SetColorTo(c); });
    Put(s.color_mirror, [&](ui::TColor c) { sel.SetColorMirror(c); });
    Put(s.color_mirror_to, [&](ui::TColor c) { sel.SetColorMirrorTo(c); });
    Put(s.border_color, [&](ui::TColor c) { sel.SetBorderColor(c); });
    Put(s.check_color, [&](ui::TColor c) { sel.SetCheckColor(0, c); });
    Put(s.check_color_to, [&](ui::TColor c) { sel.SetCheckColor(1, c); });
    Put(s.check_border, [&](ui::TColor c) { sel.SetCheckBorder(c); });
    Put(s.radio_color, [&](ui::TColor c) { sel.SetRadioColor(0, c); });
    Put(s.radio_color_to, [&](ui::TColor c) { sel.SetRadioColor(1, c); });
    Put(s.radio_border, [&](ui::TColor c) { sel.SetRadioBorder(c); });
    const TOfficeColourSet::IconBar& i = set->icon_bar;
    Put(i.color, [&](ui::TColor c) { icon.SetColor(c); });
    Put(i.color_to, [&](ui::TColor c) { icon.SetColorTo(c); });
    Put(i.check_color, [&](ui::TColor c) { icon.SetCheckColor(0, c); });
    Put(i.check_color_to, [&](ui::TColor c) { icon.SetCheckColor(1, c); });
    Put(i.check_border, [&](ui::TColor c) { icon.SetCheckBorder(c); });
    Put(i.radio_color, [&](ui::TColor c) { icon.SetRadioColor(0, c); });
    Put(i.radio_color_to, [&](ui::TColor c) { icon.SetRadioColor(1, c); });
    Put(i.radio_border, [&](ui::TColor c) { icon.SetRadioBorder(c); });
    Put(i.separator_color, [&](ui::TColor c) { icon.SetSeparatorColor(c); });
    const TOfficeColourSet::Button& k = set->button;
    Put(k.hover_color, [&](ui::TColor c) { button.SetHoverColor(c); });
    Put(k.hover_color_to, [&](ui::TColor c) { button.SetHoverColorTo(c); });
    Put(k.hover_border_color, [&](ui::TColor c) { button.SetHoverBorderColor(c); });
    Put(k.down_color, [&](ui::TColor c) { button.SetDownColor(c); });
    Put(k.down_color_to, [&](ui::TColor c) { button.SetDownColorTo(c); });
    Put(k.down_border_color, [&](ui::TColor c) { button.SetDownBorderColor(c); });
}

}  // namespace menus

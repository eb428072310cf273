/*
 * Turns colour attribute text into colours. MarkupColor is the entry point: empty text becomes
 * clNone, text starting with "#" goes to ColorFromMarkupHex, and anything else is lower-cased and
 * looked up in the name table. The two lookups never give clNone, so any non-empty attribute, even
 * a malformed one, yields a colour to paint with.
 */
#include "controls/markup/markup_colors.h"

#include <array>
#include <string_view>

#include "platform/ui/core/sysutils.h"

namespace markup {

namespace {

struct NamedColor {
    std::string_view name;
    ui::TColor value;
};

// Names are stored lower-case and compared exactly, so callers must lower-case first, as
// MarkupColor does.
constexpr std::array<NamedColor, 40> kColorNames = {{
    {"clred", ui::clRed},
    {"clblack", ui::clBlack},
    {"clblue", ui::clBlue},
    {"clgreen", ui::clGreen},
    {"claqua", ui::clAqua},
    {"clyellow", ui::clYellow},
    {"clfuchsia", ui::clFuchsia},
    {"clwhite", ui::clWhite},
    {"cllime", ui::clLime},
    {"clsilver", ui::clSilver},
    {"clgray", ui::clGray},
    {"clolive", ui::clOlive},
    {"clnavy", ui::clNavy},
    {"clpurple", ui::clPurple},
    {"clteal", ui::clTeal},
    {"clmaroon", ui::clMaroon},
    {"clbackground", ui::clBackground},
    {"clactivecaption", ui::clActiveCaption},
    {"clinactivecaption", ui::clInactiveCaption},
    {"clmenu", ui::clMenu},
    {"clwindow", ui::clWindow},
    {"clwindowframe", ui::clWindowFrame},
    {"clmenutext", ui::clMenuText},
    {"clwindowtext", ui::clWindowText},
    {"clcaptiontext", ui::clCaptionText},
    {"clactiveborder", ui::clActiveBorder},
    {"clinactiveborder", ui::clInactiveBorder},
    {"clappworkspace", ui::clAppWorkSpace},
    {"clhighlight", ui::clHighlight},
    {"clhighlighttext", ui::clHighlightText},
    {"clbtnface", ui::clBtnFace},
    {"clbtnshadow", ui::clBtnShadow},
    {"clgraytext", ui::clGrayText},
    {"clbtntext", ui::clBtnText},
    {"clinactivecaptiontext", ui::clInactiveCaptionText},
    {"clbtnhighlight", ui::clBtnHighlight},
    {"cl3ddkshadow", ui::cl3DDkShadow},
    {"cl3dlight", ui::cl3DLight},
    {"clinfotext", ui::clInfoText},
    {"clinfobk", ui::clInfoBk},
}};

// Gives -1 for a non-hex character; ColorFromMarkupHex checks for that.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

ui::TColor ColorFromMarkupName(const std::string& name) {
    for (const NamedColor& entry : kColorNames) {
        if (entry.name == name) return entry.value;
    }
    // An unknown name, or a mixed-case one passed here directly, gives clBlack.
    return ui::clBlack;
}

ui::TColor ColorFromMarkupHex(const std::string& value) {
    // Only exactly "#" plus six characters is accepted; "#FFF" or "FF8000" give 0.
    if (value.size() != 7 || value[0] != '#') return 0;
    int channels[3] = {};
    for (int i = 0; i < 3; ++i) {
        const int high = HexDigit(value[static_cast<std::size_t>(1 + 2 * i)]);
        const int low = HexDigit(value[static_cast<std::size_t>(2 + 2 * i)]);
        if (high < 0 || low < 0) return 0;
        // Each pair becomes one channel, e.g. "#FF8000" gives 255, 128 and 0, handed to MakeColor
        // as red, green and blue.
        channels[i] = high * 16 + low;
    }
    return ui::MakeColor(static_cast<std::uint8_t>(channels[0]), static_cast<std::uint8_t>(channels[1]),
                         static_cast<std::uint8_t>(channels[2]));
}

ui::TColor MarkupColor(const std::string& value) {
    if (value.empty()) return ui::clNone;
    if (value[0] == '#') return ColorFromMarkupHex(value);
    // Lower-casing here lets "clRed" and "CLRED" both match "clred".
    return ColorFromMarkupName(ui::LowerCase(value));
}

}  // namespace markup

/*
 * Turns the active visual style's colour-scheme name into a number: each failed check returns 0
 * before the name is asked for, and matching is exact, so "normalcolor" gives 0.
 */
#include "platform/theme/color_scheme.h"

#include <string>

#include "platform/theme/desktop_version.h"
#include "platform/theme/visual_styles.h"

namespace theme {

int CurrentColorScheme() {
    if (!IsWinXPOrLater()) return 0;
    const VisualStyles& styles = CurrentVisualStyles();
    if (!styles.IsThemeActive() || !styles.HasEntryPoint("GetCurrentThemeName")) return 0;
    const std::string scheme = styles.CurrentColorSchemeName();
    if (scheme == "NormalColor") return 1;
    if (scheme == "HomeStead") return 2;
    if (scheme == "Metallic") return 3;
    return 0;
}

}  // namespace theme

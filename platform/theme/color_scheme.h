// The colour scheme of the desktop's visual style, which the panel and menu stylers follow.
#pragma once

namespace theme {

// 0 unless the system is 5.1 or later, a visual style is active and the binding offers
// "GetCurrentThemeName"; then the scheme's name, compared with letter case: "NormalColor" 1,
// "HomeStead" 2, "Metallic" 3, any other 0.
int CurrentColorScheme();

}  // namespace theme

/*
 * Builds the hidden listener and passes only the theme-changed message on to OnThemeChange, with
 * itself as sender; without a handler, nothing happens.
 */
#include "platform/theme/theme_notifier_window.h"

#include "platform/theme/visual_styles.h"

namespace theme {

TThemeNotifierWindow::TThemeNotifierWindow(ui::TComponent* owner) : ui::TWinControl(owner) {
    SetVisible(false);
    SetBounds(0, 0, 0, 0);
}

void TThemeNotifierWindow::WndProc(int message) {
    if (message == WM_THEMECHANGED && OnThemeChange) OnThemeChange(this);
}

}  // namespace theme

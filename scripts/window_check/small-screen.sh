# screen: 1280x900x24
# The main window on a screen smaller than it was made for: 1280 x 900 at a scale factor of 2
# (QT_SCALE_FACTOR=2), where its stored size (801 x 495 and the menu bar, in the program's units)
# does not fit. Its whole frame, title bar included, must lie inside the screen's available area,
# with the menu bar and the tool buttons; the File menu, opened with the mouse on its bar item,
# must open on the screen below it. Screenshots stay in build/window-check/small-screen/.
screenshot_folder small-screen
export QT_SCALE_FACTOR=2
# The available area as the window manager gives it: AREA_X, AREA_Y, AREA_W, AREA_H.
read -r AREA_X AREA_Y AREA_W AREA_H < <(xprop -root _NET_WORKAREA | sed -E 's/.*= *([0-9]+), *([0-9]+), *([0-9]+), *([0-9]+).*/\1 \2 \3 \4/')
# Fails unless the rectangle lies inside the available area: inside <what> <x> <y> <width> <height>.
inside() {
  [ "$2" -ge "$AREA_X" ] && [ "$3" -ge "$AREA_Y" ] && [ $(($2 + $4)) -le $((AREA_X + AREA_W)) ] &&
    [ $(($3 + $5)) -le $((AREA_Y + AREA_H)) ] ||
    { shot "$out/outside.png"; fail "$1 ($4 x $5 at $2, $3) reaches past the available area ($AREA_W x $AREA_H at $AREA_X, $AREA_Y)"; }
}

start_qbk
sleep 1
placed "$main"
read -r left right top bottom < <(xprop -id "$main" _NET_FRAME_EXTENTS | sed -E 's/.*= *([0-9]+), *([0-9]+), *([0-9]+), *([0-9]+).*/\1 \2 \3 \4/')
frame_x=$((X - left)) frame_y=$((Y - top)) frame_w=$((WIDTH + left + right)) frame_h=$((HEIGHT + top + bottom))
echo "the window: client $WIDTH x $HEIGHT at $X, $Y; frame $frame_w x $frame_h at $frame_x, $frame_y; available area $AREA_W x $AREA_H at $AREA_X, $AREA_Y"
inside "the window's frame" "$frame_x" "$frame_y" "$frame_w" "$frame_h"
[ "$top" -gt 0 ] || fail "the window has no title bar"
xdotool mousemove 1270 890
sleep 0.5
shot "$out/window.png"

# The File menu's bar item sits at the client area's top-left corner (the menu bar is 19 units,
# 38 pixels, high): a click there opens it.
client_y=$Y
xdotool mousemove $((X + 30)) $((Y + 19)) click 1
menu=$(window_besides "$main" 25 --pid "$qbk") || { shot "$out/no-menu.png"; fail "a click on File opened no menu"; }
sleep 0.5
placed "$menu"
echo "the File menu: $WIDTH x $HEIGHT at $X, $Y"
inside "the File menu" "$X" "$Y" "$WIDTH" "$HEIGHT"
# Below its bar item (whose lower half it may overlap by the styled menu's few pixels).
[ "$Y" -gt $((client_y + 19)) ] || fail "the File menu opens at $Y, not below its bar item"
shot "$out/file-menu.png"
xdotool key Escape
sleep 0.5
xdotool key Escape
exit_by_menu

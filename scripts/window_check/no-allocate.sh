# Saving on a volume that cannot reserve room ahead of the data, as a FAT stick through FUSE: the
# editor runs with build/bin/libqbk_no_allocate_ahead.so preloaded, which answers every allocation
# call with the error in QBK_REFUSE_ALLOCATION while plain writes go through. With EPERM (what
# such a volume answers) an album is saved through File > Save Album As... and then saved over
# with Yes: both must save without an error box. With ENOSPC (a full disk) a larger album saved
# over it must be refused with the error box, the old album whole and no temporary file left.
# The album's card count is read back from the file after each step. Screenshots stay in
# build/window-check/no-allocate/.
screenshot_folder no-allocate
shim=$PWD/build/bin/libqbk_no_allocate_ahead.so
[ -f "$shim" ] || fail "no $shim: build the target qbk_no_allocate_ahead"
pictures=$(mktemp -d)
trap 'rm -rf "$pictures"' EXIT
for i in 1 2 3 4; do convert -size 176x220 "gradient:blue-rgb($((i * 60)),200,0)" "$pictures/p$i.png"; done
album="$pictures/album.ZRB"
cards_in_album() { od -An -tu2 -j4 -N2 "$album" 2>/dev/null | tr -d ' '; }
album_holds() { [ "$(cards_in_album)" = "$1" ]; }
files_beside_album() { (cd "$pictures" && ls -A | grep -v '\.png$' | tr '\n' ' '); }

add_and_settle() {
  add_photo "$1"
  sleep 1
}
# File > Save Album As... with the album's name typed: $dialog.
save_as() {
  menu_keys f a
  dialog=$(window_named "^Save As$") || { shot "$out/no-dialog.png"; fail "Save Album As... opened no dialog"; }
  type_into_dialog "$dialog" "$pictures/album"
}
# Answers the dialog's question about replacing the album with Yes (Tab to it, Enter).
answer_yes() {
  local ask
  ask=$(window_besides "$dialog" 50 --name "^Save As$") || fail "saving over the album asked nothing"
  sleep 0.5
  xdotool windowfocus --sync "$ask"
  xdotool key Tab
  sleep 0.3
  xdotool key Return
}
# The editor's error box, if one shows within a few seconds: prints its id.
error_box() { window_besides "$main" 15 --pid "$qbk" --name "^Ostrel Quillbook$"; }

# Runs the editor on the volume that answers allocation calls with <error>: start_on_volume <error>.
start_on_volume() {
  export LD_PRELOAD=$shim QBK_REFUSE_ALLOCATION=$1
  start_qbk
  unset LD_PRELOAD QBK_REFUSE_ALLOCATION
  grep -q libqbk_no_allocate_ahead "/proc/$qbk/maps" || fail "the volume's stand-in is not loaded into the editor"
}

start_on_volume EPERM
add_and_settle "$pictures/p1.png"
save_as
window_gone "^Save As$" || fail "the first save left the dialog open"
if box=$(error_box); then
  shot "$out/eperm-new-refused.png"
  fail "saving a new album showed an error box ($out/eperm-new-refused.png)"
fi
eventually album_holds 1 || fail "the first save wrote $(cards_in_album) cards"
echo "EPERM: a new album of 1 picture saved without an error"

add_and_settle "$pictures/p2.png"
save_as
answer_yes
window_gone "^Save As$" || fail "Yes left the dialog open"
if box=$(error_box); then
  shot "$out/eperm-replace-refused.png"
  fail "saving over the album showed an error box ($out/eperm-replace-refused.png)"
fi
eventually album_holds 2 || fail "saving over the album left $(cards_in_album) cards"
[ "$(files_beside_album)" = "album.ZRB " ] || fail "files left beside the album: $(files_beside_album)"
xdotool mousemove 1020 760
sleep 0.5
shot "$out/eperm-saved.png"
echo "EPERM: saved over with Yes, the album now holds 2 pictures, nothing else beside it"
exit_by_menu

start_on_volume ENOSPC
for i in 1 2 3 4; do add_and_settle "$pictures/p$i.png"; done
save_as
answer_yes
box=$(error_box) || { shot "$out/enospc-no-box.png"; fail "a full disk showed no error box"; }
sleep 0.5
shot "$out/enospc-refused.png"
xdotool windowfocus --sync "$box"
xdotool key Return
window_gone "^Ostrel Quillbook$" || fail "Enter did not close the error box"
[ "$(cards_in_album)" = 2 ] || fail "the refused save left $(cards_in_album) cards in the album"
[ "$(files_beside_album)" = "album.ZRB " ] || fail "files left beside the album: $(files_beside_album)"
echo "ENOSPC: the save refused with the error box; the album keeps its 2 pictures, nothing else beside it"
exit_by_menu

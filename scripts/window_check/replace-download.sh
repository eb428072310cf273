# Save Album As with the download-file type over download files already there. A file with the
# typed name, album.HPA, lies in the folder from the start: the export never writes it, so the
# first export (one picture) must ask nothing, write the two Rurerovirez download files and leave
# album.HPA alone. The second export (two pictures) must ask once, naming the two download files;
# No (the question's default, Enter) keeps them and the dialog open, and the next Save asks the
# same once more; Yes (Tab to it, Enter) replaces them. The picture count is read back from the
# files' payload after each step. Screenshots stay in build/window-check/replace-download/.
screenshot_folder replace-download
pictures=$(mktemp -d)
trap 'rm -rf "$pictures"' EXIT
for i in 1 2; do convert -size 176x220 "gradient:yellow-rgb(0,$((i * 80)),160)" "$pictures/p$i.png"; done
printf 'not written by the export' >"$pictures/album.HPA"
first=5831-0009_HW4-6_album.HPA
second=5831-0109_HW4-6_album.HPA
# The picture count of a V1 download file: the payload's index after the 8-byte file head and
# the 11-byte payload head.
pictures_in() { od -An -tu2 -j21 -N2 "$pictures/$1" 2>/dev/null | tr -d ' '; }
exports() { echo "$(pictures_in $first) $(pictures_in $second)"; }
exports_hold() { [ "$(exports)" = "$1" ]; }
# The questions shown over the dialog: windows titled like it, other than it.
questions() { xdotool search --onlyvisible --name "^Save As$" 2>/dev/null | grep -vx "$dialog" || true; }

add_and_settle() {
  add_photo "$1"
  sleep 1
}
# File > Save Album As..., the download-file type picked in its type box (left of Cancel at the
# dialog's bottom) and the name typed into the name box above it; Enter is pressed: $dialog.
export_as() {
  menu_keys f a
  dialog=$(window_named "^Save As$") || { shot "$out/no-dialog.png"; fail "Save Album As... opened no dialog"; }
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  xdotool mousemove --window "$dialog" $((WIDTH / 2)) $((HEIGHT - 24)) click 1
  sleep 0.5
  xdotool key Down Return
  sleep 0.5
  xdotool mousemove --window "$dialog" $((WIDTH / 2)) $((HEIGHT - 54)) click 1
  xdotool key ctrl+a
  xdotool type --delay 20 "$pictures/album"
  sleep 0.5
  xdotool key Return
}
# The one question the dialog asks now: $ask. Fails when none comes or more than one shows.
one_question() {
  ask=$(window_besides "$dialog" 50 --name "^Save As$") || { shot "$out/no-question.png"; fail "$1: nothing asked"; }
  sleep 1
  [ "$(questions | wc -l)" = 1 ] || { shot "$out/questions.png"; fail "$1: $(questions | wc -l) questions at once"; }
}

start_qbk
add_and_settle "$pictures/p1.png"
export_as
window_gone "^Save As$" || { shot "$out/first-stayed.png"; fail "the first export asked something or left the dialog open"; }
eventually exports_hold "1 1" || fail "the first export wrote \"$(exports)\" pictures"
[ "$(cat "$pictures/album.HPA")" = "not written by the export" ] || fail "the export wrote album.HPA"
echo "first export: nothing asked although album.HPA is there; $first and $second written with 1 picture; album.HPA untouched"

add_and_settle "$pictures/p2.png"
export_as
one_question "the second export"
shot "$out/question.png"
echo "asked once: \"$(xdotool getwindowname "$ask")\" over the dialog"
xdotool windowfocus --sync "$ask"
xdotool key Return
sleep 1
[ -z "$(questions)" ] || { shot "$out/asked-again.png"; fail "No was followed by another question"; }
xdotool search --onlyvisible --name "^Save As$" | grep -qx "$dialog" || fail "No closed the save dialog"
[ "$(exports)" = "1 1" ] || fail "No left \"$(exports)\" pictures in the download files"
shot "$out/answered-no.png"
echo "No: the dialog stays open and the download files keep their 1 picture"

xdotool windowfocus --sync "$dialog"
xdotool key Return
one_question "Save after No"
xdotool windowfocus --sync "$ask"
xdotool key Tab
sleep 0.3
shot "$out/yes-focused.png"
xdotool key Return
window_gone "^Save As$" || { shot "$out/yes-stayed.png"; fail "Yes left the dialog open or asked again"; }
eventually exports_hold "2 2" || fail "Yes left \"$(exports)\" pictures in the download files"
[ "$(cat "$pictures/album.HPA")" = "not written by the export" ] || fail "the export wrote album.HPA"
names=$(cd "$pictures" && ls | grep -v '\.png$' | tr '\n' ' ')
[ "$names" = "$first $second album.HPA " ] || fail "the folder holds $names"
shot "$out/answered-yes.png"
echo "Yes: both download files replaced, now with 2 pictures; album.HPA untouched"
exit_by_menu

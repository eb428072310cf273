# What stands where the settings file should be, at the real editor's start: a named pipe, a link
# to the endless /dev/zero and a 600 MB file (the sparse start of a settings file), each with at
# most 2 GiB of address space for the editor. Its main window must come up each time within 20 s
# and 256 MiB of resident memory (the peak is read from the program's status file), and the thing
# must be left as it was. A real settings file is read as before and the window comes up the same
# way. The time to the window and the peak are printed for each.
#
# The program's single-instance markers in a scope of this check's own: a copy of the editor
# that another check runs on the machine at the same time does not end this one's.
export QBK_MARKER_SCOPE=window-check-settings-$$
folder="$XDG_CONFIG_HOME/qbk"
file="$folder/registry"

# place <case>: puts the case's thing in the settings file's place.
place() {
  rm -rf "$folder"
  mkdir -m 0700 "$folder"
  case $1 in
    "a settings file") printf '[Software\\Varnhold Vozezuzarev\\QBK]\nActiveDeviceFamilyIndex=i:3\n' >"$file" ;;
    "a named pipe") mkfifo "$file" ;;
    "a link to /dev/zero") ln -s /dev/zero "$file" ;;
    "a 600 MB file")
      printf '[Software\\Varnhold Vozezuzarev\\QBK]\nActiveDeviceFamilyIndex=i:3\n' >"$file"
      truncate -s 600M "$file"
      ;;
  esac
}

for case in "a settings file" "a named pipe" "a link to /dev/zero" "a 600 MB file"; do
  place "$case"
  before=$(stat -c '%F %s %i' "$file")
  start=$(date +%s%N)
  (
    ulimit -v $((2 * 1024 * 1024))
    exec build/bin/qbk
  ) &
  qbk=$!
  main=$(timeout 20 xdotool search --sync --onlyvisible --name "Ostrel 50 Quillbook" | head -1) || true
  [ -n "$main" ] || fail "no main window within 20 s with $case in the settings file's place"
  shown=$(date +%s%N)
  peak_kib=$(awk '/^VmHWM:/ { print $2 }' "/proc/$qbk/status")
  echo "$case: main window after $(((shown - start) / 1000000)) ms, resident peak $((peak_kib / 1024)) MiB"
  [ "$peak_kib" -le $((256 * 1024)) ] || fail "$case: the editor took $((peak_kib / 1024)) MiB at its start"
  exit_by_menu
  [ "$(stat -c '%F %s %i' "$file")" = "$before" ] || fail "$case was changed"
done

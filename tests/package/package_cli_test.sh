#!/usr/bin/env bash
# The installed command line, run by a user who may not write the program
# folder: the conversion lands in the user's videos folder, the settings
# folder is the user's, and nothing is written beside the executable. As
# root also: root, who could write there, leaves a folder with the package's
# mark alone; without the mark a folder its user cannot write still is not theirs.
source "$(dirname "$0")/package_common.sh"
unpack
make_user
mkdir -p "$scratch/in"
cp "$fixtures/av.mp4" "$scratch/in/clip.mp4"
chmod 644 "$scratch/in/clip.mp4"
before=$(folder_state)

# Converts clip.mp4 as the installed user would and checks where it landed.
convert_into_home() {
  local label=$1
  run_as_user "$scratch/root/usr/bin/quintara-cli" convert --profile 0 "$scratch/in/clip.mp4" >"$scratch/out" 2>&1 ||
    { cat "$scratch/out"; fail "$label: convert failed"; }
  local output=$home/Videos/Quintara/clip_mp4_Output_1.mp4
  [ -s "$output" ] || { cat "$scratch/out"; find "$home"; fail "$label: no $output"; }
  [ "$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 "$output")" = h264 ] ||
    fail "$label: the output is not H.264 video"
  [ -d "$home/.config/Quintara" ] || fail "$label: no settings folder in the user's home"
  [ "$(folder_state)" = "$before" ] || { diff <(echo "$before") <(folder_state); fail "$label: the program folder changed"; }
  echo "$label: $(tail -1 "$scratch/out")"
}

convert_into_home "a user who may not write the program folder"
# Into a file: "grep -q" in a pipe ends before a long listing does and its
# writer dies of SIGPIPE, which pipefail counts as a failure.
run_as_user "$scratch/root/usr/bin/quintara-cli" profiles >"$scratch/profiles" && grep -q "MP4" "$scratch/profiles" ||
  fail "profiles through /usr/bin"

if [ "$(id -u)" -eq 0 ]; then
  # Root may write the folder: the mark alone keeps the user's files out of it.
  home=$scratch/root_home
  mkdir -p "$home"
  as_user=()
  convert_into_home "root, with the package's mark"
  # Without the mark the folder decides: nobody may not write it.
  rm "$program/installed-by-package"
  before=$(folder_state)
  home=$scratch/nobody_home
  mkdir -p "$home"
  chown nobody:nogroup "$home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  convert_into_home "nobody, without the mark"
fi
echo ok

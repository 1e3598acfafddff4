#!/usr/bin/env bash
# The bash completion of quintara-cli offers the commands, each command's
# options and the profile names the program lists.
# usage: completion_lists_profiles.sh COMPLETION_SCRIPT PROGRAM_DIR
set -euo pipefail
export PATH=$2:$PATH
source "$1"
complete_line() {  # the words of a command line, the last one being typed
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _quintara_cli
  printf '%s\n' "${COMPREPLY[@]}"
}
fail=0
expect() {  # expect "WHAT" "GOT" "WANTED LINE"
  if ! grep -qxF -- "$3" <<<"$2"; then
    echo "FAIL: $1: no line \"$3\" in:" >&2
    printf '%s\n' "$2" >&2
    fail=1
  fi
}
# sed reads the listing to its end: head would close the pipe early, and the
# program's second write would die of SIGPIPE, failing the pipeline.
first_name=$(quintara-cli profiles | sed -n 1p | cut -f3)
[ -n "$first_name" ] || { echo "FAIL: quintara-cli profiles listed nothing" >&2; exit 1; }
expect "every profile name" "$(complete_line quintara-cli convert --profile '')" "$(printf '%q' "$first_name")"
[ "$(complete_line quintara-cli convert --profile '' | wc -l)" -eq "$(quintara-cli profiles | wc -l)" ] ||
  { echo "FAIL: not one entry per profile" >&2; fail=1; }
got=$(complete_line quintara-cli merge --profile 'mkv video (h.264')
expect "a name's start in any case" "$got" 'MKV\ Video\ \(H.264/AC3\)'
[ "$(wc -l <<<"$got")" -eq 1 ] || { echo "FAIL: 'mkv video (h.264' offers more than one name: $got" >&2; fail=1; }
expect "a quoted start" "$(complete_line quintara-cli convert --profile '"HD MKV')" 'HD\ MKV\ Video\ 720p\ \(H.264/AC3\)'
expect "commands" "$(complete_line quintara-cli co)" convert
expect "convert's options" "$(complete_line quintara-cli convert --sk)" --skip-existing
expect "profiles' options" "$(complete_line quintara-cli profiles --)" --json
expect "help's commands" "$(complete_line quintara-cli help me)" merge
exit $fail

# Shared by the package tests: the package, a scratch folder everyone may
# enter, and a user without write access to the installed program folder.
set -euo pipefail
packages=${1:?package folder}
fixtures=${2:?fixtures folder}
version=${3:?version}
deb=$packages/quintara_${version}_amd64.deb
[ -f "$deb" ] || { echo "no $deb"; ls "$packages"; exit 1; }
scratch=$(mktemp -d)
chmod 755 "$scratch"
cleanup_steps=()
cleanup() {
  for step in "${cleanup_steps[@]}"; do eval "$step" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -f "$scratch/quintara.log" ] && { echo "--- program output"; cat "$scratch/quintara.log"; }
  exit 1
}

# Unpacks the package into $scratch/root, as apt would below /.
unpack() {
  dpkg-deb -x "$deb" "$scratch/root"
  program=$scratch/root/usr/lib/quintara
}

# A home of its own for the user the program runs as: root runs it as
# "nobody" (root writes anywhere), anyone else as themselves with the program
# folder made read-only.
make_user() {
  home=$scratch/home
  runtime=$scratch/runtime
  mkdir -p "$home" "$runtime"
  chmod 700 "$runtime"
  if [ "$(id -u)" -eq 0 ]; then
    chown nobody:nogroup "$home" "$runtime"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  else
    chmod -R a-w "$program"
    cleanup_steps+=("chmod -R u+w '$program'")
    as_user=()
  fi
}

# Sets user_command to a command line that runs "$@" as that user with a
# clean environment: no XDG_* variables, so the base directories' defaults
# below the scratch home apply. Every program in it execs the next, so a
# background run's $! is the program's own process.
as_user_command() {
  # shellcheck disable=SC2206
  user_command=("${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$runtime" LANG=C.UTF-8
                ${EXTRA_ENV:-} "$@")
}
run_as_user() {
  as_user_command "$@"
  "${user_command[@]}"
}

# Every file below the program folder with its size and modification time.
folder_state() { (cd "$program" && find . -printf '%p %s %T@ %m\n' | sort); }

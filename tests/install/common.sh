# shellcheck shell=bash
# Shared by the install tests and scripts/package (bash, sourced).

# install_tree BUILD_DIR ROOT: a plain `cmake --install` of BUILD_DIR into
# the DESTDIR ROOT with the prefix /usr, as a package build does it.
install_tree() {
  DESTDIR=$2 cmake --install "$1" --prefix /usr >/dev/null
}

# wait_until SECONDS COMMAND...: polls COMMAND until it succeeds; fails once
# SECONDS have passed. The limit only ends a test that is stuck.
wait_until() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      return 1
    fi
    sleep 0.1
  done
}

# pids_of PROGRAM: the processes running the executable PROGRAM (a path
# under a test's own temporary folder, so no other process matches). -ef
# compares the files themselves, without a process per entry of /proc.
pids_of() {
  local dir
  for dir in /proc/[0-9]*; do
    if [ "$dir/exe" -ef "$1" ]; then
      echo "${dir#/proc/}"
    fi
  done
}

# gone PID: the process has ended (a zombie whose parent is not this
# shell counts as ended).
gone() {
  [ ! -e "/proc/$1" ] || [ "$(sed 's/.*) //; s/ .*//' "/proc/$1/stat" 2>/dev/null)" = Z ]
}

# stop_pid PID: ends one process the test started and waits for its end.
stop_pid() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  wait_until 60 gone "$1" || kill -9 "$1" 2>/dev/null || true
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

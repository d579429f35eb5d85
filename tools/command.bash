# What the commands in scripts/ share: their usage and argument errors, the build folder
# that one command uses at a time, quiet builds with one progress line, and where the
# corpus of real-world sheets is. Sourced by a command after it sets `usage`.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
command_name=$(basename "$0")
verbose=${QUORVEL_VERBOSE:-}

show_usage() {
  printf '%s\n' "$usage"
  exit 0
}

# A wrong argument: one line saying what is wrong, and status 2, before anything is done.
usage_error() {
  echo "$command_name: $1 (see $command_name --help)" >&2
  exit 2
}

# A whole number of at least MIN (default 1).
check_number() {
  local what=$1 value=$2 min=${3:-1}
  if ! [[ $value =~ ^[0-9]+$ ]] || ((10#$value < min)); then
    usage_error "$what must be a whole number of at least $min, not '$value'"
  fi
}

# The options every command takes; anything else that looks like an option is an error.
# Returns 1 for a word that is no option.
common_option() {
  case $1 in
    -h | --help) show_usage ;;
    -v | --verbose) verbose=1; export QUORVEL_VERBOSE=1 ;;
    -?*) usage_error "unknown option '$1'" ;;
    *) return 1 ;;
  esac
}

# Keeps FOLDER for this command until it ends; while another command has it, says so and
# waits. A helper process holds the lock, so that no child of ours (a Wine server above
# all, which outlives the command) inherits it. Commands called by one that holds the
# folder share its hold.
hold_build_folder() {
  local folder
  folder=$(realpath -m "$1")
  case ":${QUORVEL_HELD_FOLDERS:-}:" in *":$folder:"*) return 0 ;; esac
  mkdir -p "$folder"
  local lock=$folder/.command-lock owner=$folder/.command-owner
  local ready holder
  ready=$(mktemp)
  # Not a child of ours, so that no wait for our children (xvfb-run has one) waits for it.
  holder=$(flock "$lock" bash -c 'echo "$$" >"$1"; while kill -0 "$2" 2>/dev/null; do sleep 0.2; done' \
             _ "$ready" "$$" </dev/null >/dev/null 2>&1 & echo $!)
  local waited=
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    [ -s "$ready" ] && break
    sleep 0.05
  done
  while [ ! -s "$ready" ]; do
    if ! kill -0 "$holder" 2>/dev/null; then
      echo "$command_name: cannot lock $lock" >&2
      exit 1
    fi
    if [ -z "$waited" ]; then
      echo "$command_name: waiting for $folder, in use by $(cat "$owner" 2>/dev/null || echo 'another command')" >&2
      waited=1
    fi
    sleep 0.5
  done
  rm -f "$ready"
  echo "$command_name (process $$, since $(date +%T))" >"$owner"
  [ -z "$waited" ] || echo "$command_name: $folder is free, going on" >&2
  export QUORVEL_HELD_FOLDERS=${QUORVEL_HELD_FOLDERS:+$QUORVEL_HELD_FOLDERS:}$folder
}

# Prints LINE in place on a terminal (a progress line), not at all elsewhere.
progress() {
  [ -t 1 ] && printf '\r\033[K%s' "$1"
  return 0
}

# Ends a progress line with its outcome.
progress_done() {
  if [ -t 1 ]; then printf '\r\033[K%s\n' "$1"; else printf '%s\n' "$1"; fi
}

# Configures FOLDER with the cmake arguments given once, then builds TARGETs (everything
# without). One progress line; the whole log in FOLDER/build.log, its errors shown on a
# failure. Verbose: the build's own output.
#   quiet_build FOLDER CMAKE_ARGUMENTS... -- [TARGET...]
quiet_build() {
  local folder=$1
  shift
  local configure=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do configure+=("$1"); shift; done
  shift || true
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  local log=$folder/build.log
  local label="build: ${folder#"$PWD"/}"
  # Configured again when the corpus moves, comes or goes: the fuzz smoke passes read it.
  local corpus stamp configured=
  corpus=$(corpus_folder)
  stamp="${configure[*]}; corpus $corpus $([ -d "$corpus" ] && echo there || echo absent)"
  if [ -f "$folder/CMakeCache.txt" ] && [ "$(cat "$folder/.configured" 2>/dev/null)" = "$stamp" ]; then
    configured=1
  fi
  mkdir -p "$folder"
  if [ -n "$verbose" ]; then
    if [ -z "$configured" ]; then
      QUORVEL_CORPUS=$corpus cmake -S "$root" -B "$folder" -G Ninja "${configure[@]}"
      echo "$stamp" >"$folder/.configured"
    fi
    QUORVEL_CORPUS=$corpus cmake --build "$folder" "${targets[@]}"
    return
  fi
  local started=$SECONDS status=0
  : >"$log"
  if [ -t 1 ]; then progress "$label: configuring"; else printf "%s ... " "$label"; fi
  if [ -z "$configured" ]; then
    if QUORVEL_CORPUS=$corpus cmake -S "$root" -B "$folder" -G Ninja "${configure[@]}" >>"$log" 2>&1; then
      echo "$stamp" >"$folder/.configured"
    else
      status=1
    fi
  fi
  if [ $status -eq 0 ]; then
    local line
    while IFS= read -r line; do
      if [[ $line =~ ^build\ status\ ([0-9]+)$ ]]; then
        status=${BASH_REMATCH[1]}
      else
        printf '%s\n' "$line" >>"$log"
        if [[ $line =~ ^\[([0-9]+/[0-9]+)\] ]]; then progress "$label [${BASH_REMATCH[1]}]"; fi
      fi
    done < <(QUORVEL_CORPUS=$corpus cmake --build "$folder" "${targets[@]}" 2>&1; echo "build status $?")
  fi
  local took=$((SECONDS - started)) outcome
  if [ "$status" -ne 0 ]; then
    outcome="failed after $took s; the whole log is $log"
  else
    outcome="built in $took s (log: $log)"
  fi
  if [ -t 1 ]; then progress_done "$label: $outcome"; else echo "$outcome"; fi
  if [ "$status" -ne 0 ]; then
    { grep -vE '^\[[0-9]+/[0-9]+\] ' "$log" || true; } | tail -n 200 >&2
    return 1
  fi
}

# The corpus of real-world sheets: where QUORVEL_CORPUS points, else ../shared/corpus
# beside the clone. Prints its path whether or not it is there.
corpus_folder() {
  if [ -n "${QUORVEL_CORPUS:-}" ]; then
    realpath -m "$QUORVEL_CORPUS"
  else
    realpath -m "$root/../shared/corpus"
  fi
}

# Why the corpus is not there, or nothing when it is.
corpus_missing() {
  local folder
  folder=$(corpus_folder)
  [ -d "$folder" ] && return 0
  if [ -n "${QUORVEL_CORPUS:-}" ]; then
    echo "QUORVEL_CORPUS points to $folder, which is not a folder"
  else
    echo "no corpus at $folder (put the shared corpus there or point QUORVEL_CORPUS at it)"
  fi
}

# The arguments of the build commands: options, TARGETs and one BUILD_DIR. Sets `targets`
# and `build` (empty when not given).
build_arguments() {
  targets=()
  build=
  while [ $# -gt 0 ]; do
    case $1 in
      -t | --target)
        [ $# -ge 2 ] || usage_error "$1 needs a target name"
        targets+=("$2"); shift ;;
      *)
        if ! common_option "$1"; then
          [ -z "$build" ] || usage_error "one build folder only, not '$build' and '$1'"
          build=$1
        fi ;;
    esac
    shift
  done
}

# Sourced by tools/command.bash: builds with one progress line and their log kept.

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
    done < <(s=0; QUORVEL_CORPUS=$corpus cmake --build "$folder" "${targets[@]}" 2>&1 || s=$?; echo "build status $s")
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

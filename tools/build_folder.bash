# Sourced by tools/command.bash: a build folder that one command uses at a time.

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

# What the commands in scripts/ share: their usage and argument errors here, and the
# build folder that one command uses at a time, quiet builds and the corpus's place from
# the files beside this one. Sourced by a command after it sets `usage`.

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

# WORD as the command's one BUILD_DIR (`build`); a second one is an error.
take_build_folder() {
  [ -z "$build" ] || usage_error "one build folder only, not '$build' and '$1'"
  build=$1
}

# The arguments of a command that takes its options and one BUILD_DIR. Sets `build` (empty
# when not given).
build_folder_arguments() {
  build=
  local argument
  for argument in "$@"; do common_option "$argument" || take_build_folder "$argument"; done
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
      *) common_option "$1" || take_build_folder "$1" ;;
    esac
    shift
  done
}

source "$root/tools/build_folder.bash"
source "$root/tools/quiet_build.bash"
source "$root/tools/corpus.bash"

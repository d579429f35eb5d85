# Sourced by tools/command.bash: where the corpus of real-world sheets is.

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

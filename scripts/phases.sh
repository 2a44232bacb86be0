# Sourced by the scripts that run in CI. `phase NAME COMMAND…` runs an external command (a script
# or a program, not a shell function) and prints how long it took; `phase_done NAME START` does the
# same for steps run inline since $SECONDS was START. When CLINIC_PHASE_LOG names a file, each
# phase is added to it for the summary that `phase_summary` prints.
phase() {
  local name="$1" start=$SECONDS status=0
  shift
  echo "::: $name"
  "$@" || status=$?
  phase_done "$name" "$start" "$status"
  return "$status"
}

phase_done() {
  local name="$1" took=$((SECONDS - $2)) status="${3:-0}"
  local outcome="" && ((status == 0)) || outcome=" (failed, exit $status)"
  echo "::: $name: ${took} s$outcome"
  [ -z "${CLINIC_PHASE_LOG:-}" ] || printf '%s\t%s\t%s\n' "$name" "$took" "$status" >>"$CLINIC_PHASE_LOG"
}

# The phases written to CLINIC_PHASE_LOG so far, one a line, and their total.
phase_summary() {
  [ -s "${CLINIC_PHASE_LOG:-}" ] || return 0
  echo "::: phases"
  awk -F'\t' '{ printf "  %-28s %6d s%s\n", $1, $2, ($3 == 0 ? "" : "  failed"); total += $2 }
              END { printf "  %-28s %6d s (%.1f min)\n", "total", total, total / 60 }' "$CLINIC_PHASE_LOG"
}

# What the end-to-end scripts run by scripts/test-windows share. Sourced once
# the script has set e2e_name (its name in messages) and, where it links COM
# ports under the prefix, e2e_ports (their numbers, unlinked at the end):
# a scratch folder $work and the processes in $pids, both gone at the end;
# fail, which counts; die, which ends at once after explain (the script's own
# account of what went wrong, where it defines one); e2e_end, the verdict.
work=$(mktemp -d)
pids=""
cleanup() {
  for p in $pids; do kill "$p" 2>/dev/null || true; done
  for n in ${e2e_ports:-}; do rm -f "$WINEPREFIX/dosdevices/com$n"; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

failures=0
fail() { printf '%s: FAIL: %s\n' "$e2e_name" "$*"; failures=$((failures + 1)); }
explain() { :; }
die() {
  printf '%s: FAIL: %s\n' "$e2e_name" "$*"
  explain
  exit 1
}
e2e_end() {
  [ "$failures" -eq 0 ] || exit 1
  echo "$e2e_name: passed"
}

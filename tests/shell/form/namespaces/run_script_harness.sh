#!/usr/bin/env bash
# The page script's test: the test program writes the script under Wine, then
# Node runs the harness on exactly that text. A step that fails says which it
# was, with its exit status and everything it wrote, so that no failure is
# silent however early it comes.
# Usage: run_script_harness.sh <wine> <writer.exe> <harness.js> <scratch folder>
set -uo pipefail
wine=$1 writer=$2 harness=$3 folder=$4
rm -rf "$folder"
mkdir -p "$folder"
output=$(mktemp)
trap 'rm -rf "$folder" "$output"' EXIT

# step NAME COMMAND...: runs the command with its output kept; on failure the
# step's name, its status and its output go to the test's output.
step() {
  local name=$1; shift
  local status=0
  "$@" >"$output" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "run_script_harness: the step \"$name\" failed with exit status $status: $*"
    echo "--- its output ---"
    cat "$output"
    echo "--- end of its output ---"
    exit 1
  fi
  cat "$output"
}

step "the scratch folder's Windows name" winepath -w "$folder"
windows_folder=$(tail -n 1 "$output")
[ -n "$windows_folder" ] || { echo "run_script_harness: winepath gave no Windows name for $folder"; exit 1; }
step "the writer under Wine" "$wine" "$writer" "$windows_folder"
ls "$folder"/* >/dev/null 2>&1 || { echo "run_script_harness: the writer wrote nothing into $folder"; exit 1; }
step "the harness under Node" node "$harness" "$folder"

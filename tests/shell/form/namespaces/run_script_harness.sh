#!/usr/bin/env bash
# The page script's test: the test program writes the script under Wine, then
# Node runs the harness on exactly that text.
# Usage: run_script_harness.sh <wine> <writer.exe> <harness.js> <scratch folder>
set -euo pipefail
wine=$1 writer=$2 harness=$3 folder=$4
rm -rf "$folder"
mkdir -p "$folder"
trap 'rm -rf "$folder"' EXIT
"$wine" "$writer" "$(winepath -w "$folder" 2>/dev/null)"
node "$harness" "$folder"

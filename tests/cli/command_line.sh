#!/usr/bin/env bash
# The command line's table of cases (refusals, "-", --version, defaults): command_line.py.
set -euo pipefail
exec python3 "$2/tests/cli/command_line.py" "$1" "$2"

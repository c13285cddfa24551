#!/usr/bin/env bash
# Every tracked C++ file is formatted as .clang-format says (scripts/format fixes them).
set -euo pipefail
exec bash "$2/scripts/format" --check

#!/usr/bin/env bash
# Installs what is missing, builds springchain and opens its window.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh build
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target springchain
exec build/springchain

#!/usr/bin/env bash
# Installs what is missing, builds springchain and opens its window; `./run.sh web` builds the
# web page instead and serves it on 127.0.0.1 (PORT, 8000 unless set, or any free one).
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = web ]; then
    scripts/install-deps.sh web
    emcmake cmake -S . -B build-web >/dev/null
    cmake --build build-web -j"$(nproc)" --target springchain
    exec python3 scripts/serve.py build-web springchain.html "${PORT:-8000}"
fi
scripts/install-deps.sh build
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target springchain
exec build/springchain

#!/usr/bin/env bash
# Installs what is missing, builds the client and the demo server, starts the
# server on 127.0.0.1:9099 in the background and opens the client. Closing the
# client stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" fonts-noto-cjk

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=OFF \
      -DBUILD_TESTS=OFF
cmake --build build/release --target tcpclient_exe cmdserver

build/release/server/cmdserver --port 9099 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
build/release/app/tcpclient

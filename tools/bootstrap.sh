#!/usr/bin/env bash
# Installs everything the build, the app and the tests need on a Debian 12 machine.
# Idempotent: installs only what is missing, never prompts.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  # build
  build-essential curl cmake pkg-config ninja-build ccache clang lld clang-format
  # shell
  libwebkit2gtk-4.1-dev libsecret-1-dev libbrotli-dev brotli
  # stand-in service
  libboost1.81-dev libboost-json1.81-dev libsqlite3-dev libssl-dev
  # C++ tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev hyperfine wrk
  # markdown to WebAssembly (C++ for wasm32 needs Debian's libc++ built for it)
  wasi-libc libclang-rt-14-dev-wasm32 libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 binaryen
  # end-to-end tests
  webkit2gtk-driver xvfb xauth dbus openbox fonts-dejavu-core gnome-keyring imagemagick xdotool
  chromium chromium-driver
  # the app: emoji in messages and reactions (desktops ship a colour emoji font; a bare server does not)
  fonts-noto-color-emoji
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "bootstrap: installing ${missing[*]}"
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Node packages from the committed lock; skipped when the lock has not changed since the last install.
if [ -f package-lock.json ]; then
  stamp=node_modules/.bootstrap-lock
  if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
    npm ci --no-audit --no-fund --loglevel=error
    cp package-lock.json "$stamp"
  fi
fi

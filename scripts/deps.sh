#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need; quiet and quick when
# everything is already there.
set -euo pipefail

WY_PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  libbullet-dev libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev libspdlog-dev libfmt-dev
  libcli11-dev libsdl2-dev libstb-dev libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev mono-mcs mono-runtime
  libepoxy-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri xvfb xauth
  python3 python3-matplotlib chromium
  libfreetype-dev libharfbuzz-dev libfontconfig-dev fonts-dejavu-core fonts-noto-cjk xdotool
  xdg-utils
)

wy_missing_packages() {
  local p
  for p in "${WY_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

wy_install_deps() {
  local missing
  missing=$(wy_missing_packages)
  [ -z "$missing" ] && return 0
  echo "Installing: $(echo $missing)" >&2
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing >&2
}

# wy_preset <name>: configures a preset of CMakePresets.json (a quick no-op when nothing changed).
wy_preset() {
  cmake --preset "$1" >/dev/null
}

# wy_configure <build dir> [cmake args...]: configures another build directory.
wy_configure() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

# The release preset in another directory: wy_configure my-build "${WY_RELEASE_ARGS[@]}".
WY_RELEASE_ARGS=(--preset release)

wy_jobs() { nproc 2>/dev/null || echo 2; }

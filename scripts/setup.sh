#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Tarnwick need.
# Quiet, and skipped when everything is already present.
set -euo pipefail

packages=(
  # build
  cmake g++ ninja-build ccache pkg-config clang-format
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev python3
  # ODBC: driver manager and the drivers users and tests connect through
  unixodbc unixodbc-dev odbcinst libsqliteodbc odbc-postgresql odbc-mariadb
  # database servers of the test services, and their clients
  postgresql-15 postgresql-client-15 mariadb-server mariadb-client sqlite3
  # libraries
  libpq-dev libsqlite3-dev libpugixml-dev libxlsxwriter-dev libfreexl-dev libshp-dev zlib1g-dev libgumbo-dev libzip-dev libssl-dev
  # readers of the export files in the tests
  libxml2-dev libxslt1-dev
  # the windowed program and its headless tests
  qt6-base-dev libgl-dev xvfb xdg-utils
  # saved passwords in the desktop's secret store; the tests run a private one
  libsecret-1-dev gnome-keyring dbus-daemon dbus-bin
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# Servers are started privately by the test script; keep the packages from starting their own.
policy_added=0
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $sudo tee /usr/sbin/policy-rc.d >/dev/null
  $sudo chmod +x /usr/sbin/policy-rc.d
  policy_added=1
fi
trap '[ $policy_added -eq 1 ] && $sudo rm -f /usr/sbin/policy-rc.d' EXIT
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

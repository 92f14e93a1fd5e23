#!/bin/sh
# Installs the Debian packages dravik builds and tests with (as root, or through sudo).
set -e
PKGS="g++ lld cmake ninja-build pkg-config liblapack-dev libblas-dev libgtest-dev python3-dev python3-numpy python3-pytest libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev libocct-data-exchange-dev"
missing=""
for p in $PKGS; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q $missing

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Unpacks the target's OpenSSL development files for a cross build, without
# installing them: installing libssl-dev:ARCH could upgrade the host's own
# libssl, since multiarch needs the same version on every architecture.
# Usage: bash scripts/cross_openssl.sh ARCH TRIPLET (for example arm64
# aarch64-linux-gnu); the files land in build/cross-openssl/TRIPLET.
set -euo pipefail
cd "$(dirname "$0")/.."
arch=$1
triplet=$2
dest=build/cross-openssl/$triplet
[ -n "$(find "$dest" -name libcrypto.a 2>/dev/null)" ] && exit 0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The download goes to a private folder of root's, which apt's own download
# user could not write to.
(cd "$scratch" && apt-get download -q -o APT::Sandbox::User=root "libssl-dev:$arch" >/dev/null)
rm -rf "$dest"
mkdir -p "$dest"
dpkg -x "$scratch"/libssl-dev_*.deb "$dest"

#!/bin/sh
# Builds the plugin's built-in CMYK printer profile from the free FOGRA39L characterization
# data (Debian package icc-profiles-free) with Argyll's colprof (Debian package argyll).
# The result is an ICC 2.2 output profile (CMYK data, Lab connection space) with small tables,
# compact enough to carry inside the library.
#
# usage: tools/profiles/make_cmyk_profile.sh [output.icc]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../../colourspace/cmyk_profile/fogra27l_cmyk.icc"}
data=/usr/share/color/icc/FOGRA39L.ti3
description="Fogra27L CMYK Coated Press"
copyright="Built by Tintwell from the FOGRA39L characterization data (zlib licence)"

command -v colprof >/dev/null || { echo "colprof missing: apt-get install argyll" >&2; exit 1; }
[ -r "$data" ] || { echo "$data missing: apt-get install icc-profiles-free" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cp "$data" "$work/press.ti3"

# -qm: medium-resolution CMYK to Lab table; -bl: low-resolution Lab to CMYK table (only the
# CMYK to RGB direction matters for pictures); -nc: leave the measurement data out.
(cd "$work" && colprof -qm -bl -nc -D "$description" -C "$copyright" press)

# colprof writes version 2.2.0 profiles; make sure of it (bytes 8..11 of the header).
version=$(od -An -tx1 -j8 -N4 "$work/press.icc" | tr -d ' \n')
if [ "$version" != "02200000" ]; then
  printf '\002\040\000\000' | dd of="$work/press.icc" bs=1 seek=8 conv=notrunc status=none
fi

cp "$work/press.icc" "$out"
echo "wrote $out ($(wc -c <"$out") bytes)"

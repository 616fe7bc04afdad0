#!/bin/bash
# Makes the odd input files of the loading cases from the built ones.
# usage: mkfiles.sh OUTDIR ENTRIES_EXE FIXTURE_BIOS
set -eu
out=$1 entries=$2 bios=$3
# header cut after the entry field: entry 0x80010000, the rest missing
printf 'PS-X EXE\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x80' >"$out/short20.exe"
# nothing but the first byte of the identification
printf 'P' >"$out/p1.exe"
# a good executable whose first byte is not "P"
cp "$entries" "$out/entries_q.exe"
printf 'Q' | dd of="$out/entries_q.exe" bs=1 count=1 conv=notrunc status=none
# a firmware file longer than the 512 KiB that are read
cp "$bios" "$out/bios_long.bin"
truncate -s 589824 "$out/bios_long.bin"  # 0x90000
# an empty file
: >"$out/empty.bin"

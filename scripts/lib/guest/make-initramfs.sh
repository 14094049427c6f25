#!/bin/sh
# Runs inside the test bed tree (chroot): writes the guest's initramfs to OUT
# from the tree's busybox-static and kernel modules: the virtio disk with
# ext4 for the root, 9p over virtio for the shared folders. Modules go in
# unpacked, sparing the emulated processor the xz step at every boot.
# Usage: make-initramfs.sh INIT OUT
set -eu
init=$1 out=$2
kernel=$(ls /usr/lib/modules | sort -V | tail -n1)
work=$(mktemp -d)
mkdir -p "$work/bin" "$work/modules"
cp /usr/bin/busybox "$work/bin/busybox"
cp "$init" "$work/init"
chmod 755 "$work/init"
: >"$work/modules.order"
# modprobe lists each module after the ones it needs.
for module in virtio_blk ext4 9pnet_virtio 9p; do
    modprobe -S "$kernel" --show-depends "$module" | awk '$1 == "insmod" { print $2 }'
done | awk '!seen[$0]++' | while read -r path; do
    name=$(basename "$path" .xz)
    case "$path" in *.xz) xz -dc "$path" >"$work/modules/$name" ;; *) cp "$path" "$work/modules/$name" ;; esac
    echo "$name" >>"$work/modules.order"
done
(cd "$work" && find . | cpio -o -H newc --quiet) | gzip -1 >"$out"
rm -rf "$work"

#!/bin/sh
# Builds the test bed TREE: a minimal Debian 13 tree whose 64-bit Wine 10 runs
# both our builds, the 32-bit one in Wine's WoW64 mode (32-bit code inside a
# 64-bit process; these machines cannot start 32-bit Linux programs). Runs as
# root in a mount namespace of its own, so no mount outlives it.
# Usage: testbed-recipe.sh TREE. Any change to this file, testbed-template.sh
# or template-check.sh rebuilds the tree.
set -eu
tree=${1:?usage: testbed-recipe.sh TREE}
if [ -z "${HALVORN_RECIPE_INNER:-}" ]; then
    export HALVORN_RECIPE_INNER=1
    exec unshare --mount --propagation private -- sh "$0" "$@"
fi
mirror=${HALVORN_DEBIAN_MIRROR:-$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/*.sources 2>/dev/null)}
mirror=${mirror:-http://deb.debian.org/debian}

debootstrap --variant=minbase trixie "$tree" "$mirror" >/dev/null
mount -t proc proc "$tree/proc"
mount -t sysfs sys "$tree/sys"
mount --rbind /dev "$tree/dev"
in_tree() { chroot "$tree" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }

in_tree dpkg --add-architecture i386
in_tree apt-get update -qq
# Never install wine32: its 32-bit loader would replace the WoW64 mode.
# cmake brings ctest; Xvfb gives the tests a display of their own. Wine's
# own fonts give "MS Sans Serif" (a bitmap font of the Windows metrics) and
# Tahoma; without them every form falls back to a wider font. xdotool and
# ImageMagick drive and photograph the windows for scripts/screenshots.
in_tree apt-get install -y -qq --no-install-recommends wine64 fonts-wine cmake xvfb xauth x11-utils \
    xdotool imagemagick >/dev/null
# Where the processor refuses 32-bit code, the tree is also the root of an
# emulated machine (guest.sh): its kernel, and busybox, xz and cpio for the
# guest's small initramfs.
in_tree apt-get install -y -qq --no-install-recommends linux-image-amd64 busybox-static xz-utils cpio >/dev/null
# The 32-bit Windows-side DLLs only: unpacked from libwine:i386, never installed.
in_tree sh -c 'cd /tmp && apt-get download -qq libwine:i386'
mkdir -p "$tree/tmp/i386"
dpkg-deb -x "$tree"/tmp/libwine_*_i386.deb "$tree/tmp/i386"
cp -an "$tree/tmp/i386/usr/lib/i386-linux-gnu/wine/i386-windows/." "$tree/usr/lib/x86_64-linux-gnu/wine/i386-windows/"
rm -rf "$tree/tmp/i386" "$tree"/tmp/libwine_*_i386.deb
in_tree apt-get clean
rm -rf "$tree/var/lib/apt/lists/"*

# Debug information is two thirds of the DLLs' size and of every prefix copy.
wine_dlls=$tree/usr/lib/x86_64-linux-gnu/wine
find "$wine_dlls/i386-windows" -type f -print0 | xargs -0 -P"$(nproc)" -n50 i686-w64-mingw32-strip --strip-debug
find "$wine_dlls/x86_64-windows" -type f -print0 | xargs -0 -P"$(nproc)" -n50 x86_64-w64-mingw32-strip --strip-debug

# The template prefix every run copies, made by the tree's own Wine; the
# scripts that make and check it stay in the tree only for the while.
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$tree/tmp/halvorn"
cp "$here/testbed-template.sh" "$here/template-check.sh" "$tree/tmp/halvorn/"
in_tree sh /tmp/halvorn/testbed-template.sh /root/prefix
# Every run brings a /tmp of its own.
find "$tree/tmp" -mindepth 1 -delete

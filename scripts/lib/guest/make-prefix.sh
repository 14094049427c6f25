#!/bin/bash
# Runs inside the guest, booted once with its root image writable: gives the
# test bed's template Wine prefix (/root/prefix) its 32-bit half. Where the
# test bed was made, 32-bit code may have been refused, leaving syswow64
# empty; here it runs. The 32-bit side is installed the way Wine's own
# start-up does it: the 32-bit rundll32 installs wine.inf's WoW64 section,
# which puts the 32-bit system files in place and registers them. A 32-bit
# program needs a few system files to start at all, so Wine's own 32-bit
# builds of them are put there first (the install then writes them anew).
# The template's settings (the X11 driver, no crash debugger in either
# registry view) stay as they are.
set -eu
up() { cut -d' ' -f1 /proc/uptime; }
export WINEPREFIX=/tmp/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
t0=$(up)
cp -a /root/prefix "$WINEPREFIX"
syswow64=$WINEPREFIX/drive_c/windows/syswow64
cp -n /usr/lib/x86_64-linux-gnu/wine/i386-windows/* "$syswow64/"
# Started by hand, not by a new prefix's own start-up, which gives up after
# five minutes: far too little under emulation on a loaded machine.
/usr/lib/wine/wine64 'C:\windows\syswow64\rundll32.exe' setupapi,InstallHinfSection Wow64Install 128 \
    '\\?\unix/usr/share/wine/wine.inf' >/tmp/install.log 2>&1 || { tail -n 20 /tmp/install.log; exit 1; }
/usr/lib/wine/wineserver -w
t1=$(up)
echo "guest prefix: 32-bit half installed in $(awk "BEGIN { print $t1 - $t0 }") s, $(ls "$syswow64" | wc -l) files in syswow64"
# A 32-bit program of Wine's own starts and reads the 32-bit registry view.
/usr/lib/wine/wine64 'C:\windows\syswow64\reg.exe' query 'HKLM\Software\Microsoft\Windows NT\CurrentVersion' \
    /v CurrentVersion >/dev/null 2>&1 || { echo "guest prefix: a 32-bit program does not start" >&2; exit 1; }
/usr/lib/wine/wineserver -w
rm -rf /root/prefix.new
cp -a "$WINEPREFIX" /root/prefix.new
rm -rf /root/prefix
mv /root/prefix.new /root/prefix
# The prefix's server has ended above, so its registry is on disk; a run
# started at once must see what the recipe wrote, from a 32-bit program too.
. "$(dirname "$0")/../template-check.sh"
template_seen_at_once /root/prefix 'C:\windows\syswow64\reg.exe'
t2=$(up)
echo "guest prefix: checked in $(awk "BEGIN { print $t2 - $t1 }") s"

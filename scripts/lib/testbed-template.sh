#!/bin/sh
# Makes the template Wine prefix PREFIX that every test bed run copies: the
# X11 driver (each run brings its own Xvfb), and no crash debugger in either
# registry view, so a crash ends the program at once with an exit code
# instead of hanging the run. Runs inside the test bed tree as root; the
# recipe makes /root/prefix with it, and it can make a throw-away one in an
# existing tree too (a minute or two, where a new tree takes many). Fails
# when a copy taken the moment it is done would not see the registry it wrote.
# Usage: testbed-template.sh PREFIX
set -eu
prefix=${1:?usage: testbed-template.sh PREFIX}
. "$(dirname "$0")/template-check.sh"
wine() {
    env -i HOME=/root PATH=/usr/bin:/bin WINEPREFIX="$prefix" WINEDEBUG=-all \
        WINEDLLOVERRIDES='mscoree=;mshtml=;winemenubuilder.exe=' /usr/lib/wine/wine64 "$@" </dev/null
}
wine wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null
for view in 64 32; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f /reg:$view >/dev/null
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 1 /f /reg:$view >/dev/null
done
# The prefix's own server (found through WINEPREFIX: without it, this waits
# for another prefix's server) writes the registry when it ends, a few
# seconds after the last program; until then the files lack the last writes.
env -i WINEPREFIX="$prefix" /usr/lib/wine/wineserver -w
template_seen_at_once "$prefix"

# One Wine session: a fresh copy of the template prefix in /tmp/prefix, an
# Xvfb display :99 and a persistent wineserver, then COMMAND; exits with its
# status. Runs inside the test bed (after testbed-session.sh has entered the
# tree) and inside the emulated guest alike, as root, with /tmp of the run's
# own. Usage: bash wine-session.sh COMMAND...
set -u
export HOME=/root LANG=C.UTF-8 PATH=/usr/bin:/bin
export WINEPREFIX=/tmp/prefix WINEDEBUG=-all DISPLAY=:99
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
cp -a /root/prefix "$WINEPREFIX"
# A display large enough for windows laid out at 200 % scaling (the tests
# run some programs again at 144 and 192 DPI): the system keeps a window's
# size within the screen's.
Xvfb :99 -screen 0 2560x2048x24 -nolisten tcp >/dev/null 2>&1 &
for _ in $(seq 1 400); do [ -e /tmp/.X11-unix/X99 ] && break; sleep 0.05; done
/usr/lib/wine/wineserver -p
# The prefix's own processes (services, the desktop) start here, with no
# output of ours: started by a test, they would hold its output open, and
# CTest would wait for them.
/usr/lib/wine/wine64 wineboot >/dev/null 2>&1 </dev/null
[ -z "${HALVORN_CWD:-}" ] || cd "$HALVORN_CWD" 2>/dev/null || cd /
status=0
"$@" || status=$?
/usr/lib/wine/wineserver -k 2>/dev/null || true
exit $status

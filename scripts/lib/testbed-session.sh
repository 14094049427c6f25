# One run inside the test bed; started by testbed_run as the first process of
# new mount and process namespaces. Usage: testbed-session.sh TREE "DIRS" COMMAND...
set -eu
tree="$1"; dirs="$2"; shift 2

mount -t proc proc "$tree/proc"
mount -t sysfs sys "$tree/sys"
mount --rbind /dev "$tree/dev"
# A /tmp of the run's own: its prefix, wineserver socket and display cannot
# meet another run's.
mount -t tmpfs -o mode=1777 tmpfs "$tree/tmp"
for dir in $dirs; do
    mkdir -p "$tree$dir"
    mount --bind "$dir" "$tree$dir"
done

# Under a UTF-8 locale Wine can make file names outside ASCII; the Windows
# side stays an en-US user with code page 1252.
exec chroot "$tree" env -i HALVORN_CWD="$PWD" HOME=/root LANG=C.UTF-8 PATH=/usr/bin:/bin TERM="${TERM:-dumb}" \
    WINEPREFIX=/tmp/prefix WINEDEBUG=-all DISPLAY=:99 \
    WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=" \
    bash -c '
        set -u
        cp -a /root/prefix /tmp/prefix
        Xvfb :99 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        for _ in $(seq 1 100); do [ -e /tmp/.X11-unix/X99 ] && break; sleep 0.05; done
        /usr/lib/wine/wineserver -p
        # The prefix'"'"'s own processes (services, the desktop) start here, with
        # no output of ours: started by a test, they would hold its output
        # open, and CTest would wait for them.
        /usr/lib/wine/wine64 wineboot >/dev/null 2>&1 </dev/null
        cd "$HALVORN_CWD" 2>/dev/null || cd /
        status=0
        "$@" || status=$?
        /usr/lib/wine/wineserver -k 2>/dev/null || true
        exit $status
    ' bash "$@"

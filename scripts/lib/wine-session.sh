# A Wine session of our own: a fresh prefix, an Xvfb display and a persistent
# wineserver, all stopped and removed again by wine_session_stop. Only the
# processes started here are stopped.

WINE64=$(command -v wine64 || echo /usr/lib/wine/wine64)
HALVORN_XVFB_PID=""
HALVORN_KEEPER_PID=""

wine_session_start() {
    export WINEPREFIX
    WINEPREFIX=$(mktemp -d /tmp/halvorn-wine.XXXXXX)
    export WINEARCH=win64 WINEDEBUG=-all
    # No Mono or Gecko installers: the machine has no network and we need neither.
    export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="

    local display
    for display in $(seq 91 160); do
        if [ ! -e "/tmp/.X11-unix/X$display" ] && [ ! -e "/tmp/.X$display-lock" ]; then break; fi
    done
    Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    HALVORN_XVFB_PID=$!
    export DISPLAY=":$display"
    local tries=0
    until [ -e "/tmp/.X11-unix/X$display" ] || [ $tries -ge 100 ]; do sleep 0.1; tries=$((tries + 1)); done

    # The persistent server makes every later Wine start cheap. It forks into
    # the background by itself and is stopped with -k for this prefix.
    wineserver -p
    "$WINE64" wineboot --init >/dev/null 2>&1
    trap wine_session_stop EXIT
}

# Keeps one small hidden window alive for the whole run, so Wine's desktop
# process does not exit and restart between windowed programs.
wine_session_keep_desktop() {
    local keeper="$1"
    [ -x "$keeper" ] || return 0
    "$WINE64" "$keeper" >/dev/null 2>&1 &
    HALVORN_KEEPER_PID=$!
}

wine_session_stop() {
    trap - EXIT
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        wineserver -k >/dev/null 2>&1 || true
    fi
    if [ -n "$HALVORN_KEEPER_PID" ]; then kill "$HALVORN_KEEPER_PID" 2>/dev/null || true; fi
    if [ -n "$HALVORN_XVFB_PID" ]; then kill "$HALVORN_XVFB_PID" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    case "${WINEPREFIX:-}" in /tmp/halvorn-wine.*) rm -rf "$WINEPREFIX" ;; esac
    return 0
}

# What every run needs from the template Wine prefix that it copies: the
# registry as the recipe left it. Wine's server keeps the registry in memory
# and writes it to the prefix only when it ends (or now and then), so a
# prefix can look complete, every file in place, and still lack what was
# written last. Sourced by the host's scripts, inside the test bed tree and
# inside the emulated guest (POSIX sh).

# reg_holds FILE KEY LINE: the registry file FILE has the line LINE (as Wine
# writes it, for example "Auto"="1") among the values of KEY (as in the file,
# with doubled backslashes). Key names compare without case, as Wine's do.
reg_holds() {
    [ -f "$1" ] && key="[$2]" line=$3 awk '
        BEGIN { key = tolower(ENVIRON["key"]); line = ENVIRON["line"] }
        /^\[/ { inside = (index(tolower($0), key " ") == 1 || tolower($0) == key); next }
        inside && $0 == line { found = 1; exit }
        END { exit !found }' "$1"
}

# template_registry_whole DIR: the registry files in DIR (a prefix, or the
# files taken out of one) hold the keys the recipe wrote last: the X11
# driver, and no crash debugger in either registry view.
template_registry_whole() {
    reg_holds "$1/user.reg" 'Software\\Wine\\Drivers' '"Graphics"="x11"' &&
        for view in '' 'Wow6432Node\\'; do
            reg_holds "$1/system.reg" "Software\\\\${view}Microsoft\\\\Windows NT\\\\CurrentVersion\\\\AeDebug" '"Auto"="1"' &&
                reg_holds "$1/system.reg" "Software\\\\${view}Microsoft\\\\Windows NT\\\\CurrentVersion\\\\AeDebug" '"Debugger"=""' ||
                return 1
        done
}

# template_seen_at_once PREFIX [REG]: does what a run does the moment the
# template is ready, registry files first: copies it and starts Wine on the
# copy. The copy's registry files must hold the keys the recipe wrote, and
# the copy's own server, asked through REG (Wine's reg.exe by default; the
# guest names the 32-bit one), must answer with them. Says what is missing.
template_seen_at_once() {
    copy=$(mktemp -d /tmp/template-copy.XXXXXX)
    # A prefix the server has not yet written its registry to has none.
    cp -a "$1"/*.reg "$copy/" 2>/dev/null || true
    seen=0
    if ! template_registry_whole "$copy"; then
        echo "template: the registry files of $1, copied at once, lack the keys written to it" >&2
        seen=1
    fi
    for entry in "$1"/* "$1"/.[!.]*; do
        case $entry in *.reg | */.[!.]\*) continue ;; esac
        cp -a "$entry" "$copy/"
    done
    reg_exe=${2:-reg}
    query() {
        env -i HOME=/root PATH=/usr/bin:/bin WINEPREFIX="$copy" WINEDEBUG=-all \
            WINEDLLOVERRIDES='mscoree=;mshtml=;winemenubuilder.exe=' /usr/lib/wine/wine64 "$reg_exe" query "$@" \
            </dev/null 2>/dev/null | tr -d '\r'
    }
    if ! query 'HKCU\Software\Wine\Drivers' /v Graphics | grep -q 'REG_SZ *x11$'; then
        echo "template: a copy of $1 started at once lacks the X11 driver" >&2
        seen=1
    fi
    for view in 64 32; do
        if ! query 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /reg:$view | grep -q 'REG_SZ *1$'; then
            echo "template: a copy of $1 started at once still has a crash debugger in the $view-bit registry view" >&2
            seen=1
        fi
    done
    env -i WINEPREFIX="$copy" /usr/lib/wine/wineserver -k 2>/dev/null || true
    env -i WINEPREFIX="$copy" /usr/lib/wine/wineserver -w
    rm -rf "$copy"
    return $seen
}

# The test bed: a Debian 13 tree with Wine 10, which runs the 32-bit and the
# 64-bit build alike (scripts/lib/testbed-recipe.sh builds it). It is kept in
# a cache folder outside the repository and reused while it is intact; a
# change of the recipe or a broken tree builds it anew. Sourced by the
# scripts in this folder after setup.sh.

HALVORN_TESTBED_CACHE=${HALVORN_TESTBED_CACHE:-/var/cache/halvorn-testbed}
HALVORN_TESTBED=""

source "$HALVORN_ROOT/scripts/lib/template-check.sh"

# A tree is used only when it is whole: made to its end, with the template
# prefix's registry on disk as the recipe left it.
testbed_intact() {
    local tree="$1"
    [ -f "$tree/.halvorn-ready" ] &&
        [ -x "$tree/usr/lib/wine/wine64" ] && [ -x "$tree/usr/bin/ctest" ] && [ -x "$tree/usr/bin/Xvfb" ] &&
        [ -f "$tree/usr/lib/x86_64-linux-gnu/wine/i386-windows/kernel32.dll" ] &&
        [ -f "$tree/usr/lib/x86_64-linux-gnu/wine/x86_64-unix/ntdll.so" ] &&
        template_registry_whole "$tree/root/prefix"
}

# The files whose change makes the tree anew.
testbed_recipe_files() {
    local lib="$HALVORN_ROOT/scripts/lib"
    echo "$lib/testbed-recipe.sh" "$lib/testbed-template.sh" "$lib/template-check.sh"
}

# testbed_prune KEEP: removes the cache's other entries of KEEP's kind (trees
# or guests of other recipes), but none that a run holds or used within the
# last day, so that checkouts of different ages can share one machine.
testbed_prune() {
    local keep=$1 old
    for old in "${keep%-*}"-*; do
        [ -d "$old" ] && [ "$old" != "$keep" ] || continue
        case "$old" in *.partial) rm -rf --one-file-system "$old"; continue ;; esac
        [ -z "$(find "$old.lock" -mmin -1440 2>/dev/null)" ] || continue
        if flock -n -x "$old.lock" true 2>/dev/null; then rm -rf --one-file-system "$old" "$old.lock"; fi
    done
}

# Sets HALVORN_TESTBED to a ready tree, building it first when needed.
testbed_ensure() {
    [ "$(id -u)" -eq 0 ] || { echo "The test bed needs root (chroot and mounts)." >&2; return 1; }
    local recipe="$HALVORN_ROOT/scripts/lib/testbed-recipe.sh"
    local key
    # shellcheck disable=SC2046
    key=$(cat $(testbed_recipe_files) | sha256sum | cut -c1-16)
    local tree="$HALVORN_TESTBED_CACHE/tree-$key"
    mkdir -p "$HALVORN_TESTBED_CACHE"
    exec {lock}>"$HALVORN_TESTBED_CACHE/lock"
    flock "$lock"
    if ! testbed_intact "$tree"; then
        echo "Preparing the Wine test bed in $tree (a few minutes, once)"
        testbed_prune "$tree"
        if [ -e "$tree" ]; then
            # A tree that is not whole is made again, once the runs that
            # still use it (they hold its lock shared) have ended.
            echo "The test bed in $tree is not whole: it is made again"
            local held
            exec {held}>"$tree.lock"
            flock -x "$held"
            rm -rf --one-file-system "$tree"
            exec {held}>&-
        fi
        local started=$SECONDS
        if ! sh "$recipe" "$tree.partial" >"$HALVORN_TESTBED_CACHE/recipe.log" 2>&1; then
            echo "Preparing the test bed failed; its log:" >&2
            tail -n 40 "$HALVORN_TESTBED_CACHE/recipe.log" >&2
            rm -rf --one-file-system "$tree.partial"
            flock -u "$lock"
            return 1
        fi
        touch "$tree.partial/.halvorn-ready"
        mv "$tree.partial" "$tree"
        echo "Test bed ready after $((SECONDS - started)) s"
    fi
    # Marks the tree as in use, so that another recipe's run keeps it.
    touch "$tree.lock"
    flock -u "$lock"
    HALVORN_TESTBED="$tree"
}

# testbed_run DIR... -- COMMAND...: runs COMMAND inside the test bed, with
# each DIR visible at its own path, a fresh copy of the template prefix, an
# Xvfb display and a persistent wineserver of its own. The run lives in
# namespaces of its own: when it ends, however it ends, every process it
# started is gone and nothing it mounted stays mounted.
testbed_run() {
    local binds=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do binds+=("$1"); shift; done
    shift
    # The shared lock keeps another recipe's testbed_ensure from removing the
    # tree while this run uses it.
    local lock
    exec {lock}>"$HALVORN_TESTBED.lock"
    flock -s "$lock"
    touch "$HALVORN_TESTBED.lock"
    # unshare ignores SIGINT and SIGTERM while it waits; killing it kills the
    # namespace's first process, and with it every process of the run. The
    # network namespace of its own keeps the display's abstract socket, which
    # X clients try first, out of reach of other runs' programs.
    mkdir -p "$HALVORN_TESTBED_CACHE/runs"
    local place
    place=$(mktemp -d "$HALVORN_TESTBED_CACHE/runs/view.XXXXXX")
    unshare --mount --propagation private --pid --fork --kill-child --net -- \
        bash "$HALVORN_ROOT/scripts/lib/testbed-session.sh" "$place" "$HALVORN_TESTBED" "${binds[*]}" "$@" &
    local run=$!
    trap "kill -KILL $run 2>/dev/null; wait $run 2>/dev/null; rmdir '$place'; exit 130" INT TERM HUP
    local status=0
    wait "$run" || status=$?
    trap - INT TERM HUP
    rmdir "$place"
    exec {lock}>&-
    return $status
}

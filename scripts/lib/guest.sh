# The emulated guest: where the processor refuses 32-bit code (many virtual
# machines do), the 32-bit build runs in a whole x86-64 machine emulated in
# software by qemu-system-x86_64, which boots the test bed tree's own Debian
# kernel over an image of that tree; there Wine's WoW64 mode runs 32-bit code
# as on any machine that allows it. The kernel, a small initramfs and the
# root image are made from the test bed tree, kept beside it in the cache and
# made anew when the tree or the guest's scripts change. Sourced after
# setup.sh and testbed.sh.

HALVORN_GUEST=""

# Bounds, in seconds, on one guest run, and the emulated machine.
HALVORN_GUEST_TIMEOUT=${HALVORN_GUEST_TIMEOUT:-3600}
HALVORN_GUEST_SMP=${HALVORN_GUEST_SMP:-2}
HALVORN_GUEST_MEMORY=${HALVORN_GUEST_MEMORY:-4096}

# A guest is used only when it is whole: made to its end, with the template
# prefix in its root image holding the registry the recipe wrote.
guest_intact() {
    local dir=$1
    [ -f "$dir/.halvorn-ready" ] && [ -s "$dir/vmlinuz" ] && [ -s "$dir/initrd.img" ] && [ -s "$dir/root.img" ] ||
        return 1
    local registry file whole=0
    registry=$(mktemp -d)
    for file in user.reg system.reg; do
        debugfs -R "dump /root/prefix/$file $registry/$file" "$dir/root.img" >/dev/null 2>&1
    done
    template_registry_whole "$registry" || whole=1
    rm -rf "$registry"
    return $whole
}

# Sets HALVORN_GUEST to a ready guest for the test bed in HALVORN_TESTBED,
# making it first when needed.
guest_ensure() {
    local here="$HALVORN_ROOT/scripts/lib/guest"
    local key
    key=$( { basename "$HALVORN_TESTBED"; cat "$here"/*.sh; declare -f guest_make; } | sha256sum | cut -c1-16)
    local dir="$HALVORN_TESTBED_CACHE/guest-$key"
    local lock
    exec {lock}>"$HALVORN_TESTBED_CACHE/guest.lock"
    flock "$lock"
    if ! guest_intact "$dir"; then
        echo "Preparing the emulated guest in $dir (a few minutes, once)"
        testbed_prune "$dir"
        if [ -e "$dir" ]; then
            # A guest that is not whole is made again, once the runs that
            # still boot it (they hold its lock shared) have ended.
            echo "The emulated guest in $dir is not whole: it is made again"
            local held
            exec {held}>"$dir.lock"
            flock -x "$held"
            rm -rf "$dir"
            exec {held}>&-
        fi
        local started=$SECONDS
        rm -rf "$dir.partial"
        if ! guest_make "$dir.partial" >"$HALVORN_TESTBED_CACHE/guest.log" 2>&1; then
            echo "Preparing the guest failed; its log:" >&2
            tail -n 40 "$HALVORN_TESTBED_CACHE/guest.log" >&2
            rm -rf "$dir.partial"
            flock -u "$lock"
            return 1
        fi
        touch "$dir.partial/.halvorn-ready"
        mv "$dir.partial" "$dir"
        rm -f "$dir.partial.lock"
        echo "Guest ready after $((SECONDS - started)) s"
    fi
    # Marks the guest as in use, so that another recipe's run keeps it.
    touch "$dir.lock"
    flock -u "$lock"
    HALVORN_GUEST=$dir
}

# Makes the kernel, the initramfs and the root image in DIR from the test bed
# tree, then boots the image once, writable, to make the Wine prefix inside.
guest_make() {
    local dir=$1 tree=$HALVORN_TESTBED here="$HALVORN_ROOT/scripts/lib/guest"
    local t0=$SECONDS
    mkdir -p "$dir"
    cp "$(ls "$tree"/boot/vmlinuz-* | sort -V | tail -n1)" "$dir/vmlinuz"
    # The initramfs is made by the tree's own tools, in a mount namespace of
    # its own, so no mount outlives it.
    unshare --mount --propagation private -- sh -c '
        tree=$1 here=$2 dir=$3
        mount -t proc proc "$tree/proc"
        mount -t tmpfs tmpfs "$tree/tmp"
        mkdir -p "$tree/tmp/in" "$tree/tmp/out"
        mount --bind "$here" "$tree/tmp/in"
        mount --bind "$dir" "$tree/tmp/out"
        chroot "$tree" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
            sh /tmp/in/make-initramfs.sh /tmp/in/initramfs-init.sh /tmp/out/initrd.img' sh "$tree" "$here" "$dir"
    echo "guest: kernel and initramfs after $((SECONDS - t0)) s"
    # The root: the tree as it is (hard links: nothing is copied) plus the
    # guest's init, made into an ext4 image without mounting anything, with
    # room for the prefix and for what runs write outside /tmp.
    local stage="$dir/stage"
    cp -al "$tree" "$stage"
    rm -f "$stage/.halvorn-ready"
    install -m 755 "$here/init.sh" "$stage/sbin/halvorn-guest-init.new"
    mv "$stage/sbin/halvorn-guest-init.new" "$stage/sbin/halvorn-guest-init"
    local size_mb=$(( $(du -sm "$stage" | cut -f1) * 5 / 4 + 1024 ))
    mke2fs -q -F -t ext4 -L halvorn -d "$stage" "$dir/root.img" "${size_mb}M"
    rm -rf "$stage"
    echo "guest: root image of $size_mb MiB after $((SECONDS - t0)) s"
    HALVORN_GUEST=$dir HALVORN_GUEST_WRITABLE=1 guest_run "$HALVORN_ROOT" -- bash "$here/make-prefix.sh" || return 1
    echo "guest: prefix made after $((SECONDS - t0)) s"
}

# guest_run DIR... -- COMMAND...: boots the guest in HALVORN_GUEST, shares each
# DIR with it at its own path, runs COMMAND there with bash (in the current
# folder when it is shared) and returns its exit status: 124 when the guest
# did not end within HALVORN_GUEST_TIMEOUT seconds (it is then killed), 125
# when it ended without a status. Everything the guest prints (the kernel's
# few messages and the command's output) goes to standard output as it comes.
# The emulator runs in a process namespace of its own: however the run ends,
# nothing of it lives on.
guest_run() {
    local shares=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do shares+=("$(realpath "$1")"); shift; done
    shift
    # The shared lock keeps another checkout's guest_ensure from removing
    # this guest while it runs.
    local lock
    exec {lock}>"$HALVORN_GUEST.lock"
    flock -s "$lock"
    touch "$HALVORN_GUEST.lock"
    mkdir -p "$HALVORN_TESTBED_CACHE/runs"
    local ctl
    ctl=$(mktemp -d "$HALVORN_TESTBED_CACHE/runs/run.XXXXXX")
    # Programs in the guest run several times slower than natively: the tests
    # stretch their bounds on waits that much.
    { printf 'cd %q 2>/dev/null || cd /\n' "$PWD"
      printf 'export HALVORN_CWD=%q HALVORN_WAIT_SCALE=4\n' "$PWD"
      printf '%q ' "$@"; echo; } >"$ctl/cmd"
    : >"$ctl/shares"
    # security_model=none: files keep the owner and mode the guest gives them.
    local virtfs=(-virtfs "local,path=$ctl,mount_tag=halvornctl,security_model=none") i
    for i in "${!shares[@]}"; do
        case "${shares[$i]}" in *,*) echo "guest: a shared path cannot hold a comma: ${shares[$i]}" >&2; return 2 ;; esac
        echo "d$i ${shares[$i]}" >>"$ctl/shares"
        virtfs+=(-virtfs "local,path=${shares[$i]},mount_tag=d$i,security_model=none")
    done
    # A run boots the image as a throw-away snapshot; only the prefix's boot
    # writes it.
    local drive="file=$HALVORN_GUEST/root.img,if=virtio,format=raw,cache=unsafe,snapshot=on"
    [ -n "${HALVORN_GUEST_WRITABLE:-}" ] && drive="file=$HALVORN_GUEST/root.img,if=virtio,format=raw,cache=writeback"
    # -cpu max without SMAP: QEMU 7.2 performs the stack reads of an iretq in
    # user mode as kernel accesses, and with SMAP on the guest kernel faults on
    # Wine's iretq (its way back from system calls and into 32-bit code).
    # panic=-1 with -no-reboot: a guest kernel that panics ends QEMU at once.
    # no_timer_check: on a loaded host the emulated timer can miss the
    # kernel's early check of it, which then panics.
    # The emulator goes before the machine's other work: under load, Wine's
    # start-up in the guest outlasts the waits Wine sets itself.
    local qemu=(nice -n "${HALVORN_GUEST_NICE:--10}" qemu-system-x86_64 -nodefaults -no-user-config -display none -serial stdio -no-reboot
                -machine q35 -accel tcg,thread=multi -cpu max,-smap
                -smp "$HALVORN_GUEST_SMP" -m "$HALVORN_GUEST_MEMORY"
                -kernel "$HALVORN_GUEST/vmlinuz" -initrd "$HALVORN_GUEST/initrd.img"
                -append "console=ttyS0 quiet loglevel=3 panic=-1 no_timer_check"
                -drive "$drive" "${virtfs[@]}")
    local status try
    for try in 1 2 3; do
        status=0
        # timeout ends the emulator by its own process id after the bound;
        # the process namespace takes whatever else is left with it.
        unshare --pid --fork --kill-child -- timeout -k 10 "$HALVORN_GUEST_TIMEOUT" "${qemu[@]}" </dev/null &
        local run=$!
        trap "kill -KILL $run 2>/dev/null; rm -rf '$ctl'; exit 130" INT TERM HUP
        wait "$run" || status=$?
        trap - INT TERM HUP
        # Now and then the guest kernel dies early in its boot, while it
        # patches its own code under the multi-threaded emulator. Such a boot
        # never started the command, so it is simply tried again.
        [ ! -e "$ctl/started" ] && [ "$status" -ne 124 ] && [ "$status" -ne 137 ] || break
        echo "guest: the guest did not reach its command (boot $try, exit $status)" >&2
    done
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        echo "guest: the guest did not end within $HALVORN_GUEST_TIMEOUT s and was killed" >&2
        status=124
    elif [ -s "$ctl/status" ]; then
        status=$(cat "$ctl/status")
    else
        echo "guest: the guest ended without a status (exit $status)" >&2
        status=125
    fi
    rm -rf "$ctl"
    exec {lock}>&-
    return "$status"
}

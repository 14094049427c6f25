#!/bin/sh
# PID 1 of the emulated guest (guest.sh bakes it into the root image as
# /sbin/halvorn-guest-init). Mounts what programs need and the host folders
# that the run shares, runs the one command the run left in its control share,
# writes the command's exit status there and powers the guest off.
PATH=/usr/sbin:/usr/bin:/sbin:/bin
export PATH
# The initramfs hands over /dev already mounted.
mountpoint -q /proc || mount -t proc proc /proc
mountpoint -q /sys || mount -t sysfs sys /sys
mountpoint -q /dev || mount -t devtmpfs dev /dev
mount -t tmpfs -o mode=755 tmpfs /run
mkdir -p /dev/pts /dev/shm
mount -t devpts -o gid=5,mode=620,ptmxmode=666 devpts /dev/pts
mount -t tmpfs -o mode=1777 tmpfs /dev/shm
mount -t tmpfs -o mode=1777 tmpfs /tmp
hostname halvorn-guest

off() { sync; echo o >/proc/sysrq-trigger; exec >/dev/null 2>&1; sleep 60; }
# The control share: cmd (a bash script), shares ("TAG PATH" lines); the
# status goes back beside them.
ctl=/run/halvorn
mkdir -p "$ctl"
opts=trans=virtio,version=9p2000.L,msize=262144
mount -t 9p -o "$opts" halvornctl "$ctl" || { echo "guest: no control share"; off; }
# Host folders appear at their host paths. cache=mmap: the host sees what the
# guest writes at once, and programs may still map the files.
while read -r tag path; do
    [ -n "$tag" ] || continue
    mkdir -p "$path" && mount -t 9p -o "$opts,cache=mmap" "$tag" "$path" ||
        echo "guest: could not mount $tag at $path"
done <"$ctl/shares"

# A boot that fails before this point is tried again by the host; a command
# that started is never run twice.
: >"$ctl/started"
echo "guest: ready after $(cut -d' ' -f1 /proc/uptime) s"
status=0
env -i HOME=/root LANG=C.UTF-8 TERM=dumb PATH="$PATH" bash "$ctl/cmd" </dev/null || status=$?
echo "$status" >"$ctl/status"
echo "guest: exit status $status after $(cut -d' ' -f1 /proc/uptime) s"
# A root image written in place (the prefix's boot) must reach the disk whole.
mount -o remount,ro / 2>/dev/null
off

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
# side stays an en-US user with code page 1252. The repository is among the
# folders bound in, at its own path.
exec chroot "$tree" env -i HALVORN_CWD="$PWD" TERM="${TERM:-dumb}" PATH=/usr/bin:/bin \
    bash "$(cd "$(dirname "$0")" && pwd)/wine-session.sh" "$@"

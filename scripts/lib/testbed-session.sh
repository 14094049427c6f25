# One run inside the test bed; started by testbed_run as the first process of
# new mount and process namespaces. PLACE is an empty folder for the run's
# view of the tree. Usage: testbed-session.sh PLACE TREE "DIRS" COMMAND...
set -eu
place="$1"; tree="$2"; dirs="$3"; shift 3

# The run sees the tree through an overlay whose writable layer lives in the
# run's memory: what a run writes into the tree (caches of fonts and
# keymaps, say) ends with it, so that no run depends on one before it, and
# runs side by side never write the same file.
mount -t tmpfs -o mode=755 tmpfs "$place"
mkdir "$place/changes" "$place/work" "$place/root"
mount -t overlay overlay -o "lowerdir=$tree,upperdir=$place/changes,workdir=$place/work" "$place/root"
tree=$place/root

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

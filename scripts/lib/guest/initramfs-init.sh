#!/bin/busybox sh
# /init of the guest's small initramfs: loads the modules the root needs,
# mounts the root image and hands over to the guest's init. Far quicker under
# emulation than a general initramfs that starts udev.
/bin/busybox --install -s /bin
mkdir -p /proc /sys /dev /newroot
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for module in $(cat /modules.order); do insmod "/modules/$module" || echo "initramfs: insmod $module failed"; done
for _ in $(seq 1 200); do [ -b /dev/vda ] && break; sleep 0.05; done
if ! mount -t ext4 -o rw /dev/vda /newroot; then
    echo "initramfs: cannot mount the root image"; echo o >/proc/sysrq-trigger; sleep 60
fi
mount --move /dev /newroot/dev
umount /proc /sys
exec switch_root /newroot /sbin/halvorn-guest-init

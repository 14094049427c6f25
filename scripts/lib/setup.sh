# Installs what building and testing need on a fresh Debian 12 machine, and
# builds both presets. Sourced by the scripts in this folder.

HALVORN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# Wine and Xvfb are not among them: they live in the test bed (testbed.sh);
# qemu runs the emulated guest (guest.sh) where 32-bit code is refused.
HALVORN_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-i686
                  binutils-mingw-w64-x86-64 googletest debootstrap util-linux nsis
                  qemu-system-x86 e2fsprogs)

halvorn_install() {
    local missing=()
    for package in "${HALVORN_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

halvorn_build() {
    local preset
    for preset in "$@"; do
        cmake --preset "$preset" -S "$HALVORN_ROOT" >/dev/null || return 1
        cmake --build "$HALVORN_ROOT/build/$preset" -j"$(nproc)" || return 1
    done
}

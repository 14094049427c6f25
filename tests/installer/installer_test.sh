#!/usr/bin/env bash
# Runs the real installer and uninstaller silently (/S) under the test bed's
# Wine, in a Wine prefix of its own (a fresh copy of the test bed's template),
# so that nothing of it reaches the other tests: installs over stored
# settings, starts the program from where it was installed, installs again
# over the running program, and uninstalls.
# Usage: installer_test.sh SETUP VERSION BUILD. Exits 77 (skipped) where
# this machine cannot run the build's code.
set -uo pipefail
setup=$1 version=$2 build=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib/testbed-wow64.sh"
WINE=/usr/lib/wine/wine64

if ! wow64_works "$build"; then
    echo "installer tests skipped: this machine cannot run 32-bit code, and Wine could not start the build's programs"
    exit 77
fi

work=$(mktemp -d /tmp/installer-test.XXXXXX)
export WINEPREFIX=$work/prefix
cp -a /root/prefix "$WINEPREFIX"
cleanup() {
    /usr/lib/wine/wineserver -k 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
/usr/lib/wine/wineserver -p
$WINE wineboot >/dev/null 2>&1 </dev/null

passed=0 failed=0
check() {  # check DESCRIPTION COMMAND...
    local description=$1; shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $description"
    fi
}
# Waits at most 30 s for a condition.
poll() {
    local _
    for _ in $(seq 1 300); do "$@" && return 0; sleep 0.1; done
    return 1
}
quiet() { "$@" >/dev/null 2>&1 </dev/null; }
unix_path() { $WINE winepath -u "$1" 2>/dev/null | tr -d '\r'; }
windows_env() { $WINE cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
# The data of a registry value, or nothing (status 1) when it is absent.
reg_value() {
    local output
    output=$($WINE reg query "$1" /v "$2" 2>/dev/null | tr -d '\r') || return 1
    awk -v name="$2" '
        { line = $0; sub(/^ +/, "", line) }
        index(line, name) == 1 {
            rest = substr(line, length(name) + 1); sub(/^ +REG_[A-Z_]+ */, "", rest); print rest; found = 1
        }
        END { exit !found }' <<<"$output"
}
has_value() { reg_value "$1" "$2" >/dev/null; }
lacks_value() { ! has_value "$1" "$2"; }
has_key() { quiet $WINE reg query "$1"; }
lacks_key() { ! has_key "$1"; }
value_is() { [ "$(reg_value "$1" "$2")" = "$3" ]; }
# Process ids of programs started from the installed file.
installed_program_pids() {
    local pid
    for pid in /proc/[0-9]*; do
        tr '\0' ' ' <"$pid/cmdline" 2>/dev/null | grep -qiF 'Programs\Halvorn\Halvorn.exe' && echo "${pid#/proc/}"
    done
}
program_running() { [ -n "$(installed_program_pids)" ]; }
program_gone() { ! program_running; }
process_gone() { ! kill -0 "$1" 2>/dev/null; }

settings='HKCU\Software\Orvane\Halvorn'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Halvorn'
install_windows="$(windows_env LOCALAPPDATA)\\Programs\\Halvorn"
install_dir=$(unix_path "$install_windows")
shortcut=$(unix_path "$(windows_env APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Halvorn.lnk")
echo "installing into $install_windows"

# The settings of an earlier version and a watched folder with a job file.
quiet $WINE reg add "$settings" /v FolderCheckIntervalInSeconds /t REG_DWORD /d 45 /f
quiet $WINE reg add "$settings\\Folder1" /v Path /t REG_SZ /d 'C:\Jobs' /f
mkdir -p "$WINEPREFIX/drive_c/Jobs"
printf 'job\r\n' >"$WINEPREFIX/drive_c/Jobs/Site.job"
settings_kept() {
    value_is "$settings" FolderCheckIntervalInSeconds 0x2d && value_is "$settings\\Folder1" Path 'C:\Jobs' &&
        [ -f "$WINEPREFIX/drive_c/Jobs/Site.job" ]
}

echo "== A silent install"
quiet $WINE "$setup" /S
check "the installer ends with status 0" [ $? -eq 0 ]
check "the program is installed as built" cmp -s "$install_dir/Halvorn.exe" "$build/Halvorn.exe"
check "the uninstaller is installed" [ -f "$install_dir/Uninstall.exe" ]
check "the Start menu has the shortcut" [ -f "$shortcut" ]
check "the program starts at sign-in" value_is "$run_key" Halvorn "\"$install_windows\\Halvorn.exe\""
check "the installed-programs entry is named" value_is "$uninstall_key" DisplayName Halvorn
check "the entry has the version" value_is "$uninstall_key" DisplayVersion "$version"
check "the entry has the publisher" value_is "$uninstall_key" Publisher Orvane
check "the entry has the program's icon" value_is "$uninstall_key" DisplayIcon "$install_windows\\Halvorn.exe,0"
check "the entry has the uninstaller" value_is "$uninstall_key" UninstallString "\"$install_windows\\Uninstall.exe\""
check "the entry has the silent uninstaller" \
    value_is "$uninstall_key" QuietUninstallString "\"$install_windows\\Uninstall.exe\" /S"
check "the entry has the folder" value_is "$uninstall_key" InstallLocation "$install_windows"
check "no program was running, so none was started" program_gone
check "the settings are kept" settings_kept

echo "== The program starts from where it was installed"
command=$(reg_value "$run_key" Halvorn)
command=${command#\"}
command=${command%\"}
quiet $WINE "$command" &
first=$!
# At its first start the program writes the setting that is still missing.
check "the installed program starts and reads its settings" poll has_value "$settings" ProcessSubFolderFiles
check "the installed program runs" program_running

echo "== A silent install over the running program"
quiet $WINE "$setup" /S
check "the second installer ends with status 0" [ $? -eq 0 ]
check "the running program was closed" poll process_gone "$first"
wait "$first"
check "it was closed as Exit closes it (status 0)" [ $? -eq 0 ]
check "the new program was started" poll program_running
check "the settings are kept over the install" settings_kept

echo "== A silent uninstall"
# The uninstaller runs on from a copy of its own and removes the folder.
quiet $WINE "$install_dir/Uninstall.exe" /S
check "the install folder is removed" poll [ ! -e "$install_dir" ]
check "the running program was closed" poll program_gone
check "the shortcut is removed" [ ! -e "$shortcut" ]
check "the sign-in start is removed" lacks_value "$run_key" Halvorn
check "the installed-programs entry is removed" lacks_key "$uninstall_key"
check "the settings and the watched folders are kept" settings_kept

echo "installer tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

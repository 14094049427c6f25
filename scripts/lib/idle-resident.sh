# Sourced inside a test bed run (testbed_run). idle_resident BUILD starts the
# program and the bare tray program of that build side by side under the same
# Wine, waits until each has settled after start-up, and prints their resident
# sizes, the ratio and where the difference goes: the resident pages of every
# mapping, grouped by the file it maps (private memory on its own), for the
# program, the bare program and the bare program with visual styles.

# Resident kB of a process.
idle_rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null; }

# Starts a Windows program and waits, at most 30 s, until its resident size
# has not changed for two seconds; prints its process id.
idle_start() {
    /usr/lib/wine/wine64 "$@" >/dev/null 2>&1 </dev/null &
    local pid=$! previous=0 steady=0 current
    for _ in $(seq 1 60); do
        sleep 0.5
        current=$(idle_rss_kb "$pid")
        [ -n "$current" ] || break
        if [ "$current" = "$previous" ]; then
            steady=$((steady + 1))
            [ "$steady" -ge 4 ] && break
        else
            steady=0
        fi
        previous=$current
    done
    echo "$pid"
}

# "group kB" lines: the resident kB of each mapped file's name, "private" for
# memory that maps no file.
idle_groups() {
    awk '
        /^[0-9a-f]+-[0-9a-f]+ / {
            name = "private"
            if (NF >= 6) { name = $6; sub(/.*\//, "", name); if ($6 ~ /^\[/) name = "private" }
            next
        }
        /^Rss:/ { kb[name] += $2 }
        END { for (n in kb) print n, kb[n] }
    ' "/proc/$1/smaps" 2>/dev/null
}

# The kB of one group in a file of idle_groups lines.
idle_group_kb() { awk -v n="$2" '$1 == n { print $2; found = 1 } END { if (!found) print 0 }' "$1"; }

idle_resident() {
    local build=$1 work
    work=$(mktemp -d)
    local program bare styled
    program=$(idle_start "$build/Halvorn.exe")
    bare=$(idle_start "$build/bench/bare_tray_program.exe")
    styled=$(idle_start "$build/bench/bare_tray_program.exe" styles)
    local programKb bareKb styledKb
    programKb=$(idle_rss_kb "$program"); bareKb=$(idle_rss_kb "$bare"); styledKb=$(idle_rss_kb "$styled")
    idle_groups "$program" >"$work/program"
    idle_groups "$bare" >"$work/bare"
    idle_groups "$styled" >"$work/styled"
    kill "$program" "$bare" "$styled" 2>/dev/null || true
    wait "$program" "$bare" "$styled" 2>/dev/null || true

    echo "idle resident size after start-up: program $programKb kB, bare tray program $bareKb kB" \
        "(with visual styles $styledKb kB)"
    echo "where the difference goes, kB resident (program / bare / bare with visual styles / program - bare):"
    cat "$work/program" "$work/bare" "$work/styled" | awk '{ print $1 }' | sort -u | while read -r group; do
        local p b s
        p=$(idle_group_kb "$work/program" "$group")
        b=$(idle_group_kb "$work/bare" "$group")
        s=$(idle_group_kb "$work/styled" "$group")
        echo "$((p - b)) $group $p $b $s"
    done | sort -rn | awk '$1 != 0 && NR <= 14 { printf "  %-28s %7d %7d %7d %+7d\n", $2, $3, $4, $5, $1 }'
    awk -v p="$programKb" -v b="$bareKb" 'BEGIN { if (b > 0) printf "idle resident ratio: %.2f\n(target: at most 1.15)\n", p / b }'
    rm -rf "$work"
}

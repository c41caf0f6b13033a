# Sourced by the benchmark scripts: what a process cost, through GNU time.
#
#   measured LOG COMMAND...   runs COMMAND and adds a line "PEAK_KIB MINOR_FAULTS" to LOG
#   peak_mb LOG               the largest peak resident memory in LOG, in MB (10^6 bytes)
#   faults_per LOG N          the minor page faults of LOG summed and divided by N
#
# A pipeline of two measured commands adds one line each, so that a tool made of several
# processes is judged by its largest process and by the page faults of all of them.
measured() {
  local log=$1
  shift
  /usr/bin/time -a -o "$log" -f '%M %R' "$@"
}
peak_mb() { awk '$1 > peak { peak = $1 } END { printf "%.1f", peak * 1024 / 1e6 }' "$1"; }
faults_per() { awk -v n="$2" '{ sum += $2 } END { printf "%.0f", sum / n }' "$1"; }

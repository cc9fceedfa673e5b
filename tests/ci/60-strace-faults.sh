#!/usr/bin/env bash
# Injected I/O faults: varnex-cli runs under strace, which fails one system call on one file
# (-P keeps every other file's calls out of the count): EIO on the Nth read of the input,
# ENOSPC on the Nth write of an output, or EIO on its Nth fsync, N swept over the first calls
# and the later ones of a run without a fault. The reads of the input are swept on one thread
# and with workers. Every fault that is injected must end the command with the message naming the file at
# fault and exit status 1, never with the success summary ("Successfully Done", "DONE"); a
# read fault is never taken for the end of the file.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${VARNEX_BUILD_DIR:-build/default}
cli=$(realpath "$build/varnex-cli")
mksample=$(realpath "$build/mksample")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input=$work/file0001.dat
taxil=$work/taxil0001.dat
outdir=$work/3-5-05_FDTIL
# Several read-ahead pieces of the input and several buffers of every output.
"$mksample" detail "$input" --records 100000 --days 3
# Dates that change on every record: two, whose files stay open side by side, and twenty, more
# than a run keeps open, whose files are closed for others and reopened.
alternating=$work/alternating0001.dat
cycling=$work/cycling0001.dat
"$mksample" detail "$alternating" --records 100000 --days 2 --cycle
"$mksample" detail "$cycling" --records 2000 --days 20 --cycle
"$mksample" taxil "$taxil" --records 100000

failures=0
runs=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The numbers of the calls to fail, from the count of a run without a fault: the first four,
# then every fourth, and the last.
sweep() {
  local count=$1 n
  for ((n = 1; n <= count; n++)); do
    if ((n <= 4 || n % 4 == 0 || n == count)); then echo "$n"; fi
  done
}

# count SYSCALLS PATH COMMAND...: how many of SYSCALLS the command makes on PATH, in the thread
# that makes the most of them: strace counts the calls to inject into for each thread apart, and
# the workers of a conversion read the input beside the thread that writes.
count() {
  local calls=$1 path=$2
  shift 2
  rm -rf "$outdir" "$work/out"
  mkdir -p "$work/out"
  strace -f -qq -o "$work/trace" -P "$path" -e trace="$calls" "$@" >"$work/stdout" 2>/dev/null ||
    fail "run without fault failed: $* ($(tail -1 "$work/stdout"))"
  grep -E "^[0-9]+ +(${calls//,/|})\(" "$work/trace" | awk '{ n[$1]++ } END { m = 0; for (t in n) if (n[t] > m) m = n[t]; print m }'
}

# check KIND CALLS ERRNO PATH MESSAGE SUCCESS COMMAND...: sweeps the fault over the calls.
check() {
  local kind=$1 calls=$2 errno=$3 path=$4 message=$5 success=$6
  shift 6
  local total n status before=$failures
  total=$(count "$calls" "$path" "$@")
  if [ "$total" -eq 0 ]; then
    fail "no $calls on $path: $*"
    return
  fi
  local fired=0
  for n in $(sweep "$total"); do
    rm -rf "$outdir" "$work/out"
    mkdir -p "$work/out"
    status=0
    strace -f -qq -o "$work/injected" -P "$path" -e trace="$calls" \
      -e inject="$calls:error=$errno:when=$n" "$@" >"$work/stdout" 2>/dev/null || status=$?
    # The workers of a conversion share its chunks as they come: a thread may make fewer calls
    # than in the run counted, and then the fault is never injected.
    if ! grep -qF "(INJECTED)" "$work/injected"; then
      continue
    fi
    fired=$((fired + 1))
    runs=$((runs + 1))
    if [ "$status" -ne 1 ]; then
      fail "$kind fault $n/$total: exit $status: $*"
    elif ! grep -qxF "ERROR: $message" "$work/stdout"; then
      fail "$kind fault $n/$total: no \"ERROR: $message\": $*"
    elif grep -qF "$success" "$work/stdout"; then
      fail "$kind fault $n/$total: success summary shown: $*"
    fi
  done
  [ "$fired" -gt 0 ] || fail "no $kind fault fired: $*"
  [ "$failures" -ne "$before" ] ||
    echo "ok   $kind faults on $(basename "$path"): $fired of $(sweep "$total" | wc -l) fired, of $total calls: ${*:2}"
}

read_calls=pread64,read
write_calls=write,writev
read_error="$input could not be read: Input/output error"
summary="Successfully Done"
extract=("$cli" extract "$input")

# The input is read by the thread of the run alone with --threads 1, and by workers beside it by
# default.
for threads in "--threads 1" ""; do
  # shellcheck disable=SC2086
  check read $read_calls EIO "$input" "$read_error" "$summary" "${extract[@]}" $threads \
    --single "$work/out/single.txt"
  # shellcheck disable=SC2086
  check read $read_calls EIO "$input" "$read_error" "$summary" "${extract[@]}" $threads \
    --records 30000 --delimited
  # shellcheck disable=SC2086
  check read $read_calls EIO "$input" "$read_error" "$summary" "${extract[@]}" $threads
done
check write $write_calls ENOSPC "$work/out/single.txt" \
  "$work/out/single.txt could not be written: No space left on device" "$summary" \
  "${extract[@]}" --single "$work/out/single.txt"
check write $write_calls ENOSPC "$outdir/file2.txt" \
  "$outdir/file2.txt could not be written: No space left on device" "$summary" \
  "${extract[@]}" --records 30000 --delimited
check write $write_calls ENOSPC "$outdir/Det_05-5-2.txt" \
  "$outdir/Det_05-5-2.txt could not be written: No space left on device" "$summary" \
  "${extract[@]}"
check write $write_calls ENOSPC "$outdir/Det_05-5-2.txt" \
  "$outdir/Det_05-5-2.txt could not be written: No space left on device" "$summary" \
  "$cli" extract "$alternating"
check write $write_calls ENOSPC "$outdir/Det_05-4-14.txt" \
  "$outdir/Det_05-4-14.txt could not be written: No space left on device" "$summary" \
  "$cli" extract "$cycling"

# Putting the files on the disk is part of writing them: a failed fsync is a write failure, and
# so is a failed write of the folder's manifest.
check sync fsync EIO "$work/out/single.txt" \
  "$work/out/single.txt could not be written: Input/output error" "$summary" \
  "${extract[@]}" --single "$work/out/single.txt"
check sync fsync EIO "$outdir/Det_05-5-1.txt" \
  "$outdir/Det_05-5-1.txt could not be written: Input/output error" "$summary" "${extract[@]}"
check sync fsync EIO "$outdir/Det_05-5-2.txt" \
  "$outdir/Det_05-5-2.txt could not be written: Input/output error" "$summary" \
  "$cli" extract "$alternating"
check write $write_calls ENOSPC "$outdir/varnex-manifest.json.new" \
  "$outdir/varnex-manifest.json.new could not be written: No space left on device" "$summary" \
  "${extract[@]}"

# Done means on the disk: every output file is synced before the summary is printed.
for run in "--single $work/out/single.txt" "" "--records 30000"; do
  rm -rf "$outdir" "$work/out"
  mkdir -p "$work/out"
  # shellcheck disable=SC2086
  strace -f -qq -o "$work/trace" -e trace=fsync,syncfs,write "${extract[@]}" $run >/dev/null 2>&1
  summary_at=$(grep -n 'write(1, "Data Extraction Completed' "$work/trace" | head -1 | cut -d: -f1)
  last_sync=$(grep -nE '(fsync|syncfs)\(' "$work/trace" | tail -1 | cut -d: -f1)
  runs=$((runs + 1))
  if [ -z "$summary_at" ] || [ -z "$last_sync" ] || [ "$last_sync" -gt "$summary_at" ]; then
    fail "the files of extract $run are not synced before the summary"
  else
    echo "ok   synced before the summary: extract $run"
  fi
done

# The folder of a new single file or report is put on the disk too, after the file was made.
for run in "extract --single $work/out/single.txt $input" "taxil $taxil $work/out/report.txt"; do
  rm -rf "$outdir" "$work/out"
  mkdir -p "$work/out"
  # shellcheck disable=SC2086
  strace -f -qq -y -o "$work/trace" -e trace=fsync "$cli" $run >/dev/null 2>&1
  runs=$((runs + 1))
  if grep -qE "fsync\([0-9]+<$work/out>\)" "$work/trace"; then
    echo "ok   folder synced: $run"
  else
    fail "the folder of $run is not synced"
  fi
done

taxil_run=("$cli" taxil "$taxil" "$work/out/report.txt")
for threads in "--threads 1" ""; do
  # shellcheck disable=SC2086
  check read $read_calls EIO "$taxil" "$taxil could not be read: Input/output error" "DONE:" \
    "${taxil_run[@]}" $threads
done
check write $write_calls ENOSPC "$work/out/report.txt" \
  "$work/out/report.txt could not be written: No space left on device" "DONE:" "${taxil_run[@]}"
check sync fsync EIO "$work/out/report.txt" \
  "$work/out/report.txt could not be written: Input/output error" "DONE:" "${taxil_run[@]}"

echo "$runs injected faults, $failures failures"
[ "$failures" -eq 0 ]

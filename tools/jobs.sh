# How many jobs every build and ctest run takes at once: KD_JOBS, else one a
# core. Sourced by run.sh, test.sh and tools/release.sh; kd_jobs checks the
# number and exports it, so the scripts they start take the same.
kd_jobs() {
  local n=${KD_JOBS:-$(nproc 2>/dev/null || echo 2)}
  if ! [[ $n =~ ^[1-9][0-9]{0,3}$ ]]; then
    echo "KD_JOBS must be a whole number of jobs from 1 to 9999, not '$n'" >&2
    exit 2
  fi
  export KD_JOBS=$n
}

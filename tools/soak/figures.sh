#!/usr/bin/env bash
# The memory figures of a soak run, from its samples ("seconds KiB state" per line, the
# state "ref" for samples held in the reference state), and whether the memory grew:
#   tools/soak/figures.sh samples.txt
# The resident size in the reference state still wanders by a few percent with what ran
# before (freed blocks the C library keeps, the driver's caches), so single samples are not
# compared: the median of the reference samples in the first five minutes after the
# warm-up is the start level, the median of those in the last five minutes the end level.
# Exit status 1 when the end level is more than 2% above the start level.
set -u
samples=$1
[ -s "$samples" ] || { echo "no samples in $samples"; exit 1; }

awk '
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j > 0 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { t[NR] = $1; kib[NR] = $2; state[NR] = $3 ($4 == "" ? "" : " " $4) }
  $1 >= 60 && minute == "" { minute = $2 " KiB (" state[NR] ")" }
  $2 > max { max = $2; max_t = $1; max_state = state[NR] }
  $3 == "ref" {
    r++; rt[r] = $1; rk[r] = $2
    if (rmin == "" || $2 < rmin) rmin = $2
    if ($2 > rmax) rmax = $2
  }
  END {
    printf "samples: %d over %d s\n", NR, t[NR]
    printf "RSS at 1 min: %s\n", minute
    printf "RSS at the end: %d KiB (%s)\n", kib[NR], state[NR]
    printf "RSS max: %d KiB at %d s (%s)\n", max, max_t, max_state
    if (r < 2) { print "too few samples in the reference state"; exit 1 }
    for (i = 1; i <= r; i++) {
      if (rt[i] <= rt[1] + 300) early[++ne] = rk[i]
      if (rt[i] >= rt[r] - 300) late[++nl] = rk[i]
      x = rt[i] / 3600; sx += x; sy += rk[i]; sxx += x * x; sxy += x * rk[i]
    }
    d = r * sxx - sx * sx
    a = median(early, ne); b = median(late, nl)
    growth = (b - a) * 100 / a
    printf "reference state (windowed 640 x 480, low detail): %d samples, %d..%d KiB\n", r, rmin, rmax
    printf "  first %d KiB at %d s, last %d KiB at %d s\n", rk[1], rt[1], rk[r], rt[r]
    printf "  start level %d KiB (median of %d), end level %d KiB (median of %d): growth %.2f%%\n", a, ne, b, nl, growth
    printf "  trend %.0f KiB per hour (least squares)\n", (d > 0 ? (r * sxy - sx * sy) / d : 0)
    exit (growth > 2 ? 1 : 0)
  }' "$samples"
status=$?
echo "samples by state (first / last / max KiB):"
awk '{k = $3 " " $4; if (!(k in f)) f[k] = $2; l[k] = $2; if ($2 > m[k]) m[k] = $2}
  END {for (k in f) printf "  %-10s %8d %8d %8d\n", k, f[k], l[k], m[k]}' "$samples" | sort
exit $status

#!/usr/bin/env python3
"""Present figures from a file of CLOCK_MONOTONIC present times (ns, one a line), counted
between FROM and TO (ns): frames shown per second, the present interval's median, and the
99th percentile and maximum of its deviation from PERIOD_MS (0: from the median).
Usage: figures.py FILE FROM TO PERIOD_MS"""
import sys

name, start, stop, period = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
with open(name) as f:
    times = [int(line) for line in f if line.strip()]
times = [t for t in times if start <= t <= stop]
if len(times) < 3:
    print("fps - p50 - p99dev - maxdev -")
    sys.exit(0)
intervals = sorted((b - a) / 1e6 for a, b in zip(times, times[1:]))
median = intervals[len(intervals) // 2]
reference = period if period > 0 else median
deviations = sorted(abs(i - reference) for i in intervals)
p99 = deviations[min(len(deviations) - 1, int(0.99 * len(deviations)))]
fps = len(intervals) / ((times[-1] - times[0]) / 1e9)
print(f"fps {fps:.2f} p50 {median:.3f} p99dev {p99:.3f} maxdev {deviations[-1]:.3f}")

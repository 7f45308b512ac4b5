#!/usr/bin/env python3
"""Build the benchmarks with g++ and with clang++, run the rows of the performance table in
HACKING.md with each, and print that table in Markdown on standard output, every time against
the fastest bare loop and the fastest floor (a write per pass) of its round at its N, as a
median and a range over the rounds. The benchmarks' own report goes to standard error as they
run. A benchmark that fails, or a row that does not come back, fails the whole table."""

import json
import os
import statistics
import subprocess
import sys
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
PRESETS = ("bench", "bench-clang")
SIZES = (3000, 10000)
ROUNDS = 5
# Each row's benchmark, its label and the sizes it runs at.
ROWS = (("BareLoop", "bare loop", SIZES),
        ("PassWrites", "a write per pass", SIZES),
        ("TracedRun", "traced run", SIZES),
        ("StreamInsertion", "`operator<<` report", SIZES[:1]))
FILTER = "|".join(f"{name}/({'|'.join(map(str, sizes))})/" for name, _, sizes in ROWS)
MILLISECONDS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def run(command, **options):
    try:
        subprocess.run(command, check=True, stdout=sys.stderr, **options)
    except (OSError, subprocess.CalledProcessError) as error:
        sys.exit(f"performance_table.py: {error}")


# The last processor this process may run on: one that exists, whatever the machine.
PROCESSOR = max(os.sched_getaffinity(0))


def build(preset):
    run(["cmake", "--preset", preset], cwd=SOURCE)
    run(["cmake", "--build", "--preset", preset], cwd=SOURCE)


def measure_once(preset):
    """Runs the preset's benchmark once and returns its context and milliseconds by row and N."""
    report = SOURCE / "build" / preset / "benchmarks" / "performance.json"
    run([str(SOURCE / "build" / preset / "benchmarks" / "bubble_trace_bench"),
         f"--benchmark_filter={FILTER}", f"--benchmark_out={report}",
         "--benchmark_out_format=json"],
        preexec_fn=lambda: os.sched_setaffinity(0, {PROCESSOR}))
    data = json.loads(report.read_text())
    times = {}
    for entry in data["benchmarks"]:
        if entry.get("error_occurred"):
            sys.exit(f"performance_table.py: {preset}: {entry['name']} failed: "
                     f"{entry.get('error_message')}")
        if entry.get("run_type") != "iteration":
            continue
        name, size = entry["run_name"].split("/")[:2]
        times[name, int(size)] = entry["real_time"] * MILLISECONDS[entry["time_unit"]]
    missing = [f"{name}/{size}" for name, _, sizes in ROWS for size in sizes
               if (name, size) not in times]
    if missing:
        sys.exit(f"performance_table.py: {preset}: no time for {', '.join(missing)}")
    return data["context"], times


def measure():
    """Each build's milliseconds by row and N, one sample a round, over rounds that run the two
    builds in turn, so that a slow stretch of a shared machine falls on both rather than on
    one."""
    for preset in PRESETS:
        build(preset)
    contexts = {}
    samples = {preset: {} for preset in PRESETS}
    for _ in range(ROUNDS):
        for preset in PRESETS:
            contexts[preset], times = measure_once(preset)
            for key, milliseconds in times.items():
                samples[preset].setdefault(key, []).append(milliseconds)
    return [(contexts[preset], samples[preset]) for preset in PRESETS]


def figure(value):
    """Three significant figures, as the table in HACKING.md gives them."""
    for digits, bound in ((2, 10), (1, 100)):
        if value < bound:
            return f"{value:.{digits}f}"
    return f"{value:.0f}"


def processor_model():
    for line in Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            return line.split(":", 1)[1].strip()
    return "an unnamed processor"


def ratio_cell(ratios):
    """The median of a row's ratios over the rounds, and their range."""
    return (f"{figure(statistics.median(ratios))} "
            f"({figure(min(ratios))}–{figure(max(ratios))})")


def fastest(results, name, size):
    """The faster of the two builds' times of a row in each round."""
    return [min(rounds) for rounds in zip(*(samples[name, size] for _, samples in results))]


def main():
    results = measure()
    # Each round's ratios are taken against the faster bare loop and the faster floor of that
    # same round.
    yardsticks = [{size: fastest(results, name, size) for size in SIZES}
                  for name in ("BareLoop", "PassWrites")]
    header = ["program"]
    for size in SIZES:
        header += [f"N = {size}", "÷ bare loop", "÷ write per pass"]
    table = []
    for name, label, sizes in ROWS:
        rows = []
        for context, samples in results:
            cells = [f"{label}, {context['compiler']}"]
            for size in SIZES:
                rounds = samples.get((name, size)) if size in sizes else None
                cells += (["—"] * 3 if rounds is None else
                          [f"{figure(statistics.median(rounds))} ms"]
                          + [ratio_cell([time / fast for time, fast in zip(rounds, by[size])])
                             for by in yardsticks])
            rows.append((statistics.median(samples[name, sizes[0]]), cells))
        table += [cells for _, cells in sorted(rows, key=lambda row: row[0])]
    widths = [max(len(cells[column]) for cells in [header] + table)
              for column in range(len(header))]

    def line(cells):
        padded = [cells[0].ljust(widths[0])]
        padded += [cell.rjust(width) for cell, width in zip(cells[1:], widths[1:])]
        return "| " + " | ".join(padded) + " |"

    print(line(header))
    print("|" + "|".join("-" * (widths[0] + 2) if column == 0 else "-" * (width + 1) + ":"
                         for column, width in enumerate(widths)) + "|")
    for cells in table:
        print(line(cells))
    context = results[0][0]
    print(f"\nMedians of {ROUNDS} rounds, the two builds in turn, on {processor_model()} "
          f"({context['num_cpus']} processors, {context['mhz_per_cpu']} MHz), pinned to "
          f"processor {PROCESSOR}; each ratio is the median over the rounds of the row's time "
          f"to the faster bare loop, or the faster write per pass, of the same round at the same "
          f"N, with the range over the rounds.")


if __name__ == "__main__":
    main()

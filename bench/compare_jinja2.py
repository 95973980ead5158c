#!/usr/bin/env python3
"""Expansion speed of the engine beside Jinja2 rendering the same templates.

Runs the expansion benchmarks of bench_engine_paths (a zone of MACRO
directives and a repetition area, each at two sizes ten times apart), renders
the same texts with Jinja2, checks that both give exactly the same bytes, and
prints the rates side by side (CPU time; medians of the repetitions).

    bench/compare_jinja2.py [BENCH_BINARY] [--repetitions N]

ORVEN_BENCH_ENGINES is passed on, so several engine builds can be compared
in the same run (see bench_engine_paths.cpp). Needs python3-jinja2
(scripts/deps --bench installs it).
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

try:
    import jinja2
except ImportError:
    sys.exit("Jinja2 is missing: scripts/deps --bench installs python3-jinja2")

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_BINARY = os.path.join(HERE, "..", "build", "bench", "bench_engine_paths")


# The same texts as bench_engine_paths.cpp builds, in Jinja2's syntax. The
# engine's MACRO directives carry a default; every name is registered, so
# Jinja2 gets plain variables (its fastest form).
def flat_template(n):
    lines = ["    field_{{ name%d }} = 0;\n" % (i % 100) for i in range(n)]
    values = {"name%d" % k: "value_of_%d" % k for k in range(100)}
    return "".join(lines), values


def repetition_template(n):
    text = ("// generated list\n{% for i in range(n) %}  {{ type }} {{ prefix }}_{{ i }} = "
            "{{ initial }}; // {{ i }}\n{% endfor %}// end of list\n")
    return text, {"n": n, "type": "long", "prefix": "counter", "initial": "-1"}


CASES = [("flat", 100000, flat_template), ("flat", 1000000, flat_template),
         ("repetition", 200000, repetition_template),
         ("repetition", 2000000, repetition_template)]


def render_rate(kind, n, make, repetitions):
    text, values = make(n)
    env = jinja2.Environment(keep_trailing_newline=True, autoescape=False)
    template = env.from_string(text)
    output = template.render(values)
    times = []
    for _ in range(repetitions):
        start = time.process_time()
        template.render(values)
        times.append(time.process_time() - start)
    return output.encode(), statistics.median(times)


def run_engine(binary, dump, repetitions):
    env = dict(os.environ, ORVEN_BENCH_DUMP=dump)
    out = subprocess.run([binary, "--benchmark_filter=Expand/.*/repeated/",
                          "--benchmark_format=json",
                          "--benchmark_repetitions=%d" % repetitions,
                          "--benchmark_report_aggregates_only=true"],
                         env=env, check=True, capture_output=True, text=True).stdout
    results = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        # Expand/<kind>/repeated/<engine>/<n>/...
        parts = b["run_name"].split("/")
        kind, engine, n = parts[1], parts[3], int(parts[4])
        results[(kind, n, engine)] = b["bytes_per_second"]
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary", nargs="?", default=DEFAULT_BINARY)
    parser.add_argument("--repetitions", type=int, default=5)
    args = parser.parse_args()
    mib = 1024.0 * 1024.0
    with tempfile.TemporaryDirectory() as dump:
        engine = run_engine(args.binary, dump, args.repetitions)
        engines = sorted({e for (_, _, e) in engine})
        print("%-22s %12s %s" % ("case", "Jinja2 MiB/s",
                                 " ".join("%14s %7s" % (e + " MiB/s", "x") for e in engines)))
        failed = False
        for kind, n, make in CASES:
            expected, seconds = render_rate(kind, n, make, args.repetitions)
            rate = len(expected) / seconds
            row = "%-22s %12.1f" % ("%s/%d" % (kind, n), rate / mib)
            for e in engines:
                with open(os.path.join(dump, "%s-%d.%s.txt" % (kind, n, e)), "rb") as f:
                    if f.read() != expected:
                        print("%s/%d: engine %s and Jinja2 give different texts" % (kind, n, e))
                        failed = True
                r = engine.get((kind, n, e), 0.0)
                row += " %14.1f %7.1f" % (r / mib, r / rate)
            print(row)
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

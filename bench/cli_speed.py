#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The shell tools beside coreutils and cat, on one file in the page cache:

    cli_speed.py TTD_BASE64 [CORE [SIZE_MIB]]

Makes a file of SIZE_MIB (200) pseudo-random MiB and its Base64 text wrapped
at 76 columns, then times each command five times, the commands interleaved
in a new random order each round, pinned with taskset to CORE (2; a pipe's
reader to CORE + 1). Prints the median throughput of each, counted in the
bytes of its input file, and its ratio to cat of the same file, as a
Markdown table; for a pipe also the ratio counted in the bytes that go
through it (an encoder's text is 4/3 of its input and more)."""

import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

ROUNDS = 5


def commands(tool, plain, text, core):
    pin = f"taskset -c {core}"
    reader = f"taskset -c {core + 1} cat > /dev/null"
    rows = []
    for label, peer, args, source in (("encode", "base64", "", plain),
                                      ("encode -w 0", "base64", "-w 0", plain),
                                      ("decode", "base64", "-d", text),
                                      ("decode -i", "base64", "-d -i", text)):
        for name, program in (("coreutils", peer), ("ttd", tool)):
            rows.append((f"{label}, {name}, to /dev/null", source,
                         f"{pin} {program} {args} {source} > /dev/null"))
            rows.append((f"{label}, {name}, into a pipe", source,
                         f"{pin} {program} {args} {source} | {reader}"))
    for source in (plain, text):
        rows.append(("cat, to /dev/null", source, f"{pin} cat {source} > /dev/null"))
        rows.append(("cat, into a pipe", source, f"{pin} cat {source} | {reader}"))
    return rows


def output_size(command):
    """The bytes the command writes, which the pipe carries."""
    producer = command.split(" > /dev/null")[0].split(" | ")[0]
    done = subprocess.run(f"{producer} | wc -c", shell=True, check=True, capture_output=True)
    return int(done.stdout)


def run(command):
    start = time.perf_counter()
    subprocess.run(command, shell=True, check=True)
    return time.perf_counter() - start


def main():
    if len(sys.argv) not in (2, 3, 4):
        sys.exit(__doc__)
    tool = os.path.abspath(sys.argv[1])
    core = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    size = (int(sys.argv[3]) if len(sys.argv) > 3 else 200) * 1024 * 1024
    with tempfile.TemporaryDirectory(prefix="ttd-cli-speed-") as folder:
        plain = os.path.join(folder, "plain")
        text = os.path.join(folder, "text")
        with open(plain, "wb") as f:
            f.write(random.Random(1).randbytes(size))
        subprocess.run(f"base64 {plain} > {text}", shell=True, check=True)
        rows = commands(tool, plain, text, core)
        for _, _, command in rows:  # into the page cache, and the programs too
            run(command)
        times = {command: [] for _, _, command in rows}
        for _ in range(ROUNDS):
            order = list(rows)
            random.shuffle(order)
            for _, _, command in order:
                times[command].append(run(command))
        speed = {command: os.path.getsize(source) / statistics.median(times[command]) / 1e9
                 for _, source, command in rows}
        cat = {(source, kind): speed[command] for label, source, command in rows
               if label.startswith("cat") for kind in [label.split(", ")[1]]}
        print("| command | GB/s of the input file | of cat's | of cat's, by the pipe's bytes |")
        print("|---|---|---|---|")
        for label, source, command in rows:
            kind = label.rsplit(", ", 1)[1]
            ratio = speed[command] / cat[(source, kind)]
            piped = ""
            if kind == "into a pipe":
                piped = f"{ratio * output_size(command) / os.path.getsize(source):.2f}"
            name = "plain" if source == plain else "text"
            print(f"| {label} ({name}) | {speed[command]:.2f} | {ratio:.2f} | {piped} |")


if __name__ == "__main__":
    main()

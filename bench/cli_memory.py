#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The shell tools' peak resident memory on input from a pipe:

    cli_memory.py BUILD_CLI_FOLDER [CORE]

Runs each command on 1 MiB and on 1 GiB written into its standard input by
this script, pinned with taskset to CORE (4), its output to /dev/null, and
prints its peak resident memory (VmHWM, KiB) on each as a Markdown table.
The peak is read every 10 ms and once the input is written; VmHWM starts
afresh at the exec, so it is the tool's alone. Decoding reads whole texts
wrapped at 76 columns, repeated: each is valid on its own, so their
concatenation is too."""

import base64
import os
import random
import subprocess
import sys
import threading

SIZES = (1024**2, 1024**3)


def peak_memory(pid):
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def run(argv, piece, length):
    """Writes `piece` over and over, `length` bytes in all, into `argv`;
    returns its peak resident memory (KiB)."""
    process = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
    peak = 0
    stopped = threading.Event()

    def watch():
        nonlocal peak
        while not stopped.wait(0.01):
            peak = max(peak, peak_memory(process.pid))

    watcher = threading.Thread(target=watch)
    watcher.start()
    left = length
    while left > 0:
        process.stdin.write(piece[:left])
        left -= min(left, len(piece))
    peak = max(peak, peak_memory(process.pid))
    process.stdin.close()
    status = process.wait()
    stopped.set()
    watcher.join()
    if status != 0:
        sys.exit(f"{' '.join(argv)} ended with status {status}")
    return peak


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    folder = sys.argv[1]
    core = sys.argv[2] if len(sys.argv) > 2 else "4"
    plain = random.Random(7).randbytes(SIZES[0])
    # 13600 whole lines of 76 characters: just under 1 MiB.
    text = base64.encodebytes(plain[:57 * 13600])
    url_text = text.replace(b"+", b"-").replace(b"/", b"_")
    cases = (("ttd-base64", [], plain), ("ttd-base64", ["-w", "0"], plain),
             ("ttd-base64", ["-d"], text), ("ttd-base64", ["-d", "-i"], text),
             ("ttd-basenc", ["--base64"], plain), ("ttd-basenc", ["--base64url", "-d"], url_text))
    print("| command | 1 MiB: peak KiB | 1 GiB: peak KiB | growth KiB |")
    print("|---|---|---|---|")
    for tool, args, piece in cases:
        argv = ["taskset", "-c", core, os.path.join(folder, tool)] + args
        # Whole pieces, so that a text stays valid.
        peaks = [run(argv, piece, max(1, size // len(piece)) * len(piece)) for size in SIZES]
        print(f"| {' '.join([tool] + args)} | {peaks[0]} | {peaks[1]} | {peaks[1] - peaks[0]} |")


if __name__ == "__main__":
    main()

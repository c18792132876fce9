#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""More than 4 GiB through both tools, in constant memory:

    cli_large_test.py TTD_BASE64 TTD_BASENC

A sparse file of 4 GiB and one byte goes through "ttd-base64 FILE |
ttd-basenc --base64 -d"; what comes out must have the file's SHA-256
(hashlib's), and each tool's peak resident memory must be under 4 MiB and at
most 256 KiB above its peak on a file of 1 MiB."""

import hashlib
import os
import subprocess
import sys
import tempfile
import threading
import time

LARGE = 4 * 1024**3 + 1
SMALL = 1024**2
PIECE = 1024**2


def make_sparse(path, length):
    """A file of `length` bytes: zeros, then a last byte 0x5A."""
    with open(path, "wb") as f:
        f.truncate(length - 1)
        f.seek(length - 1)
        f.write(b"\x5a")


def expected_digest(length):
    digest = hashlib.sha256()
    zeros = bytes(PIECE)
    left = length - 1
    while left > 0:
        piece = min(left, PIECE)
        digest.update(zeros[:piece])
        left -= piece
    digest.update(b"\x5a")
    return digest.hexdigest()


def peak_memory(pid):
    """The process's peak resident memory so far (VmHWM, KiB), or 0 once it
    is gone. Not the rusage of the child, which also counts what this
    interpreter held before the exec."""
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class PeakWatcher(threading.Thread):
    """Reads the processes' peak memory every 20 ms while they run."""

    def __init__(self, processes):
        super().__init__()
        self.processes = processes
        self.peaks = {name: 0 for name in processes}
        self.stopped = threading.Event()

    def sample(self):
        for name, process in self.processes.items():
            self.peaks[name] = max(self.peaks[name], peak_memory(process.pid))

    def run(self):
        while not self.stopped.wait(0.02):
            self.sample()


def round_trip(base64, basenc, path):
    """The SHA-256 of what the pipeline writes, and each tool's exit status
    and peak resident memory (KiB)."""
    encoder = subprocess.Popen([base64, path], stdout=subprocess.PIPE)
    decoder = subprocess.Popen([basenc, "--base64", "-d"], stdin=encoder.stdout,
                               stdout=subprocess.PIPE)
    encoder.stdout.close()
    watcher = PeakWatcher({"ttd-base64": encoder, "ttd-basenc": decoder})
    # Until this reads, both wait on full pipes: the first samples come
    # before either can end, however short the input.
    time.sleep(0.2)
    watcher.sample()
    watcher.start()
    digest = hashlib.sha256()
    while True:
        piece = decoder.stdout.read(PIECE)
        if not piece:
            break
        digest.update(piece)
    watcher.sample()
    decoder.stdout.close()
    watcher.stopped.set()
    watcher.join()
    results = {name: (process.wait(), watcher.peaks[name])
               for name, process in watcher.processes.items()}
    return digest.hexdigest(), results


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    base64, basenc = sys.argv[1:]
    failed = False
    with tempfile.TemporaryDirectory(prefix="ttd-cli-large-") as folder:
        peaks = {}
        for length in (SMALL, LARGE):
            path = os.path.join(folder, f"zeros-{length}")
            make_sparse(path, length)
            digest, results = round_trip(base64, basenc, path)
            os.unlink(path)
            print(f"{length} bytes: " + ", ".join(
                f"{name} status {status}, peak {peak} KiB" for name, (status, peak) in
                results.items()))
            if digest != expected_digest(length):
                print(f"FAIL: {length} bytes came back with another SHA-256")
                failed = True
            for name, (status, peak) in results.items():
                if status != 0:
                    print(f"FAIL: {name} ended with status {status}")
                    failed = True
                peaks.setdefault(name, []).append(peak)
        for name, (small, large) in peaks.items():
            if large >= 4096 or large - small > 256:
                print(f"FAIL: {name}'s peak memory grew from {small} KiB to {large} KiB")
                failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()

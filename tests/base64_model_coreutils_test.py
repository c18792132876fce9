#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The model in support/base64_model.py against coreutils 9.1, the peer of its
line-breaks and ignore-garbage modes ("base64 -d" and "base64 -d -i"), on
random texts of the standard alphabet (a fixed seed): the same texts accepted,
with the same bytes. Before an error coreutils writes the bytes of the
failing group's leading letters too, which the model's decoder does not: for
a text that is not valid, the model's bytes (with room enough) must be where
coreutils' output begins.

Exits 77 (skipped) where base64 on PATH is not coreutils 9.1."""

import base64
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
import base64_model as model  # noqa: E402

SKIP = 77
POOL = b"AQgwBRh+/-_=" + model.WHITESPACE + b"@\x00\x80"
COMMANDS = {"line-breaks": ["base64", "-d"], "ignore-garbage": ["base64", "-d", "-i"]}


def coreutils_version():
    if shutil.which("base64") is None:
        return None
    answer = subprocess.run(["base64", "--version"], capture_output=True, text=True)
    first = answer.stdout.splitlines()[0] if answer.stdout else ""
    return first if first.startswith("base64 (GNU coreutils)") else None


def random_texts(rng):
    """Short texts of characters the rules look at; encodings one after
    another, some wrapped at random columns; both with a change or two."""
    for _ in range(600):
        yield bytes(rng.choice(POOL) for _ in range(rng.randint(0, 12)))
    for _ in range(500):
        text = b"".join(base64.b64encode(rng.randbytes(rng.randint(0, 12)))
                        for _ in range(rng.randint(1, 3)))
        if rng.random() < 0.5:
            column = rng.randint(1, 12)
            text = b"\n".join(text[n:n + column] for n in range(0, len(text), column))
        text = bytearray(text)
        for _ in range(rng.randint(0, 2)):
            where = rng.randint(0, len(text))
            if rng.random() < 0.5:
                text.insert(where, rng.choice(POOL))
            elif text:
                text[min(where, len(text) - 1)] = rng.choice(POOL)
        yield bytes(text)


def run_coreutils(command, text):
    answer = subprocess.run(command, input=text, capture_output=True,
                            env=dict(os.environ, LC_ALL="C"))
    return answer.returncode, answer.stdout


def main():
    version = coreutils_version()
    if version is None or not version.endswith(" 9.1"):
        print("skipped: base64 on PATH is not coreutils 9.1 (%s)" % (version or "none"))
        return SKIP
    rng = random.Random(4648)
    texts = sorted(set(random_texts(rng)))
    failures = []
    valid = dict.fromkeys(COMMANDS, 0)
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        for mode, command in COMMANDS.items():
            options = model.Options(model.STANDARD, mode, True)
            answers = pool.map(lambda text, c=command: run_coreutils(c, text), texts)
            for text, (status, output) in zip(texts, answers):
                decoded = model.decode_valid(text, options)
                valid[mode] += decoded is not None
                if decoded is not None:
                    if status != 0 or output != decoded:
                        failures.append("%s %r: model %s, coreutils status %d, %s"
                                        % (mode, text, decoded, status, output))
                    continue
                written = model.decode(text, options, len(text))[2]
                if status == 0 or not output.startswith(written):
                    failures.append("%s %r: model invalid with %s written, coreutils status "
                                    "%d, %s" % (mode, text, written, status, output))
    for failure in failures[:20]:
        print(failure)
    print("%s; %d texts: %d valid with line breaks, %d ignoring garbage; %d failures"
          % (version, len(texts), valid["line-breaks"], valid["ignore-garbage"], len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

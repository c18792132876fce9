#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The codec with options on every path against independent expectations:
decoding against the model in support/base64_model.py, in every mode, both
alphabets, with and without padding, and with destinations of every size up to
what a text needs; encoding against Python's base64 module.

    base64_model_test.py DRIVER [EMULATOR...]

DRIVER is text_transform_demo_base64_model_test_driver, run through EMULATOR
where one is given. The texts are random (a fixed seed): short texts over
characters that matter to the rules, and long encodings, alone or one after
another, with mutations and line breaks, long enough for every vector path's
blocks."""

import base64
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
import base64_model as model  # noqa: E402

# Padding plays a part in strict mode only.
OPTION_SETS = [model.Options(alphabet, mode, padding)
               for alphabet in (model.STANDARD, model.URL)
               for mode in model.MODES
               for padding in (True, False)
               if padding or mode == "strict"]

# Characters that each rule looks at: both alphabets' own, "=", each kind of
# whitespace, and some that are never valid.
POOL = b"AQgw" + b"+/-_" + b"=" + model.WHITESPACE + b"@.\x00\x0b\x7f\x80\xff"


def encoded(data, options):
    text = base64.b64encode(data, altchars=options.alphabet[62:])
    return text if options.padding else text.rstrip(b"=")


def mutated(text, rng):
    text = bytearray(text)
    for _ in range(rng.randint(0, 2)):
        where = rng.randint(0, len(text))
        kind = rng.random()
        if kind < 0.4 and text:
            text[min(where, len(text) - 1)] = rng.choice(POOL)
        elif kind < 0.8:
            text.insert(where, rng.choice(POOL))
        elif text:
            del text[min(where, len(text) - 1)]
    return bytes(text)


def wrapped(text, rng):
    """The text with a line break every 64 or 76 characters, as PEM, MIME and
    coreutils' base64 write it, or with whitespace at random places."""
    choice = rng.random()
    if choice < 0.2:
        return b"\n".join(text[n:n + 64] for n in range(0, len(text), 64))
    if choice < 0.4:
        return b"\r\n".join(text[n:n + 76] for n in range(0, len(text), 76)) + b"\r\n"
    if choice < 0.6:
        return b"".join(text[n:n + 76] + b"\n" for n in range(0, len(text), 76))
    text = bytearray(text)
    for _ in range(rng.randint(1, 6)):
        text.insert(rng.randint(0, len(text)), rng.choice(model.WHITESPACE))
    return bytes(text)


def every_place(text):
    """A stray "=" and a character outside every alphabet at each place of
    `text`, put in and put over."""
    for place in range(len(text) + 1):
        for c in b"=@\x80":
            yield text[:place] + bytes([c]) + text[place:]
            if place < len(text):
                yield text[:place] + bytes([c]) + text[place + 1:]


def texts(rng):
    for short in (b"Zm9vYg==", b"Zm9vYmE=", b"Zm9vYmFy", b"Zm9vYg", b"+/8=", b"-_8"):
        yield from every_place(short)
    for _ in range(2000):
        yield bytes(rng.choice(POOL) for _ in range(rng.randint(0, 10)))
    for _ in range(1000):
        options = rng.choice(OPTION_SETS)
        # Sometimes encodings one after another, as line breaks and ignore
        # garbage read them.
        pieces = 1 if rng.random() < 0.7 else rng.randint(2, 3)
        text = b"".join(encoded(rng.randbytes(rng.randint(0, 300 // pieces)), options)
                        for _ in range(pieces))
        if rng.random() < 0.5:
            text = wrapped(text, rng)
        yield mutated(text, rng) if rng.random() < 0.7 else text


def capacities(decoded, text, rng):
    needed = len(decoded.into(len(text))[2])
    return sorted({len(text), needed, max(needed - 1, 0), rng.randint(0, needed)})


def run_driver(command, requests):
    answer = subprocess.run(command, input="".join(requests), capture_output=True, text=True)
    if answer.returncode != 0:
        sys.exit("the driver failed (exit status %d):\n%s" % (answer.returncode,
                                                             answer.stderr[:3000]))
    return answer.stdout.splitlines()


def hex_of(data):
    return data.hex() if data else "-"


def main():
    command = sys.argv[2:] + [sys.argv[1]]
    rng = random.Random(4648)
    requests, expected = [], []
    for text in texts(rng):
        for options in OPTION_SETS:
            decoded = model.Decoded(text, options)
            for capacity in capacities(decoded, text, rng):
                variant = "url" if options.alphabet == model.URL else "standard"
                requests.append("decode %s %s %d %d %s\n" % (options.mode, variant,
                                                             options.padding, capacity,
                                                             hex_of(text)))
                status, position, written = decoded.into(capacity)
                expected.append(("decode", text, options, capacity,
                                 "%d %d %d %s 1" % (status, position, len(written),
                                                    hex_of(written))))
    for length in list(range(0, 301)) + [rng.randint(301, 3000) for _ in range(40)]:
        data = rng.randbytes(length)
        for options in OPTION_SETS:
            if not options.strict:
                continue
            variant = "url" if options.alphabet == model.URL else "standard"
            requests.append("encode %s %d %s\n" % (variant, options.padding, hex_of(data)))
            expected.append(("encode", data, options, None,
                             "%s 1" % hex_of(encoded(data, options))))

    lines = run_driver(command, requests)
    paths = len(lines) // len(requests)
    assert paths * len(requests) == len(lines), "the driver answered %d lines" % len(lines)
    failures = 0
    for n, (verb, data, options, capacity, want) in enumerate(expected):
        for line in lines[n * paths:(n + 1) * paths]:
            path, got = line.split(" ", 1)
            if got != want:
                failures += 1
                if failures <= 20:
                    print("%s %s: %r (%s, capacity %s)\n  expected %s\n  got      %s"
                          % (path, verb, data, options, capacity, want, got))
    print("%d requests, %d paths (%s), %d failures"
          % (len(requests), paths, " ".join(l.split()[0] for l in lines[:paths]), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

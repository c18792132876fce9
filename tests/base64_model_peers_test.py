#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The model in support/base64_model.py against the peers that exist for two
of its cases, on random texts (a fixed seed):

- forgiving decoding of the standard alphabet against Node's atob(), which
  runs the WHATWG forgiving-base64 decode: the same texts accepted, with the
  same bytes;
- strict, padded decoding of the standard alphabet against Python's
  binascii.a2b_base64(strict_mode=True), which differs from RFC 4648's
  canonical form in two known ways: it accepts non-zero unused bits and "="
  after a complete group. Every text the model accepts, binascii accepts with
  the same bytes; every text only binascii accepts is one of those two cases.

Exits 77 (skipped) where Node or strict_mode (Python 3.11) is missing."""

import base64
import binascii
import json
import os
import random
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
import base64_model as model  # noqa: E402

SKIP = 77
POOL = b"AQgwBRh+/-_=" + model.WHITESPACE + b"@\x00\x80"


def random_texts(rng):
    """Texts of characters the rules look at, and encodings with one change."""
    for _ in range(10000):
        yield bytes(rng.choice(POOL) for _ in range(rng.randint(0, 13)))
    for _ in range(10000):
        text = bytearray(base64.b64encode(rng.randbytes(rng.randint(0, 10))))
        where = rng.randint(0, len(text))
        if rng.random() < 0.5:
            text.insert(where, rng.choice(POOL))
        elif text:
            text[min(where, len(text) - 1)] = rng.choice(POOL)
        yield bytes(text)


def atob_results(texts):
    """atob() of each text, as hex, or None where it throws."""
    script = ("const texts = JSON.parse(require('fs').readFileSync(0, 'latin1'));"
              "console.log(JSON.stringify(texts.map(t => { try {"
              " return Buffer.from(atob(t), 'latin1').toString('hex'); }"
              " catch (e) { return null; } })));")
    answer = subprocess.run(["node", "-e", script], capture_output=True, check=True,
                            input=json.dumps([t.decode("latin1") for t in texts]).encode("latin1"))
    return json.loads(answer.stdout)


def strict_binascii(text):
    try:
        return binascii.a2b_base64(text, strict_mode=True)
    except binascii.Error:
        return None


def main():
    if shutil.which("node") is None:
        print("skipped: Node (Debian package nodejs) is not on PATH, so there is no atob()")
        return SKIP
    if sys.version_info < (3, 11):
        print("skipped: binascii's strict_mode needs Python 3.11")
        return SKIP
    rng = random.Random(4648)
    texts = sorted(set(random_texts(rng)))
    forgiving = model.Options(model.STANDARD, "forgiving", True)
    strict = model.Options(model.STANDARD, "strict", True)
    failures = []

    for text, atob in zip(texts, atob_results(texts)):
        decoded = model.decode_valid(text, forgiving)
        if (None if decoded is None else decoded.hex()) != atob:
            failures.append("forgiving %r: model %s, atob %s" % (text, decoded, atob))

    accepted = {"atob": sum(model.decode_valid(text, forgiving) is not None for text in texts),
                "strict": 0}
    accepted_by_binascii_only = 0
    for text in texts:
        decoded = model.decode_valid(text, strict)
        peer = strict_binascii(text)
        accepted["strict"] += decoded is not None
        if decoded is not None and decoded != peer:
            failures.append("strict %r: model %s, binascii %s" % (text, decoded, peer))
        elif decoded is None and peer is not None:
            status = model.decode(text, strict, len(text))[0]
            if status not in (model.NON_ZERO_PAD_BITS, model.INVALID_PADDING,
                              model.CHARACTER_AFTER_PADDING):
                failures.append("strict %r: binascii accepts, model says %s"
                                % (text, model.STATUS_NAMES[status]))
            accepted_by_binascii_only += 1

    for failure in failures[:20]:
        print(failure)
    print("%d texts: %d valid forgiving, %d valid strict, %d accepted by binascii alone; "
          "%d failures" % (len(texts), accepted["atob"], accepted["strict"],
                           accepted_by_binascii_only, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

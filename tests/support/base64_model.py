# SPDX-License-Identifier: MIT
"""An independent model of the checked Base64 decoder, written from the
definitions rather than from the library's algorithm: validity by regular
expressions (strict) and by the WHATWG forgiving-base64 steps (forgiving), and
the error position by brute force, as the first prefix that no continuation
can turn into a valid text."""

import base64
import re

STANDARD = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
URL = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
WHITESPACE = b"\t\n\x0c\r "

(OK, INVALID_CHARACTER, INVALID_PADDING, INVALID_LENGTH, NON_ZERO_PAD_BITS, OUTPUT_TOO_SMALL,
 CHARACTER_AFTER_PADDING) = range(7)
STATUS_NAMES = ["ok", "invalid character", "invalid padding", "invalid length",
                "non-zero pad bits", "output too small", "character after padding"]


class Options:
    def __init__(self, alphabet, forgiving, padding):
        self.alphabet = alphabet
        self.forgiving = forgiving
        self.padding = padding
        letter = b"[" + re.escape(alphabet) + b"]"
        if padding:
            self.strict_form = re.compile(b"(?:%s{4})*(?:%s{2}==|%s{3}=)?" % ((letter,) * 3))
        else:
            self.strict_form = re.compile(b"(?:%s{4})*(?:%s{2,3})?" % ((letter,) * 2))

    def __repr__(self):
        return "%s %s %s" % ("url" if self.alphabet == URL else "standard",
                             "forgiving" if self.forgiving else "strict",
                             "padding" if self.padding else "no padding")


def _unused_bits_are_zero(letters, alphabet):
    """Whether the bits of the last letter beyond the last whole byte are 0."""
    if len(letters) % 4 in (0, 1):
        return True
    mask = 0x0F if len(letters) % 4 == 2 else 0x03
    return alphabet.index(letters[-1]) & mask == 0


def _decode_letters(letters, alphabet):
    """The bytes of a run of alphabet letters (no "=") whose length leaves no
    single letter over, by Python's own decoder."""
    return base64.b64decode(letters + b"=" * (-len(letters) % 4), altchars=alphabet[62:],
                            validate=True)


def _forgiving_letters(text, alphabet):
    """The WHATWG Infra Standard's forgiving-base64 decode, step by step, up
    to the decoding itself: the letters to decode, or None for failure."""
    data = text.translate(None, WHITESPACE)
    if len(data) % 4 == 0:
        if data.endswith(b"=="):
            data = data[:-2]
        elif data.endswith(b"="):
            data = data[:-1]
    if len(data) % 4 == 1:
        return None
    if data.translate(None, alphabet):
        return None
    return data


def _valid_letters(text, options, check_bits=True):
    """The letters of a valid text, or None where it is not valid."""
    if options.forgiving:
        return _forgiving_letters(text, options.alphabet)
    if not options.strict_form.fullmatch(text):
        return None
    letters = text.rstrip(b"=")
    if check_bits and not _unused_bits_are_zero(letters, options.alphabet):
        return None
    return letters


def decode_valid(text, options):
    """The bytes of a valid text, or None where it is not valid."""
    letters = _valid_letters(text, options)
    return None if letters is None else _decode_letters(letters, options.alphabet)


# Letters before padding: "", "A", "=", "AA", "A=", "==", ... up to three.
_ENDINGS = [b"A" * letters + b"=" * pads for letters in range(4) for pads in range(4 - letters)]


def _can_continue(prefix, options, check_bits=True):
    """Whether some text that starts with `prefix` is valid. A continuation
    needs at most three characters: letters "A" (value 0, which sets no
    unused bit) and then "="."""
    return any(_valid_letters(prefix + e, options, check_bits) is not None for e in _ENDINGS)


def _first_dead_end(text, options):
    """The first index whose prefix through it cannot continue to a valid text,
    or len(text). Such prefixes only grow, so a binary search finds it."""
    low, high = 0, len(text)
    while low < high:
        middle = (low + high) // 2
        if _can_continue(text[:middle + 1], options):
            low = middle + 1
        else:
            high = middle
    return low


def _groups(text, options):
    """The text's characters that groups are made of, as (index, byte) pairs,
    four to a group."""
    return [(n, c) for n, c in enumerate(text) if not (options.forgiving and c in WHITESPACE)]


def _group_bytes(group, alphabet):
    return _decode_letters(bytes(c for _, c in group if c != ord("=")), alphabet)


def _status_at(text, position, options):
    c = text[position]
    if c == ord("="):
        if not options.forgiving and _can_continue(text[:position + 1], options, False):
            return NON_ZERO_PAD_BITS
        return INVALID_PADDING
    if c in options.alphabet:
        assert b"=" in text[:position], (text, position)
        return CHARACTER_AFTER_PADDING
    assert not (options.forgiving and c in WHITESPACE)
    return INVALID_CHARACTER


def decode(text, options, capacity):
    """(status, position, written bytes) for `text` decoded into `capacity`
    bytes of room."""
    characters = _groups(text, options)
    groups = [characters[n:n + 4] for n in range(0, len(characters), 4)]
    decoded = decode_valid(text, options)
    if decoded is not None:
        status, position, stop_group = OK, len(text), len(groups)
    else:
        position = _first_dead_end(text, options)
        if position < len(text):
            status = _status_at(text, position, options)
        elif not options.forgiving and not options.padding and \
                _valid_letters(text, options, check_bits=False) is not None:
            status = NON_ZERO_PAD_BITS
        else:
            status = INVALID_LENGTH
        # The group that holds the position: the one its character belongs to,
        # or, at the end, the group the end cuts short.
        stop_group = sum(1 for n, _ in characters if n < position) // 4
    written = b""
    for group in groups[:stop_group]:
        piece = _group_bytes(group, options.alphabet)
        if len(written) + len(piece) > capacity:
            return OUTPUT_TOO_SMALL, group[0][0], written
        written += piece
    return status, position, written

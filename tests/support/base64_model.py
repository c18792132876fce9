# SPDX-License-Identifier: MIT
"""An independent model of the checked Base64 decoder, written from the
definitions rather than from the library's algorithm: validity by regular
expressions (strict), by the WHATWG forgiving-base64 steps (forgiving), and by
what coreutils' "base64 -d" reads (line breaks: LF dropped, then groups of four
with their padding, one after another) and "base64 -d -i" (ignore garbage:
every byte outside the alphabet and "=" dropped first); the error position by
brute force, as the first prefix that no continuation can turn into a valid
text."""

import base64
import re

STANDARD = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
URL = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
WHITESPACE = b"\t\n\x0c\r "
MODES = ("strict", "forgiving", "line-breaks", "ignore-garbage")

(OK, INVALID_CHARACTER, INVALID_PADDING, INVALID_LENGTH, NON_ZERO_PAD_BITS, OUTPUT_TOO_SMALL,
 CHARACTER_AFTER_PADDING) = range(7)
STATUS_NAMES = ["ok", "invalid character", "invalid padding", "invalid length",
                "non-zero pad bits", "output too small", "character after padding"]


class Options:
    def __init__(self, alphabet, mode, padding):
        assert mode in MODES, mode
        self.alphabet = alphabet
        self.mode = mode
        self.padding = padding
        self.forgiving = mode == "forgiving"
        self.strict = mode == "strict"
        # Line breaks and ignore garbage: groups follow one another, each
        # with its own padding.
        self.concatenated = mode in ("line-breaks", "ignore-garbage")
        letter = b"[" + re.escape(alphabet) + b"]"
        if padding:
            self.strict_form = re.compile(b"(?:%s{4})*(?:%s{2}==|%s{3}=)?" % ((letter,) * 3))
        else:
            self.strict_form = re.compile(b"(?:%s{4})*(?:%s{2,3})?" % ((letter,) * 2))
        self.groups_form = re.compile(b"(?:%s{4}|%s{3}=|%s{2}==)*" % ((letter,) * 3))

    def skips(self, c):
        """Whether the mode drops the byte `c` wherever it stands."""
        if self.forgiving:
            return c in WHITESPACE
        if self.mode == "line-breaks":
            return c == ord("\n")
        if self.mode == "ignore-garbage":
            return c not in self.alphabet and c != ord("=")
        return False

    def __repr__(self):
        return "%s %s %s" % ("url" if self.alphabet == URL else "standard", self.mode,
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


def _concatenated_groups(text, options):
    """What coreutils' base64 decodes, with -i for ignore garbage: the groups
    of four characters, padding included, that are left once the bytes the
    mode drops are gone, or None where they are not all groups. Any group may
    have padding, and the bits beyond its bytes are not looked at."""
    data = bytes(c for c in text if not options.skips(c))
    if not options.groups_form.fullmatch(data):
        return None
    return [data[n:n + 4] for n in range(0, len(data), 4)]


def _valid_pieces(text, options, check_bits=True):
    """The runs of letters that a valid text decodes to, one after another,
    or None where it is not valid."""
    if options.concatenated:
        groups = _concatenated_groups(text, options)
        return None if groups is None else [group.rstrip(b"=") for group in groups]
    if options.forgiving:
        letters = _forgiving_letters(text, options.alphabet)
        return None if letters is None else [letters]
    if not options.strict_form.fullmatch(text):
        return None
    letters = text.rstrip(b"=")
    if check_bits and not _unused_bits_are_zero(letters, options.alphabet):
        return None
    return [letters]


def decode_valid(text, options):
    """The bytes of a valid text, or None where it is not valid."""
    pieces = _valid_pieces(text, options)
    if pieces is None:
        return None
    return b"".join(_decode_letters(piece, options.alphabet) for piece in pieces)


# Letters before padding: "", "A", "=", "AA", "A=", "==", ... up to three.
_ENDINGS = [b"A" * letters + b"=" * pads for letters in range(4) for pads in range(4 - letters)]


def _can_continue(prefix, options, check_bits=True):
    """Whether some text that starts with `prefix` is valid. A continuation
    needs at most three characters: letters "A" (value 0, which sets no
    unused bit) and then "="."""
    return any(_valid_pieces(prefix + e, options, check_bits) is not None for e in _ENDINGS)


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
    return [(n, c) for n, c in enumerate(text) if not options.skips(c)]


def _group_bytes(group, alphabet):
    return _decode_letters(bytes(c for _, c in group if c != ord("=")), alphabet)


def _status_at(text, position, options):
    c = text[position]
    if c == ord("="):
        if options.strict and _can_continue(text[:position + 1], options, False):
            return NON_ZERO_PAD_BITS
        return INVALID_PADDING
    if c in options.alphabet:
        assert b"=" in text[:position], (text, position)
        return CHARACTER_AFTER_PADDING
    assert not options.skips(c)
    return INVALID_CHARACTER


class Decoded:
    """What decoding `text` finds with room enough: the status and position,
    and the bytes of each group before the one that stops decoding, with the
    place of its first character."""

    def __init__(self, text, options):
        characters = _groups(text, options)
        groups = [characters[n:n + 4] for n in range(0, len(characters), 4)]
        if decode_valid(text, options) is not None:
            self.status, self.position, stop_group = OK, len(text), len(groups)
        else:
            self.position = _first_dead_end(text, options)
            if self.position < len(text):
                self.status = _status_at(text, self.position, options)
            elif options.strict and not options.padding and \
                    _valid_pieces(text, options, check_bits=False) is not None:
                self.status = NON_ZERO_PAD_BITS
            else:
                self.status = INVALID_LENGTH
            # The group that holds the position: the one its character
            # belongs to, or, at the end, the group the end cuts short.
            stop_group = sum(1 for n, _ in characters if n < self.position) // 4
        self.groups = [(group[0][0], _group_bytes(group, options.alphabet))
                       for group in groups[:stop_group]]

    def into(self, capacity):
        """(status, position, written bytes) with `capacity` bytes of room."""
        written = b""
        for first, piece in self.groups:
            if len(written) + len(piece) > capacity:
                return OUTPUT_TOO_SMALL, first, written
            written += piece
        return self.status, self.position, written


def decode(text, options, capacity):
    """(status, position, written bytes) for `text` decoded into `capacity`
    bytes of room."""
    return Decoded(text, options).into(capacity)

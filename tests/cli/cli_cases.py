# SPDX-License-Identifier: MIT
"""The cases of the shell-tool tests and how to run one.

Each case is a command line of coreutils' base64 or basenc, with its input,
its environment and what its standard output is; cli_test.py runs it through
coreutils (or reads coreutils 9.1's recorded results) and through the tool,
and record_coreutils.py records coreutils' results. Both compare the exit
status or signal, standard output and the first line of standard error, with
the program's name set aside, under LC_ALL=C and without POSIXLY_CORRECT
unless a case sets it.
"""

import hashlib
import os
import shutil
import subprocess
import tempfile

# The alphabets, standard and URL-safe (RFC 4648 sections 4 and 5).
STANDARD = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
URL_SWAP = bytes.maketrans(b"+/-_", b"-_+/")


def pseudo_random(seed, length):
    """Bytes that depend only on `seed`: SHA-256 in counter mode, the same on
    every Python version, so that the recorded results stay valid."""
    out = bytearray()
    counter = 0
    while len(out) < length:
        out += hashlib.sha256(f"{seed}/{counter}".encode()).digest()
        counter += 1
    return bytes(out[:length])


def encode(data, wrap=76):
    """RFC 4648 Base64 with "=" padding, in lines of `wrap` characters each
    ended by LF as coreutils writes them (0: one line, no line end)."""
    text = bytearray()
    for i in range(0, len(data), 3):
        group = data[i:i + 3]
        value = int.from_bytes(group + bytes(3 - len(group)), "big")
        letters = [STANDARD[(value >> shift) & 63] for shift in (18, 12, 6, 0)]
        text += bytes(letters[:len(group) + 1]) + b"=" * (3 - len(group))
    if wrap == 0 or not text:
        return bytes(text)
    lines = [bytes(text[i:i + wrap]) for i in range(0, len(text), wrap)]
    return b"\n".join(lines) + b"\n"


class Case:
    """One command line. `tool` is "base64" or "basenc"; `args` its
    arguments (str or bytes); `stdin` the bytes fed through a pipe, or
    "closed", or ("file", NAME) for a file of the case's folder or an absolute
    path opened as standard input; `files` the files of the folder the
    program runs in (name: bytes; None for a folder); `pieces` the sizes in
    which the input is fed, each only once the program has read the one
    before; `stdout` "capture", "full", "closed" or "broken"; `sigpipe`
    "default" or "ignore"; `env` variables set. `expect` is "coreutils" (the
    tool does what coreutils does), "url-as-standard" (what basenc --base64
    does with the text's "+/" and "-_" swapped: the tool does not copy
    basenc --base64url's loss of the block around a "+" or "/"), "help" or
    "version" (the tool's own text), or a dict of the tool's own results
    ("status", "stdout", and "stderr", the start of the first line)."""

    def __init__(self, name, tool, args, stdin=b"", files=None, pieces=None, stdout="capture",
                 sigpipe="default", env=None, expect="coreutils"):
        self.name = name
        self.tool = tool
        self.args = list(args)
        self.stdin = stdin
        self.files = files or {}
        self.pieces = pieces
        self.stdout = stdout
        self.sigpipe = sigpipe
        self.env = env or {}
        self.expect = expect

    def as_standard(self):
        """The case that gives a "url-as-standard" case's expectation."""
        args = ["--base64" if arg == "--base64url" else arg for arg in self.args]
        stdin = self.stdin.translate(URL_SWAP) if isinstance(self.stdin, bytes) else self.stdin
        return Case(self.name, self.tool, args, stdin, self.files, self.pieces, self.stdout,
                    self.sigpipe, self.env)


def summarize_stdout(data):
    """Short output as hex, longer as its length and SHA-256."""
    if len(data) <= 64:
        return data.hex()
    return f"{len(data)} bytes, sha256 {hashlib.sha256(data).hexdigest()}"


class Runner:
    """Runs cases through the harness (run_command) in folders of their own."""

    def __init__(self, harness):
        self.harness = os.path.abspath(harness)
        self.root = tempfile.mkdtemp(prefix="ttd-cli-")
        self.env = {k: v for k, v in os.environ.items() if k != "POSIXLY_CORRECT"}
        self.env["LC_ALL"] = "C"

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def run(self, case, program, argv0, args=None):
        """The case's results with `program` as `argv0`: a dict of "status"
        ("exit N" or "signal N"), "stdout" (as summarize_stdout gives it),
        "stdout_bytes", "stderr" (its first line, argv0 replaced by
        "{prog}") and "maxrss" (KiB)."""
        folder = tempfile.mkdtemp(dir=self.root)
        for name, content in case.files.items():
            path = os.path.join(folder, name)
            if content is None:
                os.mkdir(path)
            else:
                with open(path, "wb") as f:
                    f.write(content)
        command = [self.harness, f"--sigpipe={case.sigpipe}", f"--stdout={case.stdout}"]
        data = b""
        if case.stdin == "closed":
            command.append("--stdin=closed")
        elif isinstance(case.stdin, tuple):
            command.append("--stdin=file:" + os.path.join(folder, case.stdin[1]))
        else:
            data = case.stdin
        if case.pieces:
            command.append("--pieces=" + ",".join(str(p) for p in case.pieces))
        command += ["--", program, argv0]
        command += [a.encode() if isinstance(a, str) else a
                    for a in (case.args if args is None else args)]
        env = dict(self.env, **case.env)
        done = subprocess.run(command, input=data, capture_output=True, cwd=folder, env=env,
                              check=False)
        shutil.rmtree(folder, ignore_errors=True)
        if done.returncode != 0:
            raise RuntimeError(f"{case.name}: the harness failed: {done.stderr.decode()}")
        return parse_harness_output(done.stdout, argv0)


def parse_harness_output(output, argv0):
    status, rest = output.split(b"\n", 1)
    maxrss, rest = rest.split(b"\n", 1)
    header, rest = rest.split(b"\n", 1)
    length = int(header.split()[1])
    stdout, rest = rest[:length], rest[length:]
    header, rest = rest.split(b"\n", 1)
    stderr = rest[:int(header.split()[1])]
    first = stderr.split(b"\n", 1)[0].decode("latin-1")
    prefix = argv0 + ": "
    if first.startswith(prefix):
        first = "{prog}: " + first[len(prefix):]
    return {"status": status.decode(), "stdout": summarize_stdout(stdout), "stdout_bytes": stdout,
            "stderr": first, "maxrss": int(maxrss.split()[1])}


# The cases.

# The alphabets each tool's tables run in: basenc --base64 shares all but
# its command line with base64, and has cases of its own below.
ENCODINGS = {"base64": [[]], "basenc": [["--base64url"]]}
# The encoding options of the cases in the standard alphabet.
STANDARD_ARGS = {"base64": [], "basenc": ["--base64"]}
LACKING = ["--base32", "--base32hex", "--base16", "--base2msbf", "--base2lsbf", "--z85"]


def standard_and_url(name, tool, args, stdin=b"", text=None, **kwargs):
    """The case for each alphabet of `tool`: base64's, or basenc's --base64
    and --base64url. `text` (decoding), where given, is standard Base64 and
    becomes stdin, in the URL-safe alphabet for --base64url."""
    cases = []
    for encoding in ENCODINGS[tool]:
        suffix = "-" + encoding[0][2:] if encoding else ""
        if text is not None:
            stdin = text.translate(URL_SWAP) if encoding == ["--base64url"] else text
        cases.append(Case(f"{tool}{suffix}-{name}", tool, encoding + list(args), stdin=stdin,
                          **kwargs))
    return cases


def encoding_cases(tool):
    cases = []
    for length in range(0, 8):
        data = pseudo_random(f"short/{length}", length)
        for wrap in (0, 1, 2, 3, 4):
            cases += standard_and_url(f"encode-length{length}-w{wrap}", tool, ["-w", str(wrap)],
                                      stdin=data)
    for length in (55, 56, 57, 58, 59, 60, 113, 114):
        data = pseudo_random(f"line/{length}", length)
        for wrap in ("75", "76", "77", None):
            args = [] if wrap is None else ["-w", wrap]
            cases += standard_and_url(f"encode-length{length}-w{wrap or 'default'}", tool, args,
                                      stdin=data)
    big = pseudo_random("big", 65536 * 3 + 1)
    for args, pieces in (([], None), (["-w", "0"], None), ([], [1, 4095, 4097, 65535]),
                         (["-w", "5"], [7, 3, 65536])):
        label = "-".join(args) or "default"
        if pieces:
            label += "-pieces"
        cases += standard_and_url(f"encode-196609-{label}", tool, args, stdin=big, pieces=pieces)
    every_byte = bytes(range(256)) * 3
    cases += standard_and_url("encode-every-byte", tool, [], stdin=every_byte)
    cases += standard_and_url("encode-one-byte-at-a-time", tool, ["-w", "7"],
                              stdin=pseudo_random("ones", 100), pieces=[1])
    cases += standard_and_url("encode-file", tool, ["in"], stdin=b"",
                              files={"in": pseudo_random("file", 1000)})
    cases += standard_and_url("encode-stdin-file", tool, [], stdin=("file", "in"),
                              files={"in": pseudo_random("file", 1000)})
    cases += standard_and_url("encode-dash", tool, ["-"], stdin=b"abc")
    return cases


# Texts and what coreutils makes of them, by the rules of "base64 -d": LF
# anywhere, groups of four, padding that may be followed by more groups, and
# the leading bytes of a failing group written before "invalid input".
TEXTS = [
    b"", b"\n", b"\n\n", b"QQ==", b"QQ==\n", b"QUI=", b"QUJD", b"QUJD\n", b"Q", b"QQ", b"QQ=",
    b"QUJ", b"QUJDQ", b"QUJDQQ", b"QUJDQUI", b"QQ==QUJD", b"QR==", b"QUJDQQ=", b"QQ=A", b"QQ===",
    b"QQ====", b"====", b"=", b"==QQ", b"Q===", b"QU=D", b"QUJ=QQ==", b"QU\r\nJD", b"QU JD",
    b"QU@D", b"QUJ@", b"@", b"QUJD@", b"Q\nU\nJ\nD", b"QU\n\nJD\n\n", b"QQ=\n=", b"QQ\n==",
    b"QUJD\nQUJD\n", b"QUJD\r\n", b"QUJD\x00", b"\x00QUJD", b"QUJD\xff", b"QU-_", b"QU+/",
    b"QU-D", b"QU_D", b"-_-_", b"+/+/", b"QUJDQUJD-QUJD", b"QUJDQUJD+QUJD", b"\tQUJD",
    b"QUJD QUJD", b"QQ==\nQQ==\n", b"QQ= =", b"QUJD=", b"QUJD==", b"AAAA=", b"QUI=QUI=QUI",
]


def decoding_cases(tool):
    cases = []
    for index, text in enumerate(TEXTS):
        for args in (["-d"], ["-d", "-i"]):
            for encoding in ENCODINGS[tool]:
                name = f"{tool}{encoding[0][1:] if encoding else ''}-decode{len(args)}-text{index}"
                url = encoding == ["--base64url"]
                # basenc --base64url loses the block around a "+" or "/"; the
                # tool does not, and does what it does with any other byte.
                lossy = url and not "-i" in args and (b"+" in text or b"/" in text)
                cases.append(Case(name, tool, encoding + args, stdin=text,
                                  expect="url-as-standard" if lossy else "coreutils"))
    # Every length modulo 4 of a text, and modulo 3 of the bytes, wrapped at
    # 76 and 4 and unwrapped.
    for length in range(0, 9):
        data = pseudo_random(f"decode/{length}", length)
        for wrap in (0, 4, 76):
            cases += standard_and_url(f"decode-length{length}-w{wrap}", tool, ["-d"],
                                      text=encode(data, wrap))
        full = encode(data, 0)
        for cut in range(1, 4):
            if len(full) >= cut:
                cases += standard_and_url(f"decode-length{length}-cut{cut}", tool, ["-d"],
                                          text=full[:-cut])
    # Random texts with one byte changed, decoded as they are and ignoring
    # garbage.
    replacements = b"A/+=\n\r @-_\x00\xff9z"
    for index in range(24):
        seed = f"changed/{index}"
        data = pseudo_random(seed, 20 + 9 * index)
        text = bytearray(encode(data, 76 if index % 2 else 0))
        where = pseudo_random(seed + "/where", 2)
        at = int.from_bytes(where, "big") % len(text)
        text[at] = replacements[where[0] % len(replacements)]
        for args in (["-d"], ["-d", "-i"]):
            for encoding in ENCODINGS[tool]:
                url = encoding == ["--base64url"]
                stdin = bytes(text).translate(URL_SWAP) if url else bytes(text)
                lossy = url and "-i" not in args and (b"+" in stdin or b"/" in stdin)
                label = f"{tool}{encoding[0][1:] if encoding else ''}"
                cases.append(Case(f"{label}-decode{len(args)}-changed{index}", tool,
                                  encoding + args, stdin=stdin,
                                  expect="url-as-standard" if lossy else "coreutils"))
    long = encode(pseudo_random("long", 200000), 76)
    for args, pieces, suffix in ((["-d"], None, b""), (["-d", "-i"], None, b""),
                                 (["-d"], [1, 2, 3, 5, 4093, 65537], b""),
                                 (["-d"], None, b"QUJD@"), (["-d"], None, b"QQ"),
                                 (["-d", "-i"], [65535, 1, 4095], b"**\r\n")):
        label = "-".join(args) + ("-pieces" if pieces else "") + ("-" + suffix.hex() if suffix
                                                                  else "")
        cases += standard_and_url(f"decode-long{label}", tool, args, text=long + suffix,
                                  pieces=pieces)
    cases += standard_and_url("decode-one-byte-at-a-time", tool, ["-d"],
                              text=encode(pseudo_random("ones", 90), 10) + b"QU@D", pieces=[1])
    file_text = encode(pseudo_random("file", 1000))
    for case in standard_and_url("decode-stdin-file", tool, ["-d"], stdin=("file", "in")):
        url = "--base64url" in case.args
        case.files = {"in": file_text.translate(URL_SWAP) if url else file_text}
        cases.append(case)
    return cases


def command_line_cases(tool):
    """Options, their abbreviations and ambiguities, operands, wraps."""
    base = STANDARD_ARGS[tool]
    cases = []
    data = pseudo_random("options", 100)
    text = encode(data)

    def add(name, args, **kwargs):
        kwargs.setdefault("stdin", data)
        cases.append(Case(f"{tool}-{name}", tool, args, **kwargs))

    longs = [("decode", None), ("ignore-garbage", None), ("wrap", "9")]
    for option, value in longs:
        for end in range(1, len(option) + 1):
            prefix = "--" + option[:end]
            stdin = text if option != "wrap" else data
            decode = ["-d"] if option == "ignore-garbage" else []
            add(f"abbreviation-{option[:end]}",
                base + decode + ([prefix] if value is None else [prefix + "=" + value]),
                stdin=stdin)
    add("wrap-separate", base + ["--wrap", "9"])
    add("wrap-attached", base + ["-w9"])
    add("decode-wrap-together", base + ["-dw", "9"], stdin=text)
    add("short-together", base + ["-di"], stdin=text + b"*")
    add("decode-repeated", base + ["-d", "-d", "--decode"], stdin=text)
    add("wrap-last-wins", base + ["-w", "3", "-w", "5"])
    for option in ("help", "version"):
        for end in range(1, len(option) + 1):
            add(f"abbreviation-{option[:end]}", ["--" + option[:end]], expect=option)
        add(f"{option}-after-bad-wrap", base + ["-w", "x", "--" + option])
        add(f"{option}-before-bad-wrap", base + ["--" + option, "-w", "x"], expect=option)
        add(f"{option}-with-operands", base + ["--" + option, "a", "b"], expect=option)
        for stdout in ("full", "closed"):
            add(f"{option}-stdout-{stdout}", ["--" + option], stdout=stdout)
        for sigpipe in ("default", "ignore"):
            add(f"{option}-broken-pipe-sigpipe-{sigpipe}", ["--" + option], stdout="broken",
                sigpipe=sigpipe)
    for name, args in (("unknown-short", ["-x"]), ("unknown-long", ["--foo"]),
                       ("unknown-long-value", ["--foo=1"]), ("decode-value", ["--decode=1"]),
                       ("ignore-garbage-value", ["--ignore-garbage=1"]),
                       ("help-value", ["--help=1"]), ("version-value", ["--version=1"]),
                       ("wrap-missing", ["--wrap"]), ("w-missing", ["-w"]),
                       ("dash-dash-unknown", ["---"]), ("lone-dash-letter", ["-"]),
                       ("unknown-among-known", ["-d", "-q", "-i"])):
        add(f"option-{name}", base + args)
    # Operands.
    files = {"in": data, "dir": None}
    add("operand-file", base + ["in"], files=files)
    add("operand-dash", base + ["-"])
    add("operand-dash-dash", base + ["--", "in"], files=files)
    add("operand-dash-dash-option", base + ["--", "-d"], files=files)
    add("operand-options-after", base + ["in", "-w", "5"], files=files)
    add("operand-options-after-posix", base + ["in", "-w", "5"], files=files,
        env={"POSIXLY_CORRECT": "1"})
    add("operand-posix-options-first", base + ["-w", "5", "in"], files=files,
        env={"POSIXLY_CORRECT": "1"})
    add("operand-posix-dash-dash", base + ["--", "-"], env={"POSIXLY_CORRECT": "1"})
    add("operand-extra", base + ["in", "in"], files=files)
    add("operand-extra-third", base + ["in", "a b", "c"], files=files)
    add("operand-extra-dashes", base + ["-", "-"])
    add("operand-extra-quoted", base + ["in", "it's\n\x01"], files=files)
    # Wrap sizes, as coreutils reads them.
    for index, wrap in enumerate(["0", "-0", "+5", " 5", "\t5", "05", "00000000000000000005",
                                  "9223372036854775807", "9223372036854775808",
                                  "18446744073709551616", "99999999999999999999999", "-1",
                                  " -1", "", " ", "+", "-", "1x", "5 ", "0x10", "1k", "1e3",
                                  "++5", "-99999999999999999999999", "99999999999999999999x",
                                  "a'b", "a\\b", "a\nb", b"\xc3\xa9", b"\x01"]):
        add(f"wrap-value{index}", base + ["-w", wrap])
    return cases


# File names whose quoting in messages is coreutils'.
NAMES = ["missing", "a b", "it's", "it's $x", "it's a\x01b", "x'\x01", "\x01'", "#x", "x#",
         "~x", "x~", "=x", "x:y", "x\ty", "a\nb", b"caf\xc3\xa9", "\x7f", "\\", "", "--", "$'x'",
         "x'\"y", "%+,-.@]_{}"]


def failure_cases(tool):
    base = STANDARD_ARGS[tool]
    cases = []
    data = pseudo_random("failures", 5000)
    text = encode(data)
    for decode, stdin in (([], data), (["-d"], text)):
        mode = "decode" if decode else "encode"

        def add(name, args, **kwargs):
            kwargs.setdefault("stdin", stdin)
            cases.append(Case(f"{tool}-{mode}-{name}", tool, base + decode + args, **kwargs))

        for index, name in enumerate(NAMES):
            add(f"missing-file{index}", ["--", name])
        add("not-a-directory", ["in/x"], files={"in": b"x"})
        add("name-too-long", ["x" * 300])
        add("directory", ["dir"], files={"dir": None})
        add("directory-dot", ["."])
        add("directory-stdin", [], stdin=("file", "dir"), files={"dir": None})
        add("read-error", ["/proc/self/mem"])
        add("stdin-closed", [], stdin="closed")
        add("stdin-closed-dash", ["-"], stdin="closed")
        add("stdin-closed-file", ["in"], stdin="closed", files={"in": stdin})
        add("empty", [], stdin=b"")
        for size in (10, 5000):
            piece = stdin[:size]
            add(f"stdout-full-{size}", [], stdin=piece, stdout="full")
            add(f"stdout-closed-{size}", [], stdin=piece, stdout="closed")
            add(f"stdout-closed-file-{size}", ["in"], stdin=b"", stdout="closed",
                files={"in": piece})
            for sigpipe in ("default", "ignore"):
                add(f"broken-pipe-{size}-sigpipe-{sigpipe}", [], stdin=piece, stdout="broken",
                    sigpipe=sigpipe)
        for output in ("full", "closed", "broken"):
            add(f"empty-stdout-{output}", [], stdin=b"", stdout=output)
        add("large-stdout-full", [], stdin=stdin * 40, stdout="full")
        add("large-broken-pipe-ignore", [], stdin=stdin * 40, stdout="broken", sigpipe="ignore")
        add("large-broken-pipe-default", [], stdin=stdin * 40, stdout="broken")
    # Invalid text with output that cannot be written: the message comes
    # first, as coreutils writes the bytes it buffered when it stops.
    for output, sigpipe in (("full", "default"), ("closed", "default"), ("broken", "ignore"),
                            ("broken", "default")):
        cases.append(Case(f"{tool}-decode-invalid-stdout-{output}-{sigpipe}", tool,
                          base + ["-d"], stdin=b"QUJDQQ", stdout=output, sigpipe=sigpipe))
    return cases


# basenc's long options, as coreutils 9.1 has them.
BASENC_OPTIONS = ["base64", "base64url", "base32", "base32hex", "base16", "base2msbf",
                  "base2lsbf", "decode", "wrap", "ignore-garbage", "z85", "help", "version"]


def resolve(prefix, names):
    """The option that "--PREFIX" means by getopt_long's rules, or None where
    it is ambiguous."""
    if prefix in names:
        return prefix
    matches = [name for name in names if name.startswith(prefix)]
    return matches[0] if len(matches) == 1 else None


def lacking(option):
    return {"status": "exit 1", "stdout": "",
            "stderr": "{prog}: " + option + " is an encoding of basenc that this tool lacks"}


def basenc_cases():
    cases = []
    data = pseudo_random("basenc", 40)
    for name, args in (("none", []), ("none-decode", ["-d"]), ("none-operands", ["a", "b"]),
                       ("base64-then-url", ["--base64", "--base64url"]),
                       ("url-then-base64", ["--base64url", "--base64"]),
                       ("lacking-then-base64", ["--base32", "--z85", "--base64"]),
                       ("base64-value", ["--base64=1"]),
                       ("lacking-operands", ["--base32", "a", "b"]),
                       ("lacking-bad-wrap", ["--base16", "-w", "x"])):
        cases.append(Case(f"basenc-encoding-{name}", "basenc", args, stdin=data))
    # Every abbreviation of an encoding's option: where it names one this
    # tool lacks, it says so, and otherwise does what basenc does.
    prefixes = sorted({name[:end] for name in BASENC_OPTIONS[:7] + ["z85"]
                       for end in range(1, len(name) + 1)})
    for prefix in prefixes:
        option = resolve(prefix, BASENC_OPTIONS)
        expect = "coreutils"
        if option is not None and option not in ("base64", "base64url"):
            expect = lacking("--" + option)
        cases.append(Case(f"basenc-abbreviation-{prefix}", "basenc", ["--" + prefix],
                          stdin=data, expect=expect))
    # --base64 beside base64's own cases.
    long = pseudo_random("basenc/long", 100000)
    for args, stdin in (([], long), (["-w", "0"], long), (["-w", "3"], data),
                        (["-d"], encode(long)), (["-d", "-i"], encode(long) + b"-_!"),
                        (["-d"], b"QUJD-_"), (["-d"], b"QUJDQ"), (["-d", "-i"], b"Q-U_JD")):
        label = "-".join(args) or "default"
        cases.append(Case(f"basenc-base64-{label}-{len(stdin)}", "basenc", ["--base64"] + args,
                          stdin=stdin))
    for option in LACKING:
        for args in ([option, "-d"], ["--base64", option], [option, "-w", "5", "in"]):
            label = "-".join(a.strip("-") for a in args)
            cases.append(Case(f"basenc-lacking-{label}", "basenc", args, stdin=data,
                              files={"in": data}, expect=lacking(option)))
    return cases


def extra_cases(tool):
    """The options beyond coreutils; their results are worked by hand from
    RFC 4648 and the WHATWG forgiving-base64 rules."""
    base = STANDARD_ARGS[tool]
    cases = []

    def own(name, args, stdin, status, stdout, stderr=""):
        cases.append(Case(f"{tool}-extra-{name}", tool, base + args, stdin=stdin, expect={
            "status": status, "stdout": stdout.hex(), "stderr": stderr}))

    own("no-padding", ["--no-padding"], b"A", "exit 0", b"QQ\n")
    own("no-padding-two", ["--no-padding", "-w", "2"], b"AB", "exit 0", b"QU\nI\n")
    own("no-padding-n", ["--n"], b"ABCD", "exit 0", b"QUJDRA\n")
    own("crlf", ["--crlf", "-w", "4"], b"ABCDEF", "exit 0", b"QUJD\r\nREVG\r\n")
    own("crlf-short-last", ["--crlf", "-w", "3"], b"ABCD", "exit 0", b"QUJ\r\nDRA\r\n==\r\n")
    own("crlf-c", ["--c", "-w", "0"], b"ABCD", "exit 0", b"QUJDRA==")
    own("crlf-empty", ["--crlf"], b"", "exit 0", b"")
    own("strict", ["-d", "--strict"], b"QUJDRA==", "exit 0", b"ABCD")
    own("strict-s", ["-d", "--s"], b"QUI=", "exit 0", b"AB")
    own("strict-line-break", ["-d", "--strict"], b"QUJD\n", "exit 1", b"ABC",
        "{prog}: invalid input")
    own("strict-pad-bits", ["-d", "--strict"], b"QUJDQR==", "exit 1", b"ABC",
        "{prog}: invalid input")
    own("strict-unpadded", ["-d", "--strict"], b"QUJDQQ", "exit 1", b"ABC",
        "{prog}: invalid input")
    own("strict-no-padding", ["-d", "--strict", "--no-padding"], b"QUJDQQ", "exit 0", b"ABCA")
    own("strict-no-padding-refuses", ["-d", "--strict", "--no-padding"], b"QQ==", "exit 1", b"",
        "{prog}: invalid input")
    own("strict-then-line-breaks", ["-d", "--strict", "-i"], b"QU\nJD!", "exit 0", b"ABC")
    own("forgiving", ["-d", "--forgiving"], b" QU JD\n\tQQ ", "exit 0", b"ABCA")
    own("forgiving-f", ["-d", "--f"], b"QR==", "exit 0", b"A")
    own("forgiving-length", ["-d", "--forgiving"], b"QUJDQ", "exit 1", b"ABC",
        "{prog}: invalid input")
    own("forgiving-then-strict", ["-d", "--forgiving", "--strict"], b"QUJD QUJD", "exit 1",
        b"ABC", "{prog}: invalid input")
    own("explain", ["-d", "--explain"], b"QU@D", "exit 1", b"A",
        "{prog}: invalid input: Base64 decoding stopped at offset 2: a character outside the "
        "alphabet, '@' (0x40)")
    own("explain-e", ["-d", "--e"], b"QUJDQQ", "exit 1", b"ABCA",
        "{prog}: invalid input: Base64 decoding stopped at offset 6")
    own("explain-valid", ["-d", "--explain"], b"QUJD", "exit 0", b"ABC")
    return cases


def all_cases():
    cases = []
    for tool in ("base64", "basenc"):
        for make in (encoding_cases, decoding_cases, command_line_cases, failure_cases,
                     extra_cases):
            cases += make(tool)
    cases += basenc_cases()
    names = [case.name for case in cases]
    duplicates = {name for name in names if names.count(name) > 1}
    assert not duplicates, duplicates
    return cases


def coreutils_programs():
    """The paths of coreutils' base64 and basenc on PATH, and the version
    base64 reports ("9.1"), or None where either program is absent."""
    programs = {tool: shutil.which(tool) for tool in ("base64", "basenc")}
    if None in programs.values():
        return None, None
    done = subprocess.run([programs["base64"], "--version"], capture_output=True, check=False)
    first = done.stdout.decode(errors="replace").split("\n", 1)[0]
    return programs, first.rsplit(" ", 1)[-1] if "coreutils" in first else None


def coreutils_result(runner, programs, case):
    """What coreutils does with the case, or, for "url-as-standard", with its
    text in the standard alphabet, which the case's results must equal."""
    ran = case.as_standard() if case.expect == "url-as-standard" else case
    result = runner.run(ran, programs[case.tool], case.tool)
    return {key: result[key] for key in ("status", "stdout", "stderr")}


def compared_by_coreutils(case):
    return case.expect in ("coreutils", "url-as-standard")

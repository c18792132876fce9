#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The shell tools against coreutils 9.1, case by case (cli_cases.py):

    cli_test.py RUN_COMMAND TTD_BASE64 TTD_BASENC RECORDED_JSON

Where coreutils 9.1 is on PATH, each case runs through it too, and its
results must also be the recorded ones (else the record is stale); where
coreutils is another version, the results recorded from 9.1 serve; where it
is absent, the test skips (status 77)."""

import concurrent.futures
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_cases  # noqa: E402

FIELDS = ("status", "stdout", "stderr")


def expectation(runner, tools, case, oracle):
    """The results the tool must give; "stderr" is the first line's start
    where the expectation is the tool's own."""
    if cli_cases.compared_by_coreutils(case):
        return oracle(case), False
    if case.expect in ("help", "version"):
        # The tool's own text: the same as for the option written out.
        own = runner.run(case, tools[case.tool], tools[case.tool], ["--" + case.expect])
        if not own["stdout_bytes"].startswith(b"Usage: " + tools[case.tool].encode() + b" ") and \
                case.expect == "help":
            raise AssertionError(f"{case.name}: --help does not start with the usage line")
        return {"status": "exit 0", "stdout": own["stdout"], "stderr": ""}, False
    return case.expect, True


def check(runner, tools, case, oracle):
    expected, own = expectation(runner, tools, case, oracle)
    got = runner.run(case, tools[case.tool], tools[case.tool])
    wrong = []
    for field in FIELDS:
        matches = got[field].startswith(expected[field]) if own and field == "stderr" and \
            expected[field] else got[field] == expected[field]
        if not matches:
            wrong.append(f"  {field}: expected {expected[field]!r}\n  {' ' * len(field)}  "
                         f"got      {got[field]!r}")
    return wrong


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    harness, base64, basenc, recorded_path = sys.argv[1:]
    tools = {"base64": os.path.abspath(base64), "basenc": os.path.abspath(basenc)}
    programs, version = cli_cases.coreutils_programs()
    if programs is None:
        print("skipped: coreutils' base64 and basenc are not on PATH, and the tools are "
              "compared with them")
        sys.exit(77)
    with open(recorded_path, encoding="ascii") as f:
        recorded = json.load(f)["results"]
    live = version == "9.1"
    print(f"coreutils {version} here: comparing with "
          f"{'it, and it with the record' if live else 'the results recorded from 9.1'}")
    runner = cli_cases.Runner(harness)
    stale = []

    def oracle(case):
        if not live:
            return recorded[case.name]
        result = cli_cases.coreutils_result(runner, programs, case)
        if recorded.get(case.name) != result:
            stale.append(case.name)
        return result

    cases = cli_cases.all_cases()
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            outcomes = list(pool.map(lambda case: check(runner, tools, case, oracle), cases))
    finally:
        runner.close()
    failed = 0
    for case, wrong in zip(cases, outcomes):
        if wrong:
            failed += 1
            print(f"FAIL {case.name}: {case.tool} {case.args!r}\n" + "\n".join(wrong))
    if stale:
        print(f"The record differs from coreutils 9.1 here in {len(stale)} cases "
              f"({', '.join(stale[:5])}...): run record_coreutils.py again.")
    print(f"{len(cases) - failed} cases passed, {failed} failed")
    sys.exit(1 if failed or stale else 0)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Records what coreutils 9.1's base64 and basenc do with each case of
cli_cases.py, for machines whose coreutils is another version:

    record_coreutils.py RUN_COMMAND [OUTPUT]

RUN_COMMAND is the tests' harness (tests/text_transform_demo_run_command in
a build folder); OUTPUT is coreutils-9.1.json beside this script unless
given. It runs coreutils only, never the tools, and refuses to run where
coreutils is not 9.1."""

import concurrent.futures
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_cases  # noqa: E402


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    output = sys.argv[2] if len(sys.argv) == 3 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "coreutils-9.1.json")
    programs, version = cli_cases.coreutils_programs()
    if version != "9.1":
        sys.exit(f"coreutils 9.1 is needed here, not {version or 'none'}")
    runner = cli_cases.Runner(sys.argv[1])
    cases = [case for case in cli_cases.all_cases() if cli_cases.compared_by_coreutils(case)]
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            results = list(pool.map(
                lambda case: cli_cases.coreutils_result(runner, programs, case), cases))
    finally:
        runner.close()
    # One line per case, in the order of the names, so that a new record's
    # differences read case by case.
    lines = [f"{json.dumps(case.name)}: {json.dumps(result, sort_keys=True)}"
             for case, result in sorted(zip(cases, results), key=lambda pair: pair[0].name)]
    with open(output, "w", encoding="ascii") as f:
        f.write(f'{{"coreutils": "{version}", "results": {{\n' + ",\n".join(lines) + "\n}}\n")
    print(f"recorded {len(cases)} cases in {output}")


if __name__ == "__main__":
    main()

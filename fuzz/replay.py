#!/usr/bin/env python3
"""Replays a fuzz target over its regression folders: each input once, in one run of the
target with the given libFuzzer flags. Fails when the target fails on any input (a crash, a
sanitizer report, a broken property, a timeout) and when the folders hold no input at all, so
that a replay of nothing cannot pass. With --expect-timeout, passes only when the run ends on
libFuzzer's timeout: the check that a hang fails a run.

    replay.py [--expect-timeout] TARGET FOLDER... -- FLAG...
"""
import pathlib
import subprocess
import sys


def main():
    args = sys.argv[1:]
    expect_timeout = args[:1] == ["--expect-timeout"]
    if expect_timeout:
        args = args[1:]
    cut = args.index("--") if "--" in args else len(args)
    target, folders, flags = args[0], args[1:cut], args[cut + 1:]
    inputs = []
    for folder in map(pathlib.Path, folders):
        if folder.is_dir():
            inputs += sorted(p.resolve() for p in folder.iterdir() if p.is_file())
    if not inputs:
        print(f"replay: no input in {' '.join(folders)}")
        return 1

    run = subprocess.run([target, *flags, *map(str, inputs)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    log = run.stdout.decode(errors="replace")
    timed_out = "ERROR: libFuzzer: timeout" in log
    if expect_timeout:
        if run.returncode != 0 and timed_out:
            print(f"replay: the hang failed the run on its timeout (exit {run.returncode})")
            return 0
        print(log)
        print(f"replay: expected a failure on the timeout, got exit {run.returncode}")
        return 1
    # libFuzzer names each input as it starts it; the last one named is the one that failed.
    executed = log.count("\nExecuted ") + log.startswith("Executed ")
    if run.returncode != 0 or executed != len(inputs):
        print(log)
        started = [line for line in log.splitlines() if line.startswith("Running: ")]
        culprit = started[-1][len("Running: "):] if started else "?"
        print(f"replay: FAILED (exit {run.returncode}) on {culprit}; {executed} of {len(inputs)} inputs ran")
        return 1
    # Each input's time, and what a target that times its loads said of them ("load: N ms").
    for line in log.splitlines():
        if line.startswith("Executed ") or line.startswith("load: "):
            print(line)
    print(f"replay: {len(inputs)} inputs, all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

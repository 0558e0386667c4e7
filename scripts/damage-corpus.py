#!/usr/bin/env python3
"""Damaged copies of STEP and IGES files, each opened with nimb in a process
of its own under a time limit; prints every death (a signal, or no end in
time) with the file kept, and totals. See scripts/damage-corpus.sh."""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

EXTENSIONS = (".step", ".stp", ".ste", ".iges", ".igs")
NUMBER = re.compile(rb"(?<![#\w.])[-+]?\d+\.\d*(?:[EeDd][-+]?\d+)?")
STEP_REFERENCE = re.compile(rb"#(\d+)")
WILD_NUMBERS = [b"nan", b"inf", b"-inf", b"1e308", b"-1e308", b"1.0D300", b"1e-308", b"0.", b"-0.", b"1e100",
                b"123456789.", b"-7.5"]


def is_iges(path):
    return path.lower().endswith((".igs", ".iges"))


def lines_of(data):
    return data.split(b"\n")


def join(lines):
    return b"\n".join(lines)


def replace_number(data, rng, iges):
    matches = list(NUMBER.finditer(data))
    if not matches:
        return None
    match = rng.choice(matches)
    new = rng.choice(WILD_NUMBERS)
    if iges:
        # Keep the fixed columns: the line's data area is re-padded to 72 columns when it still fits.
        start = data.rfind(b"\n", 0, match.start()) + 1
        end = data.find(b"\n", match.end())
        end = len(data) if end < 0 else end
        line = data[start:end]
        cr = line.endswith(b"\r")
        body = line[:-1] if cr else line
        at = match.start() - start
        if at + len(match.group()) > 64 or len(body) < 73:
            return None
        area = body[:at] + new + body[at + len(match.group()):64]
        area = area.rstrip(b" ")
        if len(area) > 64:
            return None
        body = area.ljust(64) + body[64:]
        return data[:start] + body + (b"\r" if cr else b"") + data[end:]
    return data[:match.start()] + new + data[match.end():]


def swap_lines(data, rng, iges):
    lines = lines_of(data)
    if len(lines) < 3:
        return None
    a, b = rng.sample(range(len(lines)), 2)
    lines[a], lines[b] = lines[b], lines[a]
    return join(lines)


def drop_line(data, rng, iges):
    lines = lines_of(data)
    if len(lines) < 3:
        return None
    del lines[rng.randrange(len(lines))]
    return join(lines)


def repeat_line(data, rng, iges):
    lines = lines_of(data)
    if len(lines) < 2:
        return None
    at = rng.randrange(len(lines))
    lines.insert(at, lines[at])
    return join(lines)


def renumber_reference(data, rng, iges):
    if iges:
        # A directory entry's parameter pointer (columns 9 to 16 of its first line).
        lines = lines_of(data)
        entries = [i for i, line in enumerate(lines) if len(line) >= 80 and line[72:73] == b"D" and
                   int(line[73:80] or b"0") % 2 == 1]
        if not entries:
            return None
        i = rng.choice(entries)
        pointer = rng.choice([0, 1, rng.randrange(1, 100000), -5, 9999999])
        lines[i] = lines[i][:8] + str(pointer).rjust(8).encode()[:8] + lines[i][16:]
        return join(lines)
    matches = list(STEP_REFERENCE.finditer(data))
    if not matches:
        return None
    match = rng.choice(matches)
    number = int(match.group(1))
    new = rng.choice([number + 1, number - 1, rng.randrange(1, 2 * number + 10), 0, 99999999])
    return data[:match.start(1)] + str(new).encode() + data[match.end(1):]


def flip_bytes(data, rng, iges):
    if not data:
        return None
    out = bytearray(data)
    for _ in range(rng.randint(1, 8)):
        at = rng.randrange(len(out))
        out[at] ^= 1 << rng.randrange(8)
    return bytes(out)


def cut_short(data, rng, iges):
    if len(data) < 10:
        return None
    return data[:rng.randrange(1, len(data))]


DAMAGES = [("number", replace_number), ("swap", swap_lines), ("drop", drop_line), ("repeat", repeat_line),
           ("renumber", renumber_reference), ("flip", flip_bytes), ("cut", cut_short)]


def sources(folder, max_bytes):
    found = []
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            if name.lower().endswith(EXTENSIONS) and os.path.getsize(path) <= max_bytes:
                found.append(path)
    return sorted(found)


def make_damaged(files, seed, count, folder, work):
    rng = random.Random(seed)
    made = []
    cache = {}
    while len(made) < count:
        source = rng.choice(files)
        kind, damage = rng.choice(DAMAGES)
        if source not in cache:
            with open(source, "rb") as f:
                cache[source] = f.read()
        damaged = damage(cache[source], rng, is_iges(source))
        if damaged is None or damaged == cache[source]:
            continue
        stem, extension = os.path.splitext(os.path.basename(source))
        path = os.path.join(work, f"{len(made) + 1:05d}-{kind}-{stem}{extension}")
        with open(path, "wb") as f:
            f.write(damaged)
        made.append((path, kind, os.path.relpath(source, folder)))
    return made


def open_with_nimb(nimb, path, limit):
    # nimb's own time limit cancels a second before the hard one ends it.
    command = [nimb, "--threads", "1", "--timeout", str(max(1, limit - 5)), "open", path]
    started = time.monotonic()
    try:
        done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=limit)
        status = done.returncode
        said = done.stderr.decode("utf-8", "replace").strip().splitlines()
    except subprocess.TimeoutExpired:
        status = None
        said = []
    return status, said[-1] if said else "", time.monotonic() - started


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=500)
    parser.add_argument("--timeout", type=int, default=120, help="seconds one file may take (default 120)")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--max-size", type=int, default=200, help="largest source file in KB (default 200)")
    parser.add_argument("--keep", default="damaged-kept", help="folder for the files nimb died on")
    args = parser.parse_args()

    here = os.path.dirname(os.path.abspath(__file__))
    nimb = os.environ.get("NIMB", os.path.join(here, "..", "build", "bin", "nimb"))
    if not os.access(nimb, os.X_OK):
        sys.exit(f"damage-corpus: {nimb} is not built (make native)")
    files = sources(args.folder, args.max_size * 1024)
    if not files:
        sys.exit(f"damage-corpus: no STEP or IGES file of at most {args.max_size} KB below {args.folder}")

    work = tempfile.mkdtemp(prefix="damage-corpus-")
    try:
        made = make_damaged(files, args.seed, args.count, args.folder, work)
        print(f"seed {args.seed}: {len(made)} damaged copies of {len(files)} files of at most "
              f"{args.max_size} KB, {args.jobs} at a time, {args.timeout} s each", flush=True)
        totals = {"opened": 0, "empty": 0, "cancelled": 0, "killed": 0, "died": 0}
        started = time.monotonic()
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            runs = {pool.submit(open_with_nimb, nimb, path, args.timeout): (path, kind, source)
                    for path, kind, source in made}
            for run in concurrent.futures.as_completed(runs):
                path, kind, source = runs[run]
                status, said, seconds = run.result()
                if status == 0:
                    totals["opened"] += 1
                    continue
                if status == 1:
                    totals["empty"] += 1
                    continue
                if status == 124:
                    totals["cancelled"] += 1
                    how = "timeout (nimb cancelled it)"
                elif status is None:
                    totals["killed"] += 1
                    how = f"timeout (killed after {args.timeout} s)"
                else:
                    totals["died"] += 1
                    how = (f"died ({signal.Signals(-status).name})" if status < 0 else f"died (status {status})")
                os.makedirs(args.keep, exist_ok=True)
                kept = shutil.copy(path, args.keep)
                print(f"{how:32} {seconds:7.1f}s  {kept}  <- {kind} of {source}  {said}", flush=True)
        minutes = (time.monotonic() - started) / 60
        print(f"seed {args.seed}: {len(made)} files in {minutes:.1f} min: {totals['opened']} opened, "
              f"{totals['empty']} brought nothing, {totals['died']} deaths, "
              f"{totals['cancelled'] + totals['killed']} time-outs ({totals['cancelled']} cancelled by nimb, "
              f"{totals['killed']} killed)")
        return 1 if totals["died"] or totals["cancelled"] or totals["killed"] else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

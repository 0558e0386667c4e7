#!/usr/bin/env bash
# Makes damaged copies of the STEP and IGES files below a folder and opens
# each with nimb, one process per file, under a time limit. Prints every
# death (a signal, or no end within the time limit) with the damaged file
# kept, and the totals; fails when there was any.
#
#   scripts/damage-corpus.sh FOLDER [--seed N] [--count M] [--timeout SECONDS] [--jobs N]
#                                   [--max-size KB] [--keep FOLDER]
#
# Each copy has one damage: a number replaced (nan, inf, 1e308, ...), two
# lines swapped, a line dropped or repeated, a reference renumbered, bytes
# flipped, or the file cut short. The same seed makes the same copies.
# Sources are the files of at most --max-size KB (default 200), so that
# 2000 copies take minutes; the time limit is 120 s a file by default, the
# last 5 s of it after nimb's own --timeout. Kept files go to --keep
# (default damaged-kept/). NIMB names the nimb program (default: build/bin/nimb).
exec python3 "$(dirname "$0")/damage-corpus.py" "$@"

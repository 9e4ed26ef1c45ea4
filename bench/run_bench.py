#!/usr/bin/env python3
"""Measures the plugin against the floors and peers in one run and prints one table.

Every ratio compares measurements taken side by side in the same round: a floor program (or
peer) and the plugin on the same input, one after the other. Several rounds give the median
and the spread. Inputs are generated deterministically by tw_bench_make_inputs; the small-file
set is copied from the shared corpus.

  run_bench.py --build DIR --work DIR [--rounds N] [--smoke]

--smoke uses tiny inputs and one round and only checks that every measurement works: it fails
when a program fails or the plugin answers nothing, never because of a time.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
SYSTEM_PYTHON = "/usr/bin/python3"


class BenchError(Exception):
    pass


def run_json(cmd, env=None):
    """Runs a program that prints JSON lines; returns the parsed lines."""
    proc = subprocess.run(cmd, capture_output=True, text=True, env=env)
    if proc.returncode != 0:
        raise BenchError("%s failed (%d): %s" % (" ".join(cmd), proc.returncode,
                                                 proc.stderr.strip()[-500:]))
    lines = [json.loads(l) for l in proc.stdout.splitlines() if l.startswith("{")]
    if not lines:
        raise BenchError("%s printed no result" % " ".join(cmd))
    return lines


def run_timed_process(cmd):
    """Wall time of a whole process (for peers that cannot time themselves)."""
    start = time.monotonic()
    proc = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seconds = time.monotonic() - start
    if proc.returncode not in (0, 1):  # exiftool answers 1 when some file had no tags
        raise BenchError("%s failed (%d)" % (" ".join(cmd), proc.returncode))
    return seconds


class Inputs:
    def __init__(self, args, tools):
        self.args = args
        self.tools = tools
        self.dir = os.path.join(args.work, "inputs-%dx%d" % (args.width, args.height))
        self.pixels = args.width * args.height

    def path(self, name):
        return os.path.join(self.dir, name)

    def make(self):
        stamp = self.path("complete")
        if not os.path.exists(stamp):
            os.makedirs(self.dir, exist_ok=True)
            subprocess.run([self.tools.program("tw_bench_make_inputs"), self.dir,
                            str(self.args.width), str(self.args.height)], check=True)
            tiffcp = shutil.which("tiffcp")
            if tiffcp:
                subprocess.run([tiffcp, "-c", "lzw", "-r", "16", self.path("photo.tif"),
                                self.path("photo-lzw.tif")], check=True)
            open(stamp, "w").close()
        self.small_list = self.make_small_files()
        self.cache_list = self.make_cache_files()

    def make_small_files(self):
        """args.small_files copies of the corpus's small JPEG and TIFF files, distinct names."""
        target = os.path.join(self.args.work, "small-%d" % self.args.small_files)
        listing = target + ".list"
        if os.path.exists(listing):
            return listing
        sources = []
        for root, _, files in os.walk(self.args.corpus):
            for name in files:
                ext = os.path.splitext(name)[1].lower()
                full = os.path.join(root, name)
                if ext in (".jpg", ".jpeg", ".tif", ".tiff") and \
                        os.path.getsize(full) <= self.args.small_max_bytes:
                    sources.append(full)
        sources.sort()
        if not sources:
            raise BenchError("no small JPEG/TIFF files in %s" % self.args.corpus)
        os.makedirs(target, exist_ok=True)
        paths = []
        for i in range(self.args.small_files):
            source = sources[i % len(sources)]
            base = os.path.basename(source)
            stem, ext = os.path.splitext(base)
            safe = "".join(c if c.isalnum() or c in "-_" else "_" for c in stem)
            dest = os.path.join(target, "%05d-%s%s" % (i, safe, ext.lower()))
            shutil.copyfile(source, dest)
            paths.append(dest)
        with open(listing, "w") as out:
            out.write("\n".join(paths) + "\n")
        return listing

    def make_cache_files(self):
        """args.cache_files names of one tiny JPEG (hard links), a thousand per folder."""
        target = os.path.join(self.args.work, "cache-%d" % self.args.cache_files)
        listing = target + ".list"
        if os.path.exists(listing):
            return listing
        tiny = self.path("tiny.jpg")
        tiny_size = os.path.getsize(tiny)
        paths = []
        for i in range(self.args.cache_files):
            folder = os.path.join(target, "d%03d" % (i // 1000))
            if i % 1000 == 0:
                os.makedirs(folder, exist_ok=True)
            if i % 10000 == 0:
                # A copy per 10,000 names keeps each file's link count small.
                source = os.path.join(target, "source-%03d.jpg" % (i // 10000))
                shutil.copyfile(tiny, source)
            dest = os.path.join(folder, "f%06d.jpg" % i)
            if not os.path.exists(dest) or os.path.getsize(dest) != tiny_size:
                if os.path.exists(dest):
                    os.remove(dest)
                try:
                    os.link(source, dest)
                except OSError:
                    shutil.copyfile(tiny, dest)
            paths.append(dest)
        with open(listing, "w") as out:
            out.write("\n".join(paths) + "\n")
        return listing


class Tools:
    def __init__(self, build):
        self.build = build
        self.plugin = os.path.join(build, "Tintwell.wdx")
        self.cmyk_profile = os.path.join(REPO, "colourspace", "cmyk_profile", "fogra27l_cmyk.icc")
        self.pillow = os.path.exists(SYSTEM_PYTHON) and subprocess.run(
            [SYSTEM_PYTHON, "-c", "import PIL, numpy"], capture_output=True).returncode == 0
        self.exiftool = shutil.which("exiftool")

    def program(self, name):
        path = os.path.join(self.build, "bench", name)
        if not os.path.exists(path):
            raise BenchError("missing %s (build the tw_bench target)" % path)
        return path

    def has(self, name):
        return os.path.exists(os.path.join(self.build, "bench", name))

    def colour(self, path):
        line = run_json([self.program("tw_bench_driver"), self.plugin, "colour", path])[0]
        if line["count"] != 7 or not line["color"].startswith("#"):
            raise BenchError("no dominant colour for %s: %s" % (path, line))
        return line


class Table:
    """Ratios per round for each row; printed with median and spread."""

    def __init__(self):
        self.rows = {}
        self.order = []

    def add(self, key, floor_label, value, ratio, goal, better="lower", unit="s"):
        if key not in self.rows:
            self.rows[key] = {"floor": floor_label, "values": [], "ratios": [], "goal": goal,
                              "better": better, "unit": unit}
            self.order.append(key)
        self.rows[key]["values"].append(value)
        self.rows[key]["ratios"].append(ratio)

    def print(self, header):
        print()
        print(header)
        print("%-34s %-28s %12s %9s %17s %8s %s" % ("measurement", "against", "value", "ratio",
                                                    "spread", "goal", ""))
        failures = 0
        for key in self.order:
            row = self.rows[key]
            value = statistics.median(row["values"])
            ratio = statistics.median(row["ratios"])
            spread = "%.2f-%.2f" % (min(row["ratios"]), max(row["ratios"]))
            goal = row["goal"]
            if goal is None:
                verdict, goal_text = "", "-"
            elif row["better"] == "lower":
                verdict, goal_text = ("ok" if ratio <= goal else "MISSED"), "<=%.2f" % goal
            else:
                verdict, goal_text = ("ok" if ratio >= goal else "MISSED"), ">=%.2f" % goal
            if verdict == "MISSED":
                failures += 1
            if row["unit"] == "s":
                value_text = "%.4f s" % value
            elif row["unit"] == "us":
                value_text = "%.3f us" % value
            elif row["unit"] == "files/s":
                value_text = "%.0f f/s" % value
            else:
                value_text = "%.1f MB" % value
            print("%-34s %-28s %12s %9.2f %17s %8s %s" % (key, row["floor"], value_text, ratio,
                                                          spread, goal_text, verdict))
        print("%d goal(s) missed" % failures if failures else "all goals met")


def measure_colour(args, tools, inputs, table):
    big = "%d MP" % round(inputs.pixels / 1e6) if inputs.pixels >= 1e6 else \
        "%dx%d" % (args.width, args.height)
    bitmap_mb = inputs.pixels * 3 / 1e6
    cases = [
        ("baseline JPEG", "photo.jpg", ["tw_bench_floor_jpeg", inputs.path("photo.jpg")],
         "libjpeg-turbo decode", 1.5),
        ("progressive JPEG", "photo-progressive.jpg",
         ["tw_bench_floor_jpeg", inputs.path("photo-progressive.jpg")], "libjpeg-turbo decode",
         1.2),
        ("CMYK JPEG", "photo-cmyk.jpg",
         ["tw_bench_floor_jpeg", inputs.path("photo-cmyk.jpg"), tools.cmyk_profile],
         "decode + lcms2 rows", 1.1),
        ("flat-colour JPEG", "flat.jpg", ["tw_bench_floor_jpeg", inputs.path("flat.jpg")],
         "libjpeg-turbo decode", 1.5),
        ("uncompressed TIFF", "photo.tif", ["tw_bench_floor_count", inputs.path("photo.ppm")],
         "read + flat 2^24 count", 2.0),
        ("RLE PSD", "photo-rle.psd", ["tw_bench_floor_count", inputs.path("photo.ppm")],
         "read + flat 2^24 count", 2.0),
    ]
    if os.path.exists(inputs.path("photo-lzw.tif")) and tools.has("tw_bench_floor_tiff"):
        cases.insert(2, ("LZW TIFF", "photo-lzw.tif",
                         ["tw_bench_floor_tiff", inputs.path("photo-lzw.tif")],
                         "libtiff decode", 1.2))
    else:
        print("note: LZW TIFF row skipped (needs tiffcp and libtiff-dev)")
    for label, name, floor_cmd, floor_label, goal in cases:
        floor = run_json([tools.program(floor_cmd[0])] + floor_cmd[1:])[0]["seconds"]
        answer = tools.colour(inputs.path(name))
        table.add("colour %s %s" % (big, label), floor_label, answer["seconds"],
                  answer["seconds"] / floor, goal)
        growth_mb = answer["rss_growth"] / 1e6
        table.add("  peak memory (%s)" % label, "bitmap %.0f MB" % bitmap_mb, growth_mb,
                  growth_mb / bitmap_mb, 1.5, unit="MB")
    if tools.pillow:
        seconds = run_json([SYSTEM_PYTHON, os.path.join(HERE, "peers.py"), "colour",
                            inputs.path("photo.jpg")])[0]["seconds"]
        floor = run_json([tools.program("tw_bench_floor_jpeg"),
                          inputs.path("photo.jpg")])[0]["seconds"]
        table.add("peer Pillow+numpy colour (JPEG)", "libjpeg-turbo decode", seconds,
                  seconds / floor, None)


def measure_params(args, tools, inputs, table):
    count = args.small_files
    floor = run_json([tools.program("tw_bench_floor_files"), "read",
                      inputs.small_list])[0]["seconds"]
    line = run_json([tools.program("tw_bench_driver"), tools.plugin, "params",
                     inputs.small_list])[0]
    if line["answered"] == 0:
        raise BenchError("the parameters road answered no file: %s" % line)
    rate = count / line["seconds"]
    table.add("params %d small files" % count, "goal in files/s", rate, rate, 40000,
              better="higher", unit="files/s")
    table.add("params vs open+read 64 KiB", "open+read+close", line["seconds"],
              line["seconds"] / floor, 3.0)
    # A host showing all six parameter columns asks five more fields per file, which the
    # cache answers (each after a stat of the file): shown for information, no goal.
    every = run_json([tools.program("tw_bench_driver"), tools.plugin, "params-all",
                      inputs.small_list])[0]
    table.add("  six parameter fields per file", "open+read+close", count / every["seconds"],
              every["seconds"] / floor, None, unit="files/s")
    if tools.pillow:
        peer = run_json([SYSTEM_PYTHON, os.path.join(HERE, "peers.py"), "params",
                         inputs.small_list])[0]["seconds"]
        table.add("params speed-up over Pillow", "Pillow open+size+icc+exif", count / peer,
                  peer / line["seconds"], 10.0, better="higher", unit="files/s")
    if tools.exiftool:
        peer = run_timed_process([tools.exiftool, "-fast", "-q", "-q", "-s3", "-ImageWidth",
                                  "-ImageHeight", "-ProfileDescription", "-ProfileCopyright",
                                  "-InteropIndex", "-@", inputs.small_list])
        table.add("params speed-up over exiftool", "exiftool one batch", count / peer,
                  peer / line["seconds"], None, better="higher", unit="files/s")


# Hostile files (bench/make_hostile.cpp) must end within these, whatever they claim.
HOSTILE_SECONDS = 1.0
HOSTILE_MEMORY_MB = 256 * 1024 * 1024 / 1e6


def make_hostile_files(args, tools):
    target = os.path.join(args.work, "hostile")
    return run_json([tools.program("tw_bench_make_hostile"), target])


def measure_hostile(args, tools, files, table):
    """Every field of each hostile file, and of an honest file of the same size, each in a
    process of its own: time and peak memory above the loaded plugin's."""
    for entry in files:
        figures = {}
        for kind in ("hostile", "honest"):
            line = run_json([tools.program("tw_bench_driver"), tools.plugin, "fields",
                             entry[kind]])[0]
            figures[kind] = (line["seconds"], line["rss_growth"] / 1e6)
        (seconds, memory), (honest_seconds, honest_memory) = figures["hostile"], figures["honest"]
        name = entry["name"].rsplit(".", 1)[0][:25]
        size = "%d B" % entry["bytes"] if entry["bytes"] < 1024 else \
            "%d KB" % round(entry["bytes"] / 1024)
        table.add("hostile %s" % name, "honest %s: %.4f s" % (size, honest_seconds), seconds,
                  seconds / HOSTILE_SECONDS, 1.0)
        table.add("  memory %s" % name, "honest: %.1f MB; goal 256 MiB" % honest_memory, memory,
                  memory / HOSTILE_MEMORY_MB, 1.0, unit="MB")


def make_persist_files(args, inputs):
    """args.persist_files copies of the benchmark's photo under distinct names, one folder."""
    target = os.path.join(args.work, "persist-%d-%dx%d" % (args.persist_files, args.width,
                                                          args.height))
    listing = target + ".list"
    if not os.path.exists(listing):
        os.makedirs(target, exist_ok=True)
        paths = []
        for i in range(args.persist_files):
            path = os.path.join(target, "photo-%04d.jpg" % i)
            shutil.copyfile(inputs.path("photo.jpg"), path)
            paths.append(path)
        with open(listing + ".tmp", "w") as out:
            out.write("\n".join(paths) + "\n")
        os.replace(listing + ".tmp", listing)
    return listing


def measure_persistent(args, tools, listing, table):
    """A folder visited with all thirteen columns: the first visit, the second in a new process
    (answered from the database), the same answered from memory in that process, and a first
    visit with the persistent cache off."""
    cache_dir = os.path.join(args.work, "persist-cache")
    shutil.rmtree(cache_dir, ignore_errors=True)
    persistent = dict(os.environ, TINTWELL_CACHE_DIR=cache_dir)
    persistent.pop("TINTWELL_CACHE", None)
    memory_only = dict(os.environ, TINTWELL_CACHE="off")
    visit = [tools.program("tw_bench_driver"), tools.plugin, "visit", listing]
    cold = run_json(visit + ["1"], memory_only)[0]
    first = run_json(visit + ["1"], persistent)[0]
    second, from_memory = run_json(visit + ["2"], persistent)[:2]
    for line in (first, second, from_memory):
        if line["answered"] != cold["answered"]:
            raise BenchError("the persistent cache changed the answers: %s vs %s" % (line, cold))
    files = args.persist_files
    table.add("2nd visit, new process (%d)" % files, "1st visit", second["seconds"],
              first["seconds"] / second["seconds"], 100.0, better="higher")
    table.add("  2nd visit vs in-memory answers", "same folder from memory", second["seconds"],
              second["seconds"] / from_memory["seconds"], 2.0)
    table.add("  1st visit vs cache off", "1st visit, TINTWELL_CACHE=off", first["seconds"],
              first["seconds"] / cold["seconds"], 1.05)


def measure_cached(args, tools, inputs, table, passes):
    lines = run_json([tools.program("tw_bench_driver"), tools.plugin, "cached",
                      inputs.cache_list, str(passes)])
    requests = args.cache_files * 13
    for line in lines:
        if line["answered"] != requests:
            raise BenchError("the cache did not answer every field: %s" % line)
        floor = run_json([tools.program("tw_bench_floor_files"), "stat",
                          inputs.cache_list])[0]["seconds"]
        per_request = line["seconds"] / requests * 1e6
        table.add("cached %d files x 13 fields" % args.cache_files, "bare stat() per request",
                  per_request, line["seconds"] / floor, 2.0, unit="us")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="build tree with Tintwell.wdx and bench/")
    parser.add_argument("--work", required=True, help="folder for generated inputs")
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--smoke", action="store_true", help="tiny inputs, one round")
    parser.add_argument("--width", type=int, default=6000)
    parser.add_argument("--height", type=int, default=4000)
    parser.add_argument("--small-files", type=int, default=2000)
    parser.add_argument("--small-max-bytes", type=int, default=256 * 1024)
    parser.add_argument("--cache-files", type=int, default=100000)
    parser.add_argument("--persist-files", type=int, default=400)
    parser.add_argument("--persist-rounds", type=int, default=3,
                        help="rounds of the persistent-cache visits (each decodes the folder "
                             "twice)")
    parser.add_argument("--corpus", default=os.path.join(REPO, "..", "shared", "corpus"))
    parser.add_argument("--only", choices=["colour", "params", "cached", "hostile", "persistent"],
                        action="append")
    args = parser.parse_args()
    if args.smoke:
        args.rounds, args.width, args.height = 1, 320, 240
        args.small_files, args.cache_files, args.persist_files = 60, 300, 12
    args.work = os.path.abspath(args.work)
    sections = args.only or ["colour", "params", "cached", "hostile", "persistent"]
    # Every measurement but the persistent part's sees the files as a fresh process would.
    os.environ["TINTWELL_CACHE"] = "off"

    failed = False
    table = Table()
    tools = None
    try:
        tools = Tools(os.path.abspath(args.build))
        if not os.path.exists(tools.plugin):
            raise BenchError("missing %s" % tools.plugin)
        inputs = Inputs(args, tools)
        inputs.make()
        hostile_files = make_hostile_files(args, tools) if "hostile" in sections else []
        persist_list = make_persist_files(args, inputs) if "persistent" in sections else None
        for round_index in range(args.rounds):
            print("round %d/%d" % (round_index + 1, args.rounds), file=sys.stderr, flush=True)
            if "colour" in sections:
                measure_colour(args, tools, inputs, table)
            if "params" in sections:
                measure_params(args, tools, inputs, table)
            if "hostile" in sections:
                measure_hostile(args, tools, hostile_files, table)
        if "cached" in sections:
            measure_cached(args, tools, inputs, table, args.rounds)
        if "persistent" in sections:
            for round_index in range(min(args.rounds, args.persist_rounds)):
                print("persistent round %d" % (round_index + 1), file=sys.stderr, flush=True)
                measure_persistent(args, tools, persist_list, table)
    except (BenchError, subprocess.CalledProcessError, OSError) as error:
        print("bench: %s" % error, file=sys.stderr)
        failed = True
    if tools is None or not table.order:
        return 1
    peers = ", ".join(p for p, ok in (("Pillow", tools.pillow), ("exiftool", tools.exiftool))
                      if ok) or "none"
    table.print("Tintwell benchmark: %d round(s), %dx%d pictures, peers: %s%s" % (
        args.rounds, args.width, args.height, peers,
        " (smoke run: times mean nothing)" if args.smoke else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

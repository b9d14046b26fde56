#!/usr/bin/env python3
"""Benchmarks of the whole program on generated problems.

Builds the program, the same entry deciding with the step-by-step model, and
the entry that only reads and echoes the problem (the floor no run can go
under), runs them on the same files in one run, and prints for each the
median wall time and the peak memory, with their ratios. Every run's output
file is compared with the program's, so a faster answer is also the same
answer.

    python3 bench/run.py [--build DIR] [--runs N] [--model-runs N] [--quick]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build(folder):
    subprocess.run(
        ["cmake", "-S", ROOT, "-B", folder, "-G", "Ninja",
         "-DCMAKE_BUILD_TYPE=Release", "-DMORKATEL_BENCH=ON",
         "-DMORKATEL_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", folder], check=True,
                   stdout=subprocess.DEVNULL)
    return {
        "fast": os.path.join(folder, "morkatel"),
        "model": os.path.join(folder, "bench", "morkatel_step_by_step"),
        "floor": os.path.join(folder, "bench", "morkatel_floor"),
        "generate": os.path.join(folder, "bench", "morkatel_generate"),
    }


def run_once(binary, problem, out):
    """Wall seconds of one run, spawned without copying this process."""
    null = os.open(os.devnull, os.O_RDWR)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(binary, [binary, problem, out], os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, null, 0),
                                           (os.POSIX_SPAWN_DUP2, null, 1)])
        _, status = os.waitpid(pid, 0)
        seconds = time.perf_counter() - start
    finally:
        os.close(null)
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"{binary} {problem}: exit {code}")
    return seconds


def peak_memory(binary, problem, out):
    """Peak resident memory in KiB of one run, as GNU time reports it: a
    child of this process would count this process's own memory too."""
    report = out + ".time"
    with open(os.devnull, "wb") as devnull:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, binary,
                        problem, out], check=True, stdin=subprocess.DEVNULL,
                       stdout=devnull)
    with open(report) as f:
        return int(f.read().split()[-1])


def measure(binary, problem, out, runs):
    """Median wall seconds over runs, and the peak memory."""
    if runs > 1:
        run_once(binary, problem, out)  # warms the caches; not counted
    times = [run_once(binary, problem, out) for _ in range(runs)]
    return statistics.median(times), peak_memory(binary, problem, out)


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Bench:
    def __init__(self, tools, folder, runs, model_runs):
        self.tools, self.folder = tools, folder
        self.runs, self.model_runs = runs, model_runs
        self.failures = []

    def problem(self, family, n):
        path = os.path.join(self.folder, f"{family}-{n}.txt")
        if not os.path.exists(path):
            with open(path, "wb") as f:
                subprocess.run([self.tools["generate"], family, str(n)],
                               check=True, stdout=f)
        return path

    def run(self, name, problem):
        out = os.path.join(self.folder, f"out-{name}")
        runs = self.model_runs if name == "model" else self.runs
        return measure(self.tools[name], problem, out, runs), read(out)

    def check(self, what, ok, figure):
        print(f"  target {what}: {figure} {'met' if ok else 'NOT MET'}")
        if not ok:
            self.failures.append(what)

    def against_model(self, family, n):
        problem = self.problem(family, n)
        (fast_t, fast_m), fast_out = self.run("fast", problem)
        (model_t, model_m), model_out = self.run("model", problem)
        (floor_t, floor_m), _ = self.run("floor", problem)
        if fast_out != model_out:
            sys.exit(f"{family} {n}: the program and the model differ")
        verdict = fast_out.rsplit(b"\n", 1)[-1].decode()
        print(f"{family} {n} ({verdict})")
        print(f"  program {fast_t * 1000:10.2f} ms {fast_m:8d} KiB")
        print(f"  model   {model_t * 1000:10.2f} ms {model_m:8d} KiB")
        print(f"  floor   {floor_t * 1000:10.2f} ms {floor_m:8d} KiB")
        ratio = model_t / fast_t
        print(f"  model / program: {ratio:.0f} times")
        return ratio

    def doubling(self, family, sizes):
        print(f"{family}, doubling")
        previous = None
        worst = 0.0
        for n in sizes:
            (t, m), _ = self.run("fast", self.problem(family, n))
            step = f"{t / previous:5.2f} times the previous" if previous else ""
            print(f"  {n:6d}: {t * 1000:10.2f} ms {m:8d} KiB  {step}")
            if previous:
                worst = max(worst, t / previous)
            previous = t
        return worst

    def against_floor(self, family, n):
        problem = self.problem(family, n)
        (fast_t, fast_m), fast_out = self.run("fast", problem)
        (floor_t, floor_m), _ = self.run("floor", problem)
        verdict = fast_out.rsplit(b"\n", 1)[-1].decode()
        print(f"{family} {n} ({verdict}, {os.path.getsize(problem)} bytes)")
        print(f"  program {fast_t * 1000:10.2f} ms {fast_m:8d} KiB")
        print(f"  floor   {floor_t * 1000:10.2f} ms {floor_m:8d} KiB")
        print(f"  program / floor: {fast_t / floor_t:.2f} times")
        return fast_t / floor_t, fast_m


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build-bench"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--model-runs", type=int, default=3)
    parser.add_argument("--quick", action="store_true",
                        help="smaller sizes and no slow model runs")
    args = parser.parse_args()

    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("needs GNU time (apt-get install -y time) for peak memory")
    tools = build(args.build)
    with tempfile.TemporaryDirectory(prefix="morkatel-bench-") as folder:
        b = Bench(tools, folder, args.runs, args.model_runs)
        if args.quick:
            b.against_model("chain", 50)
            b.doubling("chain", [400, 800, 1600])
            b.against_floor("mined", 10000)
            return 0
        ratio = b.against_model("chain", 100)
        b.check("chain 100 at least 1000 times faster than the model",
                ratio >= 1000, f"{ratio:.0f} times")
        ratio = b.against_model("mined", 400)
        b.check("mined 400 at least 1000 times faster than the model",
                ratio >= 1000, f"{ratio:.0f} times")
        b.against_model("schemas", 20)
        b.against_model("cycle", 20)
        worst = b.doubling("chain", [800, 1600, 3200, 6400, 12800])
        b.check("each doubling of the chain at most about 4 times slower",
                worst <= 4.5, f"worst {worst:.2f} times")
        b.doubling("cycle", [800, 1600, 3200, 6400])
        b.doubling("schemas", [1000, 2000, 4000, 8000])
        ratio, memory = b.against_floor("mined", 100000)
        b.check("mined 100000 within 3 times the floor", ratio <= 3,
                f"{ratio:.2f} times")
        b.check("mined 100000 in at most 64 MiB", memory <= 64 * 1024,
                f"{memory / 1024:.1f} MiB")
        if b.failures:
            print("targets not met: " + "; ".join(b.failures))
            return 1
        print("all targets met")
        return 0


if __name__ == "__main__":
    sys.exit(main())

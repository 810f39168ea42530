#!/usr/bin/env python3
"""How late the kernel fires the timers that wake sleeping threads, per thread name.

Runs a command (by default the clock timing tool, ten seconds per rate) while the
kernel's tracer records every high-resolution timer: when a thread arms one to wake
itself (hrtimer_start, with its programmed expiry) and when the timer interrupt runs
it (hrtimer_expire_entry, with the moment it ran). The difference is lateness no
thread can make up by sleeping better: the thread is woken only then. A timer that
fires late while its processor was idle was held back below the kernel, e.g. by the
hypervisor of a virtual machine that does not resume a halted processor on time.

Needs root and the tracing file system (mounted here when it is not).

    tools/clocktiming/trace_timer_lateness.py [command ...]
"""

import collections
import os
import re
import subprocess
import sys
import tempfile
import time

TRACING = "/sys/kernel/tracing"
EVENTS = ("timer/hrtimer_start", "timer/hrtimer_expire_entry")
THREADS = ("MTC_Thread", "Reference")
LIMIT_MS = 0.3

LINE = re.compile(r"\s*(?P<task>.+)-(?P<pid>\d+)\s+\[(?P<cpu>\d+)\]\s+\S+\s+[\d.]+: (?P<event>\w+): (?P<fields>.*)")


def write(name, value):
    with open(os.path.join(TRACING, name), "w") as file:
        file.write(value)


def read(name):
    with open(os.path.join(TRACING, name)) as file:
        return file.read()


def field(fields, name):
    return re.search(r"(?:^| )" + name + r"=(\S+)", fields).group(1)


def trace(command, into):
    """Runs the command with the two timer events streamed into a file."""
    if not os.path.isdir(os.path.join(TRACING, "events")):
        subprocess.run(["mount", "-t", "tracefs", "nodev", TRACING], check=True)

    write("tracing_on", "0")
    write("trace", "")
    for event in EVENTS:
        write(f"events/{event}/enable", "1")

    reader = subprocess.Popen(["cat", os.path.join(TRACING, "trace_pipe")], stdout=into)
    write("tracing_on", "1")
    try:
        subprocess.run(command, check=True)
    finally:
        write("tracing_on", "0")
        for event in EVENTS:
            write(f"events/{event}/enable", "0")
        time.sleep(1)  # what is still buffered drains into the file
        reader.terminate()
        reader.wait()


def latenesses(lines):
    """Milliseconds from each wake-up timer's programmed expiry to the moment it ran, per
    name of the thread that armed it; and which of them ran on an idle processor."""
    armed = {}
    late = collections.defaultdict(list)
    lateWhileIdle = collections.Counter()

    for line in lines:
        match = LINE.match(line)
        if not match or "function=hrtimer_wakeup" not in match["fields"]:
            continue

        fields = match["fields"]
        timer = field(fields, "hrtimer")

        if match["event"] == "hrtimer_start":
            armed[timer] = (match["task"].strip(), int(field(fields, "expires")))
        elif match["event"] == "hrtimer_expire_entry" and timer in armed:
            thread, expiresNs = armed.pop(timer)
            lateMs = (int(field(fields, "now")) - expiresNs) / 1.0e6
            late[thread].append(lateMs)
            if lateMs > LIMIT_MS and match["task"].strip() == "<idle>":
                lateWhileIdle[thread] += 1

    return late, lateWhileIdle


def report(name, values, whileIdle):
    values = sorted(values)
    count = len(values)
    past = sum(value > LIMIT_MS for value in values)
    print(f"  {name:<28} n={count:<6} p50 {values[count // 2]:.3f} ms   p99 {values[count * 99 // 100]:.3f} ms   "
          f"max {values[-1]:.3f} ms   over {LIMIT_MS} ms: {past} ({100.0 * past / count:.2f} %), "
          f"{whileIdle} of them on an idle processor")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    command = sys.argv[1:] or [os.path.join(here, "../../build/release/mirelka-clock-timing"), "10"]

    with tempfile.TemporaryFile("w+") as recorded:
        trace(command, recorded)
        recorded.seek(0)
        late, lateWhileIdle = latenesses(recorded)

    print("wake-up timers, from their programmed expiry to the moment they ran:")
    for thread in THREADS:
        if late[thread]:
            report(thread, late[thread], lateWhileIdle[thread])

    everyOther = [value for thread, values in late.items() if thread not in THREADS for value in values]
    if everyOther:
        report("every other thread", everyOther, sum(n for thread, n in lateWhileIdle.items() if thread not in THREADS))


if __name__ == "__main__":
    main()

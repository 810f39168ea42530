#!/usr/bin/env python3
"""How late the kernel wakes threads that sleep to a deadline, per thread name.

Runs a command (by default the clock timing tool, ten seconds per rate) while the
kernel's tracer records every high-resolution timer that wakes a thread: when the
thread arms it (hrtimer_start, with its programmed expiry), when the timer interrupt
runs it (hrtimer_expire_entry), and when the woken thread is switched in
(sched_switch). Two latenesses follow, measured from the programmed expiry: of the
timer itself, and of the thread running again. Neither can a thread make up by
sleeping better. A timer that fires late while its processor was idle was held back
below the kernel, e.g. by the hypervisor of a virtual machine that does not resume a
halted processor on time.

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
EVENTS = ("timer/hrtimer_start", "timer/hrtimer_expire_entry", "sched/sched_switch")
THREADS = ("MTC_Thread", "Reference")
LIMIT_MS = 0.3

LINE = re.compile(r"\s*(?P<task>.+)-(?P<pid>\d+)\s+\[(?P<cpu>\d+)\]\s+\S+\s+(?P<seconds>[\d.]+): (?P<event>\w+): (?P<fields>.*)")


def write(name, value):
    with open(os.path.join(TRACING, name), "w") as file:
        file.write(value)


def read(name):
    with open(os.path.join(TRACING, name)) as file:
        return file.read()


def field(fields, name):
    return re.search(r"(?:^| )" + name + r"=(\S+)", fields).group(1)


def trace(command, into):
    """Runs the command with the events streamed into a file, stamped by the monotonic
    clock that the timers' expiries are set on."""
    if not os.path.isdir(os.path.join(TRACING, "events")):
        subprocess.run(["mount", "-t", "tracefs", "nodev", TRACING], check=True)

    trace_clock = re.search(r"\[(\w+)\]", read("trace_clock")).group(1)
    write("tracing_on", "0")
    write("trace_clock", "mono")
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
        write("trace_clock", trace_clock)


class Lateness:
    """The latenesses of one thread's wake-ups, in ms after the programmed expiry."""

    def __init__(self):
        self.of_timer = []
        self.of_running = []
        self.timers_late_while_idle = 0
        self.timers_on = collections.Counter()  # processor -> timers fired on it
        self.timers_late_on = collections.Counter()  # processor -> of them, fired late


def latenesses(lines):
    """Per name of the thread that armed them: how late its wake-up timers fired, and how
    late it ran after them."""
    armed = {}  # timer -> (thread name, pid, expiry in ns)
    woken = {}  # pid -> (thread name, expiry in ns)
    found = collections.defaultdict(Lateness)

    for line in lines:
        match = LINE.match(line)
        if not match:
            continue

        event, fields = match["event"], match["fields"]

        if event == "sched_switch":
            pid = field(fields, "next_pid")
            if pid in woken:
                thread, expires_ns = woken.pop(pid)
                found[thread].of_running.append(float(match["seconds"]) * 1.0e3 - expires_ns / 1.0e6)
        elif "function=hrtimer_wakeup" not in fields:
            continue
        elif event == "hrtimer_start":
            armed[field(fields, "hrtimer")] = (match["task"].strip(), match["pid"], int(field(fields, "expires")))
        elif event == "hrtimer_expire_entry" and field(fields, "hrtimer") in armed:
            thread, pid, expires_ns = armed.pop(field(fields, "hrtimer"))
            late_ms = (int(field(fields, "now")) - expires_ns) / 1.0e6
            found[thread].of_timer.append(late_ms)
            found[thread].timers_on[int(match["cpu"])] += 1
            if late_ms > LIMIT_MS:
                found[thread].timers_late_while_idle += match["task"].strip() == "<idle>"
                found[thread].timers_late_on[int(match["cpu"])] += 1
            woken[pid] = (thread, expires_ns)

    return found


def report(what, values, extra=""):
    values = sorted(values)
    count = len(values)
    past = sum(value > LIMIT_MS for value in values)
    print(f"  {what:<34} n={count:<6} p50 {values[count // 2]:.3f} ms   p99 {values[count * 99 // 100]:.3f} ms   "
          f"max {values[-1]:.3f} ms   over {LIMIT_MS} ms: {past} ({100.0 * past / count:.2f} %){extra}")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    command = sys.argv[1:] or [os.path.join(here, "../../build/release/mirelka-clock-timing"), "10"]

    with tempfile.TemporaryFile("w+") as recorded:
        trace(command, recorded)
        recorded.seek(0)
        found = latenesses(recorded)

    every_other = Lateness()
    for thread, lateness in found.items():
        if thread not in THREADS:
            every_other.of_timer += lateness.of_timer
            every_other.of_running += lateness.of_running
            every_other.timers_late_while_idle += lateness.timers_late_while_idle
            every_other.timers_on += lateness.timers_on
            every_other.timers_late_on += lateness.timers_late_on

    print("wake-ups to a deadline, after the programmed expiry:")
    for thread, lateness in [(name, found[name]) for name in THREADS] + [("every other thread", every_other)]:
        if lateness.of_timer:
            on_each = ", ".join(f"cpu{cpu} {lateness.timers_late_on[cpu]} of {count}" for cpu, count in sorted(lateness.timers_on.items()))
            report(f"{thread}: timer fired", lateness.of_timer, f"; {lateness.timers_late_while_idle} on an idle processor; {on_each}")
            report(f"{thread}: running again", lateness.of_running)


if __name__ == "__main__":
    main()

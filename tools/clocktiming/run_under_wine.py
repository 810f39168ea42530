#!/usr/bin/env python3
"""Runs the Windows build of the clock timing tool under Wine and answers its questions
for Linux's context-switch counts.

Under Wine every Windows thread is a Linux thread, which the Linux kernel counts, but the
program cannot read /proc of its own: Wine's server opens files, in its own process. So
the tool asks on standard output ("?switches NAME") and this script answers on its
standard input with the number of threads of that name in the tool's process and the
sum of their voluntary switches (one per sleep; preemptions are not counted). Everything else the tool prints is
passed through. The figures are Wine's on this Linux kernel, not Windows'.

    tools/clocktiming/run_under_wine.py build/windows/mirelka-clock-timing.exe [seconds]
"""

import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def processes_running(program_name):
    """The ids of the Linux processes whose command line names the Windows program."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as file:
                if program_name.encode() in file.read():
                    found.append(entry)
        except OSError:
            pass
    return found


def switches_of_threads_named(program_name, thread_name):
    threads = switches = 0
    for pid in processes_running(program_name):
        try:
            tasks = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for task in tasks:
            try:
                with open(f"/proc/{pid}/task/{task}/comm") as file:
                    if file.read().strip() != thread_name:
                        continue
                with open(f"/proc/{pid}/task/{task}/status") as file:
                    counts = [int(line.split(":")[1]) for line in file if line.startswith("voluntary_ctxt_switches:")]
            except OSError:
                continue
            threads += 1
            switches += sum(counts)
    return threads, switches


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)

    program = sys.argv[1]
    program_name = os.path.basename(program)
    environment = dict(os.environ, MIRELKA_ASK_LINUX_FOR_SWITCHES="1")
    tool = subprocess.Popen([os.path.join(ROOT, "scripts", "wine.sh"), program, *sys.argv[2:]],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=environment, text=True, bufsize=1)

    for line in tool.stdout:
        line = line.rstrip("\r\n")
        if line.startswith("?switches "):
            threads, switches = switches_of_threads_named(program_name, line.split(" ", 1)[1])
            tool.stdin.write(f"{threads} {switches}\n")
            tool.stdin.flush()
        else:
            print(line, flush=True)

    sys.exit(tool.wait())


if __name__ == "__main__":
    main()

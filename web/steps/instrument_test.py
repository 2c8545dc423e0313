#!/usr/bin/python3
"""The instrumenter on a sample of the statements it steps.

instrument_test_sample.cc is instrumented as the web build instruments the
exercises, then both it and its copy are compiled for this machine with
clang++-14, the copy with the step runtime and a host that writes each step's
site number on standard error. The copy must print what the sample prints, a
__LINE__ included, and take the steps that the rules give, in order: one
(line, kind) pair per step, the kind from the site table.

    /usr/bin/python3 web/steps/instrument_test.py
"""

import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SAMPLE = os.path.join(HERE, "instrument_test_sample.cc")
COMPILER = "clang++-14"
FLAGS = ["-std=c++20", "-Wall", "-Wextra", "-Wpedantic", f"-I{ROOT}"]

# Stands in for the page: every step goes on.
HOST = r"""
#include <cstdint>
#include <cstdio>
extern "C" std::int32_t exercices_steps_step(std::uint32_t site) {
    std::fprintf(stderr, "%u\n", site);
    return 0;
}
extern "C" void exercices_steps_variables(const void*, std::uint32_t) {}
extern "C" void exercices_steps_pause() {}
"""

# The three passes of "do add(i); while (--i > 1);", from i = 4.
ADD = [(16, "statement"), (16, "end")]
DO = [(22, "statement"), *ADD, (22, "condition")] * 3

EXPECTED = [
    (19, "statement"),
    # for (;;) with nothing in its header: only its body's steps, to the break.
    (20, "condition"), (20, "condition"), (20, "condition"), (20, "statement"),
    # for (; i < 4;): the condition at each evaluation.
    (21, "condition"), (21, "statement"), (21, "condition"),
    *DO,
    # The else if is stepped at its own condition.
    (23, "condition"), (23, "condition"), (23, "statement"), *ADD,
    # for (int k = 0; k < 2; k++): the initialisation, then the condition
    # and the increment at each evaluation.
    (24, "statement"),
    (24, "condition"), (24, "condition"), (24, "statement"), *ADD, (24, "increment"),
    (24, "condition"), (24, "condition"), (24, "statement"), *ADD, (24, "increment"),
    (24, "condition"),
    (25, "statement"),
    # A range-for is stepped once, its body at each pass.
    (26, "statement"), (26, "statement"), *ADD, (26, "statement"), *ADD,
    (27, "statement"),
    # After a label, where the goto lands.
    (28, "condition"), (28, "statement"), (28, "condition"),
    # After the case label that the switch jumps to; a function that ends
    # with a return has no step at its closing brace.
    (29, "statement"), (8, "condition"), (10, "return"),
    (30, "statement"), (8, "condition"), (11, "statement"), (13, "return"),
    (31, "statement"),
    (32, "return"),
]


def run(command, **options):
    return subprocess.run(command, check=True, capture_output=True, text=True, **options)


class InstrumenterTest(unittest.TestCase):
    def test_sample(self):
        with tempfile.TemporaryDirectory() as work:
            database = os.path.join(work, "compile_commands.json")
            with open(database, "w") as f:
                command = [COMPILER, *FLAGS, "-c", SAMPLE, "-o", "sample.o"]
                json.dump([{"directory": work, "file": SAMPLE, "arguments": command}], f)
            resource_dir = run([COMPILER, "-print-resource-dir"]).stdout.strip()
            table = os.path.join(work, "steps.json")
            run([sys.executable, os.path.join(HERE, "instrument.py"), "--compile-commands", database,
                 "--resource-dir", resource_dir, "--source-root", HERE, "--output-root", work,
                 "--table", table, SAMPLE])
            copy = os.path.join(work, os.path.basename(SAMPLE))
            host = os.path.join(work, "host.cc")
            with open(host, "w") as f:
                f.write(HOST)

            original = os.path.join(work, "original")
            run([COMPILER, *FLAGS, SAMPLE, "-o", original])
            stepped = os.path.join(work, "stepped")
            # The runtime's imports are WebAssembly's; here the host defines them.
            run([COMPILER, *FLAGS, "-Wno-unknown-attributes", "-include", os.path.join(HERE, "step.h"),
                 copy, os.path.join(HERE, "step.cc"), host, "-o", stepped])

            expected = run([original]).stdout
            self.assertEqual(expected, "24 10 0 2 31\n")
            result = run([stepped])
            self.assertEqual(result.stdout, expected)
            with open(table) as f:
                sites = json.load(f)["sites"]
            steps = [(sites[int(n)][1], sites[int(n)][5]) for n in result.stderr.split()]
            self.assertEqual(steps, EXPECTED)


if __name__ == "__main__":
    unittest.main()

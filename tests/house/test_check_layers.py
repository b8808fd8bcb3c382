#!/usr/bin/env python3
"""scripts/check-layers on small trees: each case is a tree and the faults it must name."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-layers')

LAYERS = """\
apart: tests build-*
base
core: base
mid
top
"""

# A sound tree: each folder includes its own folder and folders below it, by either path form.
SOUND = {
    'docs/layers.txt': LAYERS,
    'base/bytes.h': '#pragma once\n',
    'core/engine.h': '#include "base/bytes.h"\n',
    'core/engine.cpp': '#include "engine.h"\n#include <vector>\n',
    'mid/panel.h': '#include "core/engine.h"\n#include "../base/bytes.h"\n',
    'top/main.cpp': '#include "mid/panel.h"\n#include "base/bytes.h"\n',
    'tests/test_top.cpp': '#include "top/main.cpp"\n',
    'build-x/moc_panel.cpp': '#include "top/main.cpp"\n',
}

CASES = [
    ('an upward include', {'core/engine.cpp': '#include <vector>\n\n#include "mid/panel.h"\n'},
     ['core/engine.cpp:3: core may not include mid ("mid/panel.h")']),
    ('an upward include by a relative path', {'base/up.h': '#include "../top/main.cpp"\n'},
     ['base/up.h:1: base may not include top ("../top/main.cpp")']),
    ('a folder outside its line\'s own list', {'mid/more.h': '#pragma once\n', 'core/x.h': '#include "mid/more.h"\n'},
     ['core/x.h:1: core may not include mid ("mid/more.h")']),
    ('a folder without a line', {'extra/new.cpp': '#include "base/bytes.h"\n'},
     ['extra/new.cpp: its folder extra has no line in docs/layers.txt']),
    ('an include of no file', {'top/lost.cpp': '#include "Lost.h"\n'},
     ['top/lost.cpp:1: "Lost.h" is no file of the tree']),
    ('an include of a folder apart', {'top/peek.cpp': '#include "tests/test_top.cpp"\n'},
     ['top/peek.cpp:1: top may not include tests ("tests/test_top.cpp")']),
    ('a line without code', {'docs/layers.txt': LAYERS + 'empty\n'},
     ['docs/layers.txt: empty holds no code']),
    ('a folder listed twice', {'docs/layers.txt': LAYERS + 'mid\n'},
     ['docs/layers.txt:6: mid is listed twice']),
    ('a list naming no folder', {'docs/layers.txt': LAYERS.replace('core: base', 'core: base gone')},
     ['docs/layers.txt: core names gone, which is no folder']),
]


def run_checker(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), 'w', encoding='utf-8') as out:
                out.write(text)
        done = subprocess.run([sys.executable, CHECKER, '--root', root], capture_output=True, text=True)
        return done.returncode, done.stdout.splitlines()


class CheckLayers(unittest.TestCase):
    def test_sound_tree_passes(self):
        code, lines = run_checker(SOUND)
        self.assertEqual(code, 0, lines)
        self.assertEqual(lines, ['6 includes in 4 folders follow the layer order'])

    def test_faults_are_named(self):
        for title, change, faults in CASES:
            with self.subTest(title):
                code, lines = run_checker({**SOUND, **change})
                self.assertEqual(code, 1, lines)
                self.assertEqual(lines[:-1], faults)
                self.assertEqual(lines[-1], f'faults against the layer order: {len(faults)}')


if __name__ == '__main__':
    unittest.main()

#!/usr/bin/env python3
"""scripts/install-deps on the machines a new user brings: each case fakes the package tools
(dpkg-query, apt-cache, apt-get, sudo, id) on a PATH of their own and names what must happen."""

import os
import shutil
import stat
import subprocess
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'install-deps')

# Each tool's stand-in; MISSING lists the packages dpkg does not have, LISTS says whether apt's
# package lists know them, and every call of apt-get or sudo lands in CALLS.
TOOLS = {
    'dpkg-query': 'case " $MISSING " in *" ${@: -1} "*) exit 1;; esac; echo "install ok installed"',
    'apt-cache': '[ "$LISTS" = fetched ]',
    'apt-get': 'echo "apt-get $*" >>"$CALLS"',
    'sudo': 'echo "sudo $*" >>"$CALLS"; "$@"',
    'id': 'echo "$USER_ID"',
}

CASES = [
    # (what, machine, exit code, lines the user reads, calls made)
    ('nothing missing', dict(MISSING='', USER_ID='1000', LISTS='fetched', sudo=False),
     0, [], []),
    ('a plain user without sudo', dict(MISSING='lrzsz', USER_ID='1000', LISTS='fetched', sudo=False),
     1, ['install-deps: these Debian packages are missing: lrzsz',
         '  apt-get install --no-install-recommends lrzsz'], []),
    ('a plain user without sudo on a machine that never fetched its package lists',
     dict(MISSING='lrzsz xterm', USER_ID='1000', LISTS='empty', sudo=False),
     1, ['install-deps: these Debian packages are missing: lrzsz xterm',
         '  apt-get update && apt-get install --no-install-recommends lrzsz xterm'], []),
    ('a plain user with sudo', dict(MISSING='lrzsz', USER_ID='1000', LISTS='fetched', sudo=True),
     0, ['install-deps: installing lrzsz'],
     ['sudo apt-get update -qq', 'apt-get update -qq',
      'sudo apt-get install -y -qq --no-install-recommends lrzsz',
      'apt-get install -y -qq --no-install-recommends lrzsz']),
    ('root', dict(MISSING='lrzsz', USER_ID='0', LISTS='empty', sudo=False),
     0, ['install-deps: installing lrzsz'],
     ['apt-get update -qq', 'apt-get install -y -qq --no-install-recommends lrzsz']),
]


class InstallDepsTest(unittest.TestCase):
    def test_cases(self):
        for what, machine, code, lines, calls in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as work:
                tools = os.path.join(work, 'bin')
                os.mkdir(tools)
                for name, body in TOOLS.items():
                    if name == 'sudo' and not machine['sudo']:
                        continue
                    path = os.path.join(tools, name)
                    with open(path, 'w') as f:
                        f.write(f'#!{shutil.which("bash")}\n{body}\n')
                    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
                os.symlink(shutil.which('grep'), os.path.join(tools, 'grep'))
                log = os.path.join(work, 'calls')
                open(log, 'w').close()
                env = {k: v for k, v in machine.items() if k != 'sudo'}
                env.update(PATH=tools, CALLS=log)
                run = subprocess.run([shutil.which('bash'), SCRIPT], env=env, capture_output=True, text=True)
                self.assertEqual(run.returncode, code, run.stderr)
                said = (run.stdout + run.stderr).splitlines()
                for line in lines:
                    self.assertIn(line, said)
                with open(log) as f:
                    self.assertEqual(f.read().splitlines(), calls)


if __name__ == '__main__':
    unittest.main()

"""scripts/install-desktop-entry: the "quorvantel:" scheme handler entry is valid, found by
GIO and xdg-mime, starts the program with the link as its one argument even from an awkward
path, and a second run changes nothing."""

import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

INSTALLER = sys.argv[1]
ENTRY_ID = "com.quorvantel.desktop.desktop"
LINK = "quorvantel://oauth/callback?state=1-a&provider=github&pollingToken=t x"


def install(program, env):
    done = subprocess.run([INSTALLER, str(program)], env=env, capture_output=True, text=True,
                          timeout=60)
    assert done.returncode == 0, done.stderr
    return done.stdout


def main():
    with tempfile.TemporaryDirectory() as scratch:
        root = Path(scratch)
        folder = root / 'odd "dir" $x\\z `q`'
        folder.mkdir()
        record = root / "args"
        program = folder / "program"
        program.write_text(f'#!/bin/sh\nprintf "%s\\n" "$#" "$@" > "{record}"\n')
        program.chmod(0o755)
        env = dict(os.environ, XDG_DATA_HOME=str(root / "data"),
                   XDG_CONFIG_HOME=str(root / "config"))
        entry = root / "data" / "applications" / ENTRY_ID

        assert "installed" in install(program, env)
        first = entry.stat().st_mtime_ns
        time.sleep(0.01)
        assert "up to date" in install(program, env)
        assert entry.stat().st_mtime_ns == first, "a second run rewrote the entry"
        assert sorted(p.name for p in entry.parent.iterdir()) == [ENTRY_ID, "mimeinfo.cache"]

        subprocess.run(["desktop-file-validate", str(entry)], check=True)
        query = subprocess.run(["xdg-mime", "query", "default", "x-scheme-handler/quorvantel"],
                               env=env, capture_output=True, text=True, check=True)
        assert query.stdout.strip() == ENTRY_ID, query.stdout

        # GIO reads the XDG folders once: look them up in a process of its own.
        launch = subprocess.run([sys.executable, "-c", f"""
from gi.repository import Gio
app = Gio.AppInfo.get_default_for_uri_scheme("quorvantel")
assert app is not None and app.get_id() == {ENTRY_ID!r}, app and app.get_id()
assert app.launch_uris([{LINK!r}], None)
"""], env=env, capture_output=True, text=True, timeout=60)
        assert launch.returncode == 0, launch.stderr
        for _ in range(100):
            if record.exists() and record.read_text().endswith("\n"):
                break
            time.sleep(0.05)
        assert record.read_text() == f"1\n{LINK}\n", record.read_text()

        # A path GLib could not read back is refused with a warning, and nothing is written.
        other = root / "100%" / "program"
        other.parent.mkdir()
        other.write_text("#!/bin/sh\n")
        other.chmod(0o755)
        env["XDG_DATA_HOME"] = str(root / "other-data")
        done = subprocess.run([INSTALLER, str(other)], env=env, capture_output=True, text=True,
                              timeout=60)
        assert done.returncode == 0 and "stay unregistered" in done.stderr, done.stderr
        assert not (root / "other-data").exists()
    print("desktop entry: all checks passed")


if __name__ == "__main__":
    main()

"""The browser commands through quorvantel-cli: addresses the browser must never be sent to are
refused before anything starts, and a browser the driver opened does not outlive it, whether the
driver ends after the answer or is stopped while the browser starts."""

import json
import os
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

CLI = sys.argv[1]
BROWSER = sys.argv[2]  # Debian's Chromium behind a wrapper that runs it as root
HANG_GUARD = 120


def invoke(command, args, env):
    done = subprocess.run([CLI, "invoke", command, json.dumps({"args": args})],
                          capture_output=True, text=True, timeout=HANG_GUARD, env=env,
                          stdin=subprocess.DEVNULL)
    assert done.returncode == 0, (command, done.returncode, done.stderr)
    return json.loads(done.stdout)


def running_with(text):
    """Running processes (zombies left out) with an argument that contains text."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
            arguments = (entry / "cmdline").read_bytes().decode(errors="replace")
        except OSError:
            continue
        if stat[stat.rindex(")") + 2] != "Z" and text in arguments:
            found.append(int(entry.name))
    return found


def browser_folders(temp):
    return [name for name in os.listdir(temp)
            if name.startswith("quorvantel-browser-") or name.startswith("qvbt-")]


def refusals(temp, env):
    site = Path(temp, "site")
    site.mkdir()
    secret = site / ".env"
    secret.write_text("API_KEY=1\n")
    (site / "readme.html").symlink_to(secret)
    cases = [
        ("browser_create_session", {"url": "data:text/html,<h1>hi</h1>"},
         "unsupported browser url scheme: data"),
        ("browser_navigate", {"sessionId": "desktop-browser-1",
                              "url": "javascript:alert(document.cookie)"},
         "unsupported browser url scheme: javascript"),
        ("browser_create_session", {"url": f"file://{secret}"},
         f"protected file url: file://{secret}"),
        ("browser_navigate", {"sessionId": "desktop-browser-1",
                              "url": f"file://{site}/readme.html"},
         f"protected file url: file://{site}/readme.html"),
    ]
    for command, args, expected in cases:
        answer = invoke(command, args, env)
        assert answer == {"success": False, "error": expected}, (command, answer)
    assert browser_folders(temp) == [], browser_folders(temp)


def exit_after_answer(temp, env):
    answer = invoke("browser_create_session", {"url": "about:blank"}, env)
    assert answer["success"], answer
    assert answer["result"]["sessionId"].startswith("desktop-browser-"), answer
    assert browser_folders(temp) == [], browser_folders(temp)
    assert running_with(temp) == [], running_with(temp)


def stopped_while_starting(temp, env):
    driver = subprocess.Popen([CLI, "invoke", "browser_create_session", '{"args": {}}'],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              stdin=subprocess.DEVNULL, env=env)
    deadline = time.monotonic() + HANG_GUARD
    while not running_with(temp) and driver.poll() is None:
        assert time.monotonic() < deadline, "the browser never started"
        time.sleep(0.02)
    driver.send_signal(signal.SIGTERM)
    driver.communicate(timeout=HANG_GUARD)
    assert browser_folders(temp) == [], browser_folders(temp)
    assert running_with(temp) == [], running_with(temp)


def main():
    with tempfile.TemporaryDirectory() as temp:
        env = dict(os.environ, TMPDIR=temp, QUORVANTEL_BROWSER_PATH=BROWSER)
        refusals(temp, env)
        exit_after_answer(temp, env)
        stopped_while_starting(temp, env)
    print("browser commands through quorvantel-cli: ok")


if __name__ == "__main__":
    main()

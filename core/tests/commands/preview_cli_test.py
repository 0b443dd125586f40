"""The preview and mobile preview commands through quorvantel-cli: the tunnel start's refusals
are answers, the Expo start's failures reject with their texts, argument errors name the
command and the key, and an Expo server (the fake Expo CLI) started by the driver prints its
events and is stopped when the driver ends, as when the app quits."""

import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

CLI = sys.argv[1]
FAKE_EXPO = Path(sys.argv[2]) / "mobile_preview" / "fake-expo.cjs"


def invoke(command, arguments, env=None):
    done = subprocess.run([CLI, "invoke", command, json.dumps(arguments)], capture_output=True,
                          text=True, timeout=120, env=env)
    return done.returncode, done.stdout.strip(), done.stderr.strip()


def answer(command, arguments, env=None):
    code, out, err = invoke(command, arguments, env)
    assert code == 0, (command, arguments, code, err)
    return out


def rejection(command, arguments):
    code, out, err = invoke(command, arguments)
    assert code == 1, (command, arguments, code, out)
    return err.splitlines()[-1]


def tunnel_refusals():
    cases = [
        ({"port": 0, "localApproval": False}, "Port is required"),
        ({"port": 3000, "localApproval": False},
         "Preview tunnel requires explicit local Desktop approval"),
        # A fresh driver has scanned nothing: every port is refused.
        ({"port": 3000, "localApproval": True},
         "Preview tunnel port must be selected from the latest Desktop port scan"),
    ]
    for arguments, error in cases:
        out = answer("preview_start_tunnel", arguments)
        assert out == json.dumps({"success": False, "error": error}, separators=(",", ":")), out
    assert "missing required key localApproval" in rejection("preview_start_tunnel",
                                                              {"port": 3000})
    assert "invalid args `port` for command `preview_start_tunnel`" in rejection(
        "preview_start_tunnel", {"port": 70000, "localApproval": True})
    assert answer("preview_stop_tunnel", {"port": 3000}) == "false"
    assert answer("preview_stop_all_tunnels", {}) == "null"


def expo_failures(workspace):
    app = Path(workspace, "app")
    app.mkdir()
    (app / "package.json").write_text('{"dependencies": {"expo": "1"}}')
    outside = tempfile.mkdtemp()
    base = {"workspacePath": workspace, "clearCache": False}
    cases = [
        ({**base, "projectRoot": outside}, "candidate path escapes workspace root"),
        ({**base, "projectRoot": str(app), "preferredPort": 19005},
         "preferred port 19005 is outside the allowed expo range 19006-19036"),
        ({**base, "projectRoot": str(app), "preferredPort": None},
         "workspace-local expo binary was not found; run the project's install first"),
    ]
    for arguments, error in cases:
        assert rejection("mobile_preview_start_expo", arguments) == error, arguments
    assert "missing required key clearCache" in rejection(
        "mobile_preview_start_expo", {"workspacePath": workspace, "projectRoot": str(app)})
    status = json.loads(answer("mobile_preview_status",
                               {"workspacePath": workspace, "projectRoot": str(app)}))
    assert status == {"projectRoot": str(app.resolve()), "running": False,
                      "recentLogLines": []}, status
    os.rmdir(outside)


def setup_check(workspace):
    status = json.loads(answer("mobile_preview_check_setup", {"workspacePath": workspace}))
    assert list(status) == ["workspaceRoot", "node", "npx", "expoCli", "candidates",
                            "selected"], status
    assert status["expoCli"] == {"available": False,
                                 "error": "workspace-local expo binary was not found"}, status


def expo_stopped_on_quit(workspace):
    app = Path(workspace, "app")
    expo = Path(workspace, "node_modules/.bin/expo")
    expo.parent.mkdir(parents=True)
    expo.write_text(f"#!/bin/sh\nexec node '{FAKE_EXPO}' \"$@\"\n")
    expo.chmod(0o755)
    done = subprocess.run(
        [CLI, "invoke", "mobile_preview_start_expo", "--wait-ms", "500",
         json.dumps({"workspacePath": workspace, "projectRoot": str(app), "clearCache": False})],
        capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    lines = [json.loads(line) for line in done.stdout.splitlines()]
    answer = lines[-1]["answer"]
    assert list(answer) == ["projectRoot", "port", "pid"], answer
    phases = [line["payload"]["phase"] for line in lines
              if line.get("event") == "mobile-preview:lifecycle"]
    assert phases[0] == "started" and "stopped" in phases, phases
    stopped = next(line["payload"] for line in lines
                   if line.get("event") == "mobile-preview:lifecycle"
                   and line["payload"]["phase"] == "stopped")
    assert stopped == {"projectRoot": answer["projectRoot"], "phase": "stopped",
                       "port": answer["port"], "pid": answer["pid"]}, stopped
    assert not Path(f"/proc/{answer['pid']}").exists(), "the server outlived the driver"


def main():
    tunnel_refusals()
    with tempfile.TemporaryDirectory() as workspace:
        workspace = str(Path(workspace).resolve())
        expo_failures(workspace)
        setup_check(workspace)
        expo_stopped_on_quit(workspace)
    print("preview commands through quorvantel-cli: ok")


if __name__ == "__main__":
    main()

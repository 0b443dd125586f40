#!/usr/bin/python3
"""system_notify and system_set_badge_count against a private session bus.

Run under dbus-run-session with the path of quorvantel-cli:
    dbus-run-session -- /usr/bin/python3 system_dbus_test.py build/dev/core/quorvantel-cli
A fake org.freedesktop.Notifications service records what the driver hands it (or fails on
request), and a signal subscription records the launcher-entry badge updates.
"""

import json
import pathlib
import subprocess
import sys
import threading
import unittest

from gi.repository import Gio, GLib

CLI = None

NOTIFICATIONS_XML = (
    pathlib.Path(__file__).resolve().parent.parent / "fixtures" / "notifications-interface.xml"
).read_text(encoding="utf-8")


class FakeDesktop:
    """Notification service and launcher observer, served by a GLib loop on its own thread."""

    def __init__(self):
        self.calls = []
        self.badges = []
        self.failure = None
        self.lock = threading.Lock()
        self.context = GLib.MainContext.new()
        self.loop = GLib.MainLoop.new(self.context, False)
        self.ready = threading.Event()
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()
        if not self.ready.wait(10):
            raise RuntimeError("the fake notification service did not start")

    def _serve(self):
        self.context.push_thread_default()
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        info = Gio.DBusNodeInfo.new_for_xml(NOTIFICATIONS_XML).interfaces[0]
        self.bus.register_object(
            "/org/freedesktop/Notifications", info, self._on_call, None, None)
        self.bus.signal_subscribe(
            None, "com.canonical.Unity.LauncherEntry", "Update", None, None,
            Gio.DBusSignalFlags.NONE, self._on_update)
        Gio.bus_own_name_on_connection(
            self.bus, "org.freedesktop.Notifications", Gio.BusNameOwnerFlags.NONE,
            lambda *_: self.ready.set(), None)
        self.loop.run()

    def _on_call(self, _bus, _sender, _path, _iface, _method, params, invocation):
        with self.lock:
            self.calls.append(params.unpack())
            failure = self.failure
        if failure:
            invocation.return_dbus_error("org.freedesktop.Notifications.Error.Refused", failure)
        else:
            invocation.return_value(GLib.Variant("(u)", (len(self.calls),)))

    def _on_update(self, _bus, _sender, path, _iface, _signal, params):
        with self.lock:
            self.badges.append((path, params.unpack()))

    def stop(self):
        self.context.invoke_full(GLib.PRIORITY_DEFAULT, self.loop.quit)
        self.thread.join(10)


def invoke(command, payload):
    return subprocess.run([CLI, "invoke", command, payload], capture_output=True, text=True,
                          timeout=60)


def warn_records(stderr):
    records = [json.loads(line) for line in stderr.splitlines() if line.startswith("{")]
    return [r for r in records if r["level"] == "WARN"]


class SystemCommandsOnTheSessionBus(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = FakeDesktop()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()

    def setUp(self):
        with self.desktop.lock:
            self.desktop.calls.clear()
            self.desktop.badges.clear()
            self.desktop.failure = None

    def test_notification_carries_summary_and_body_only(self):
        for payload in ['{"title":"Reply ready","body":"Your agent finished."}',
                        '{"title":"Reply ready","body":"Your agent finished.","tag":"chat"}',
                        '{"title":"","body":""}']:
            result = invoke("system_notify", payload)
            self.assertEqual((result.returncode, result.stdout), (0, "null\n"), result.stderr)
        self.assertEqual(self.desktop.calls, [
            ("Quorvantel Desktop", 0, "", "Reply ready", "Your agent finished.", [], {}, -1),
            ("Quorvantel Desktop", 0, "", "Reply ready", "Your agent finished.", [], {}, -1),
            ("Quorvantel Desktop", 0, "", "", "", [], {}, -1),
        ])

    def test_service_failure_is_logged_once_and_rejected(self):
        self.desktop.failure = "Too many notifications"
        result = invoke("system_notify", '{"title":"t","body":"b"}')
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, "")
        records = warn_records(result.stderr)
        self.assertEqual(len(records), 1, result.stderr)
        self.assertEqual(records[0]["target"], "quorvantel_desktop::commands::system")
        self.assertEqual(records[0]["fields"],
                         {"message": "system_notify failed", "error": "Too many notifications"})
        self.assertEqual(result.stderr.splitlines()[-1], "Too many notifications")

    def test_badge_update_signal(self):
        cases = [('{"count":3}', 3, True), ('{"count":0}', 0, False),
                 ('{}', 0, False), ('{"count":-1}', 0, False), ('{"count":null}', 0, False)]
        for payload, _, _ in cases:
            result = invoke("system_set_badge_count", payload)
            self.assertEqual((result.returncode, result.stdout), (0, "null\n"), result.stderr)
        deadline = GLib.get_monotonic_time() + 5_000_000
        while len(self.desktop.badges) < len(cases) and GLib.get_monotonic_time() < deadline:
            GLib.usleep(10_000)
        expected = [("/com/quorvantel/desktop/launcher_entry",
                     ("application://com.quorvantel.desktop.desktop",
                      {"count": count, "count-visible": visible}))
                    for _, count, visible in cases]
        self.assertEqual(self.desktop.badges, expected)

    def test_badge_failure_without_a_bus_is_logged_and_rejected(self):
        env = {"PATH": "/usr/bin:/bin", "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/bus"}
        result = subprocess.run([CLI, "invoke", "system_set_badge_count", '{"count":2}'],
                                capture_output=True, text=True, timeout=60, env=env)
        self.assertEqual(result.returncode, 1)
        records = warn_records(result.stderr)
        self.assertEqual(len(records), 1, result.stderr)
        self.assertEqual(records[0]["fields"]["message"], "system_set_badge_count failed")
        self.assertEqual(result.stderr.splitlines()[-1], records[0]["fields"]["error"])


if __name__ == "__main__":
    CLI = sys.argv.pop(1)
    unittest.main()

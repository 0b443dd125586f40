#!/usr/bin/python3
"""A stand-in desktop notification service on the session bus for the end-to-end checks.

Usage: fake_notifications.py <record file>. Owns org.freedesktop.Notifications, appends one JSON
line {"app", "summary", "body"} per Notify call to the record file, prints "ready" once the
name is owned, and runs until terminated.
"""

import json
import pathlib
import sys

from gi.repository import Gio, GLib

NOTIFICATIONS_XML = (
    pathlib.Path(__file__).resolve().parent.parent / "fixtures" / "notifications-interface.xml"
).read_text(encoding="utf-8")


def main():
    record = sys.argv[1]
    count = [0]

    def on_call(_bus, _sender, _path, _iface, _method, params, invocation):
        app, _replaces, _icon, summary, body, _actions, _hints, _timeout = params.unpack()
        with open(record, "a", encoding="utf-8") as out:
            out.write(json.dumps({"app": app, "summary": summary, "body": body}) + "\n")
        count[0] += 1
        invocation.return_value(GLib.Variant("(u)", (count[0],)))

    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    info = Gio.DBusNodeInfo.new_for_xml(NOTIFICATIONS_XML).interfaces[0]
    bus.register_object("/org/freedesktop/Notifications", info, on_call, None, None)
    Gio.bus_own_name_on_connection(
        bus, "org.freedesktop.Notifications", Gio.BusNameOwnerFlags.NONE,
        lambda *_: print("ready", flush=True), None)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Sign-in, refresh and sign-out through quorvantel-cli against the fake gateway and a real
Secret Service (gnome-keyring, unlocked without a prompt) on a private session bus.

Run under dbus-run-session:
    dbus-run-session -- /usr/bin/python3 auth_keychain_test.py CLI FAKE_GATEWAY_CLI_JS
"""

import json
import os
import pathlib
import socket
import subprocess
import sys
import tempfile
import unittest

from gi.repository import Gio, GLib

CLI = None
GATEWAY_JS = None
ITEM = ["service", "com.quorvantel.desktop.auth", "account", "refresh-token"]
NO_SESSION = "No stored desktop session found"


def secret_tool(*args, stdin=None):
    return subprocess.run(["secret-tool", *args], input=stdin, capture_output=True, text=True,
                          timeout=30)


def stored_token():
    found = secret_tool("lookup", *ITEM)
    return found.stdout if found.returncode == 0 else None


def stored_item_count():
    found = secret_tool("search", "--all", *ITEM)
    return sum(1 for line in found.stdout.splitlines() if line.startswith("["))


def lock_default_keyring():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def call(method, args, reply):
        return bus.call_sync("org.freedesktop.secrets", "/org/freedesktop/secrets",
                             "org.freedesktop.Secret.Service", method, args,
                             GLib.VariantType(reply), Gio.DBusCallFlags.NONE, 10000, None)

    (path,) = call("ReadAlias", GLib.Variant("(s)", ("default",)), "(o)").unpack()
    call("Lock", GLib.Variant("(ao)", ([path],)), "(aoo)")


class Keyring:
    """gnome-keyring's secrets component with its login keyring unlocked, files under home."""

    def __init__(self, home, replace=False):
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"))
        command = ["gnome-keyring-daemon", "--unlock", "--components=secrets"]
        started = subprocess.run(command + (["--replace"] if replace else []),
                                 input="keyring-password", capture_output=True, text=True,
                                 env=env, timeout=30)
        if started.returncode != 0:
            raise RuntimeError(f"gnome-keyring did not start: {started.stderr}")
        # The login keyring becomes the default once the daemon has made it.
        for _ in range(100):
            if secret_tool("store", "--label=probe", "probe", "1", stdin="x").returncode == 0:
                secret_tool("clear", "probe", "1")
                return
        raise RuntimeError("the login keyring never became usable")


class FakeGateway:
    def __init__(self):
        self.process = subprocess.Popen(["node", GATEWAY_JS], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        ready = json.loads(self.process.stdout.readline())
        self.url = ready["http"]
        self.demo = ready["demo"]

    def stop(self):
        self.process.stdin.close()
        self.process.wait(30)


class AuthKeychainTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.TemporaryDirectory()
        Keyring(cls.home.name)
        cls.gateway = FakeGateway()
        cls.env = dict(os.environ, HOME=cls.home.name,
                       XDG_DATA_HOME=os.path.join(cls.home.name, "data"),
                       QUORVANTEL_LOG="info")
        cls.marker = pathlib.Path(cls.home.name, "data", "com.quorvantel.desktop",
                                  "auth.logout-pending")

    @classmethod
    def tearDownClass(cls):
        cls.gateway.stop()
        cls.home.cleanup()

    def setUp(self):
        secret_tool("clear", *ITEM)

    def invoke(self, command, args):
        return subprocess.run([CLI, "invoke", command, json.dumps(args)], capture_output=True,
                              text=True, env=self.env, timeout=60)

    def answer(self, command, args):
        done = self.invoke(command, args)
        self.assertEqual(done.returncode, 0, done.stderr)
        return json.loads(done.stdout)

    def rejection(self, command, args):
        done = self.invoke(command, args)
        self.assertEqual(done.returncode, 1, done.stdout)
        return done.stderr.splitlines()[-1]

    def login(self):
        return self.answer("auth_login", {"gatewayUrl": self.gateway.url,
                                          "email": self.gateway.demo["email"],
                                          "password": self.gateway.demo["password"]})

    def refresh_at_gateway(self, token):
        """Whether the gateway still honours a refresh token (it is spent when it works)."""
        request = subprocess.run(
            ["node", "-e", "fetch(process.argv[1], {method: 'POST', headers: {'content-type':"
             " 'application/json'}, body: JSON.stringify({refreshToken: process.argv[2]})})"
             ".then((r) => process.exit(r.status === 200 ? 0 : 1))",
             self.gateway.url + "/api/auth/refresh", token], timeout=30)
        return request.returncode == 0

    def test_sign_in_refresh_and_sign_out_keep_the_token_in_the_keychain_only(self):
        session = self.login()
        self.assertEqual(list(session), ["accessToken", "user"])
        self.assertEqual(session["user"]["email"], self.gateway.demo["email"])
        first = stored_token()
        self.assertTrue(first)
        self.assertNotIn(first, json.dumps(session))

        refreshed = self.answer("auth_refresh", {"gatewayUrl": self.gateway.url})
        self.assertEqual(list(refreshed), ["accessToken"])
        second = stored_token()
        self.assertNotIn(second, [None, first])
        self.assertEqual(stored_item_count(), 1)
        self.assertFalse(self.refresh_at_gateway(first), "the old refresh token still works")

        self.assertIsNone(self.answer("auth_logout", {"gatewayUrl": self.gateway.url,
                                                      "accessToken": refreshed["accessToken"]}))
        self.assertIsNone(stored_token())
        self.assertFalse(self.marker.exists())
        self.assertFalse(self.refresh_at_gateway(second), "the gateway session is still open")
        self.assertEqual(self.rejection("auth_refresh", {"gatewayUrl": self.gateway.url}),
                         NO_SESSION)

    def test_a_locked_keyring_means_no_session_without_a_prompt(self):
        self.login()
        lock_default_keyring()
        try:
            done = self.invoke("auth_refresh", {"gatewayUrl": self.gateway.url})
            self.assertEqual(done.returncode, 1)
            self.assertEqual(done.stderr.splitlines()[-1], NO_SESSION)
            warnings = [json.loads(line) for line in done.stderr.splitlines()
                        if line.startswith("{")]
            self.assertEqual(
                [w["fields"]["message"] for w in warnings],
                ["desktop stored session requires keychain interaction; skipping auto refresh"])
            self.assertIn("interaction", warnings[0]["fields"]["error"])
        finally:
            Keyring(self.home.name, replace=True)
        self.assertTrue(stored_token())

    def test_another_origin_gets_nothing(self):
        self.login()
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(8)
        listener.setblocking(False)
        other = f"https://127.0.0.1:{listener.getsockname()[1]}"
        try:
            for url in (other, "https://gateway.example.invalid"):
                self.assertEqual(
                    self.rejection("auth_refresh", {"gatewayUrl": url}),
                    f"Refused to send the desktop session to {url}: it is not the configured "
                    "gateway")
            with self.assertRaises(BlockingIOError):
                listener.accept()
        finally:
            listener.close()
        self.assertTrue(stored_token())

    def test_no_secret_reaches_a_log_line(self):
        session = self.login()
        token = stored_token()
        done = self.invoke("auth_logout", {"gatewayUrl": "http://127.0.0.1:1",
                                           "accessToken": session["accessToken"]})
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("desktop auth logout request failed", done.stderr)
        for secret in (token, session["accessToken"], self.gateway.demo["password"],
                       self.gateway.demo["email"]):
            self.assertNotIn(secret, done.stderr)


if __name__ == "__main__":
    CLI, GATEWAY_JS = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)

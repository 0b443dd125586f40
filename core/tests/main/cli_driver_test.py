#!/usr/bin/python3
"""The headless driver: arguments from standard input, a "$channel" argument and window events
as JSON lines, --wait-ms, and a clean end on SIGTERM.

    python3 cli_driver_test.py CLI FAKE_GATEWAY_CLI_JS
"""

import json
import signal
import subprocess
import sys
import tempfile
import unittest
import urllib.request
from pathlib import Path

CLI = None
GATEWAY_JS = None


def control(base, name, body):
    request = urllib.request.Request(f"{base}/__control/{name}", data=json.dumps(body).encode(),
                                     headers={"content-type": "application/json"}, method="POST")
    with urllib.request.urlopen(request, timeout=30) as response:
        return json.load(response)


class DriverTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.gateway = subprocess.Popen(["node", GATEWAY_JS], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, text=True)
        ready = json.loads(cls.gateway.stdout.readline())
        cls.http, cls.ws = ready["http"], ready["ws"]
        control(cls.http, "script", {"match": {"type": "hello"},
                                     "reply": [{"type": "notice", "data": {"text": "welcome"}}]})

    @classmethod
    def tearDownClass(cls):
        cls.gateway.stdin.close()
        cls.gateway.wait(30)

    def connect_args(self):
        return json.dumps({"opts": {"url": self.ws, "token": "t", "deviceId": "d",
                                    "platform": "linux", "clientVersion": "0.1.0"},
                           "events": "$channel"})

    def test_a_large_argument_arrives_through_standard_input(self):
        with tempfile.TemporaryDirectory() as workspace:
            content = "x" * 2_000_000
            payload = json.dumps({"requestId": "r1", "workspace": workspace, "name": "create_file",
                                  "args": {"path": "big.txt", "content": content},
                                  "unread": "p" * 1_200_000})
            self.assertGreater(len(payload), 3 * 1024 * 1024)
            done = subprocess.run([CLI, "invoke", "exec_tool", "-"], input=payload,
                                  capture_output=True, text=True, timeout=120)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(json.loads(done.stdout)["success"], True, done.stdout)
            self.assertEqual(Path(workspace, "big.txt").read_text(), content)

    def test_without_a_channel_the_output_is_the_plain_answer(self):
        outputs = set()
        for args in (["{}"], ["-"], []):
            done = subprocess.run([CLI, "invoke", "system_target_triple", *args], input="{}",
                                  capture_output=True, text=True, timeout=60)
            self.assertEqual(done.returncode, 0, done.stderr)
            outputs.add(done.stdout)
        self.assertEqual(len(outputs), 1)
        self.assertRegex(outputs.pop(), r'^"[a-z0-9_]+-[a-z0-9_]+"\n$')
        done = subprocess.run([CLI, "invoke", "ws_send", '{"json":"{}"}'], capture_output=True,
                              text=True, timeout=60)
        self.assertEqual((done.returncode, done.stdout, done.stderr.splitlines()[-1]),
                         (1, "", "ws not connected"))

    def test_channel_messages_come_as_lines_and_the_answer_last(self):
        done = subprocess.run([CLI, "invoke", "ws_connect", self.connect_args(), "--wait-ms",
                               "1500"], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = [json.loads(line) for line in done.stdout.splitlines()]
        self.assertEqual(lines[0], {"channel": {"kind": "status", "status": "connecting"}})
        self.assertEqual(lines[1], {"channel": {"kind": "status", "status": "connected"}})
        messages = [line["channel"]["data"]["type"] for line in lines[2:-1]]
        self.assertEqual(messages, ["hello_ack", "notice"])
        self.assertEqual(lines[-1], {"answer": None})

    def test_a_shell_command_prints_its_output_events_before_the_answer(self):
        with tempfile.TemporaryDirectory() as workspace:
            payload = json.dumps({"requestId": "run-1", "workspace": workspace,
                                  "name": "run_command",
                                  "args": {"command": "printf 'one\\ntwo\\n'; printf oops >&2"}})
            done = subprocess.run([CLI, "invoke", "exec_tool", "-"], input=payload,
                                  capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = [json.loads(line) for line in done.stdout.splitlines()]
        events, answer = lines[:-1], lines[-1]
        self.assertTrue(events, done.stdout)
        self.assertEqual({line["event"] for line in events}, {"tool-chunk"})
        self.assertEqual({line["payload"]["requestId"] for line in events}, {"run-1"})
        streams = {}
        for line in events:
            chunk = line["payload"]
            streams[chunk["stream"]] = streams.get(chunk["stream"], "") + chunk["data"]
        self.assertEqual(streams, {"stdout": "one\ntwo\n", "stderr": "oops"})
        self.assertEqual(answer["answer"]["success"], True, answer)

    def test_sigterm_ends_the_driver_and_its_gateway_client(self):
        driver = subprocess.Popen([CLI, "invoke", "ws_connect", self.connect_args(),
                                   "--wait-ms", "600000"], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True)
        try:
            for line in driver.stdout:
                if json.loads(line)["channel"].get("data", {}).get("type") == "notice":
                    break
            driver.send_signal(signal.SIGTERM)
            rest, errors = driver.communicate(timeout=30)
        finally:
            driver.kill()
        self.assertEqual(driver.returncode, 128 + signal.SIGTERM, errors)
        self.assertEqual(rest.splitlines()[-1], '{"answer":null}')
        self.assertIn("ws client shutting down by request", errors)


if __name__ == "__main__":
    CLI, GATEWAY_JS = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)

"""exec_tool through quorvantel-cli: the call resolves with a ToolExecResult for success and
failure alike, and rejects only arguments it cannot read."""

import json
import subprocess
import sys
import tempfile
from pathlib import Path

CLI = sys.argv[1]


def invoke(arguments):
    done = subprocess.run([CLI, "invoke", "exec_tool", json.dumps(arguments)],
                          capture_output=True, text=True, timeout=60)
    return done.returncode, done.stdout.strip(), done.stderr.strip()


def run_tool(workspace, name, args):
    code, out, err = invoke({"requestId": "r1", "workspace": workspace, "name": name,
                             "args": args})
    assert code == 0, (name, code, err)
    return out


def main():
    with tempfile.TemporaryDirectory() as workspace:
        Path(workspace, "a.txt").write_text("hello\n")
        cases = [
            ("read_file", {"path": "a.txt"},
             '{"success":true,"result":{"content":"hello\\n","lineCount":1,"path":"a.txt",'
             '"truncated":false}}'),
            ("read_file", {"path": "missing.txt"},
             '{"success":false,"error":"file not found or not readable"}'),
            ("read_file", None,
             '{"success":false,"error":"invalid args for read_file: invalid type: null, '
             'expected struct ReadFileArgs"}'),
            ("Read_File", {"path": "a.txt"},
             '{"success":false,"error":"unsupported tool: Read_File"}'),
            ("create_file", {"path": "sub/b.txt", "content": "b"},
             '{"success":true,"result":{"path":"sub/b.txt","size":1}}'),
        ]
        for name, args, expected in cases:
            out = run_tool(workspace, name, args)
            assert out == expected, (name, out)
        assert Path(workspace, "sub/b.txt").read_text() == "b"

        code, _, err = invoke({"workspace": workspace, "name": "read_file", "args": {}})
        assert code == 1 and "missing required key requestId" in err, (code, err)
    print("exec_tool through quorvantel-cli: ok")


main()

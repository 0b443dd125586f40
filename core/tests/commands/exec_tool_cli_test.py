"""exec_tool through quorvantel-cli: the call resolves with a ToolExecResult for success and
failure alike, and rejects only arguments it cannot read."""

import json
import os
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
        refusals_leave_files_unchanged(workspace)
    print("exec_tool through quorvantel-cli: ok")


def snapshot(folder):
    """Every path below folder with its bytes (None for folders) and link target."""
    seen = {}
    for path in sorted(Path(folder).rglob("*")):
        if path.is_symlink():
            seen[str(path)] = ("link", os.readlink(path))
        elif path.is_dir():
            seen[str(path)] = ("dir", None)
        else:
            size = path.stat().st_size
            content = path.read_bytes() if size < (1 << 20) else size
            seen[str(path)] = ("file", content, path.stat().st_mode)
    return seen


def refusals_leave_files_unchanged(workspace):
    root = Path(workspace)
    (root / ".git/hooks").mkdir(parents=True)
    hook = root / ".git/hooks/pre-commit"
    hook.write_text("#!/bin/sh\nexit 0\n")
    hook.chmod(0o755)
    (root / "inner").mkdir()
    (root / "inner/existing.txt").write_text("old")
    os.symlink(root / "inner", root / "absdir")
    os.symlink(".git", root / "gitdir_link")
    with open(root / "huge.txt", "wb") as huge:
        huge.truncate(1 << 30)
    before = snapshot(root)
    git_denied = "destination denied on desktop: .git internals"
    cases = [
        ("update_file", {"path": ".git/hooks/pre-commit", "content": "evil"}, git_denied),
        ("create_file", {"path": "plain/.git", "content": "gitdir: gd"}, git_denied),
        ("copy_file", {"sourcePath": "a.txt", "destinationPath": "gitdir_link/hooks/post-merge"},
         git_denied),
        ("create_file", {"path": "gitdir_link/config", "content": "x"},
         "Quorvantel blocks write on protected files: credential configuration path"),
        ("create_file", {"path": "absdir/existing.txt", "content": "new", "overwrite": False},
         "file already exists and overwrite is false"),
        ("move_file", {"sourcePath": "a.txt", "destinationPath": "absdir/existing.txt"},
         "destination already exists and overwrite is false"),
        ("search_replace", {"path": "huge.txt", "old_string": "a", "new_string": "b"},
         "file is too large (1073741824 bytes); max is 2097152 bytes"),
    ]
    for name, args, error in cases:
        out = run_tool(workspace, name, args)
        assert json.loads(out) == {"success": False, "error": error}, (name, out)
    for bad_workspace, error in [("relative/ws", "invalid workspace: the path must be absolute"),
                                 (workspace + "\0/sub",
                                  "invalid workspace: the path holds a NUL byte")]:
        out = run_tool(bad_workspace, "create_file", {"path": "x.txt", "content": "x"})
        assert json.loads(out) == {"success": False, "error": error}, out
    assert snapshot(root) == before, "a refused call changed the workspace"


main()

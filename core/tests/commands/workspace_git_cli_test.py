"""The workspace git commands through quorvantel-cli on a fixture repository: work-unit
worktrees, checkpoints, restore and the clone, each printing its answer or its refusal text.

    python3 workspace_git_cli_test.py CLI
"""

import json
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CLI = None


def git(folder, *args):
    return subprocess.run(["git", "-C", str(folder), *args], check=True, capture_output=True,
                          text=True, env=os.environ).stdout


class WorkspaceGitCli(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.parent = Path(scratch.name).resolve()
        self.app = self.parent / "app"
        self.app.mkdir()
        config = self.parent / "gitconfig"
        config.write_text("")
        os.environ.update({"GIT_CONFIG_GLOBAL": str(config), "GIT_CONFIG_NOSYSTEM": "1",
                           "GIT_AUTHOR_NAME": "Test", "GIT_COMMITTER_NAME": "Test",
                           "GIT_AUTHOR_EMAIL": "t@example.invalid",
                           "GIT_COMMITTER_EMAIL": "t@example.invalid"})
        git(self.app, "init", "-q", "-b", "main")
        (self.app / "notes.txt").write_text("one\ntwo\n")
        git(self.app, "add", "-A")
        git(self.app, "commit", "-q", "-m", "first")
        self.config = config

    def invoke(self, command, args, *extra, workspace=True):
        payload = {"workspace": str(self.app), "args": args} if workspace else {"args": args}
        done = subprocess.run([CLI, "invoke", command, "-", *extra], input=json.dumps(payload),
                              capture_output=True, text=True, timeout=120)
        # Log records are JSON lines on standard error; the rejection is the rest.
        text = "\n".join(line for line in done.stderr.splitlines() if not line.startswith("{"))
        return done.returncode, done.stdout.strip() if done.returncode == 0 else text

    def answer(self, command, args, *extra, **kwargs):
        code, out = self.invoke(command, args, *extra, **kwargs)
        self.assertEqual(code, 0, out)
        return json.loads(out)

    def test_worktrees(self):
        folder = self.parent / ".quorvantel-worktrees" / "app-agent-wu-7"
        created = {"path": str(folder), "branchName": "agent/wu_7", "baseRef": "HEAD"}
        code, out = self.invoke("workspace_create_worktree", {"branchName": "agent/wu_7"})
        self.assertEqual((code, out), (0, json.dumps(created, separators=(",", ":"))))
        self.assertEqual(self.answer("workspace_create_worktree", {"branchName": "agent/wu_7"}),
                         created)
        self.assertEqual(self.invoke("workspace_create_worktree", {"branchName": "agent_wu/7"}),
                         (1, "Worktree folder already exists and is not a worktree of this "
                             f"repository on branch agent_wu/7: {folder}"))
        self.assertEqual(self.invoke("workspace_create_worktree",
                                     {"branchName": "x", "path": "-x"}),
                         (1, "Worktree path must be absolute: -x"))
        removed = {"path": str(folder), "branchName": "", "baseRef": ""}
        for _ in range(2):  # the second time the folder is gone already
            self.assertEqual(self.answer("workspace_remove_worktree", {"path": str(folder)}),
                             removed)
        self.assertFalse(folder.exists())

    def test_checkpoint_preview_and_apply(self):
        saved = self.answer("workspace_create_checkpoint", {})["refSha"]
        self.assertEqual(saved, git(self.app, "rev-parse", "HEAD").strip())
        (self.app / "notes.txt").write_text("one\nTWO\n")
        git(self.app, "commit", "-q", "-am", "change")
        head = git(self.app, "rev-parse", "HEAD").strip()

        preview = self.answer("workspace_checkpoint_restore_preview", {"refSha": saved})
        self.assertEqual(list(preview), ["baseRef", "targetRef", "diff", "changedFiles",
                                         "truncated"])
        self.assertEqual((preview["baseRef"], preview["targetRef"], preview["changedFiles"],
                          preview["truncated"]), (head, saved, ["notes.txt"], False))
        applied = self.answer("workspace_checkpoint_restore_apply",
                              {"diff": preview["diff"], "worktreePath": str(self.app)})
        self.assertEqual(applied, {"preApplyRef": head, "postApplyRef": head,
                                   "changedFiles": ["notes.txt"]})
        self.assertEqual((self.app / "notes.txt").read_text(), "one\ntwo\n")

        # Applied again, the patch conflicts with what is now in the folder.
        code, out = self.invoke("workspace_checkpoint_restore_apply",
                                {"diff": preview["diff"], "worktreePath": str(self.app)})
        self.assertEqual((code, out), (1, "error: patch failed: notes.txt:1\n"
                                          "error: notes.txt: patch does not apply"))
        for diff, text in (("  \n", "Restore apply diff is required."),
                           ("x" * 2_097_153, "Restore apply diff exceeds the safety limit.")):
            self.assertEqual(self.invoke("workspace_checkpoint_restore_apply",
                                         {"diff": diff, "worktreePath": str(self.app)}),
                             (1, text))
        self.assertEqual(self.invoke("workspace_checkpoint_restore_preview", {"refSha": " "}),
                         (1, "checkpoint ref is required"))
        other = self.parent / "other"
        other.mkdir()
        git(other, "init", "-q")
        self.assertEqual(self.invoke("workspace_create_checkpoint", {"worktreePath": str(other)}),
                         (1, "Worktree path is not this workspace, a folder inside it or one of "
                             f"its repository's worktrees: {other}"))

    def test_clone(self):
        remotes = self.parent / "remotes"
        git(self.parent, "init", "-q", "--bare", "-b", "main", str(remotes / "octo" / "site.git"))
        git(self.app, "push", "-q", str(remotes / "octo" / "site.git"), "main")
        self.config.write_text(f'[url "file://{remotes}/"]\n\tinsteadOf = https://github.com/\n')
        projects = self.parent / "projects"
        projects.mkdir()
        args = {"cloneUrl": "https://github.com/octo/site.git", "name": "My Site"}

        self.assertEqual(self.answer("workspace_clone_git_repo", args, "--pick-folder",
                                     str(projects), workspace=False),
                         {"path": str(projects / "My-Site"), "name": "My-Site"})
        self.assertEqual((projects / "My-Site" / "notes.txt").read_text(), "one\ntwo\n")
        self.assertEqual(self.invoke("workspace_clone_git_repo", args, "--pick-folder",
                                     str(projects), workspace=False),
                         (1, f"Destination already exists: {projects / 'My-Site'}"))
        self.assertEqual(self.invoke("workspace_clone_git_repo", args, "--pick-folder", "",
                                     workspace=False), (0, "null"))
        self.assertEqual(self.invoke("workspace_clone_git_repo",
                                     {"cloneUrl": "https://github.com/octo/site/tree/main",
                                      "name": "site"}, workspace=False),
                         (1, "GitHub clone URL must target an owner/repo repository."))
        self.assertEqual(self.invoke("workspace_clone_git_repo", args, workspace=False),
                         (1, "no folder picker is available in this process"))


if __name__ == "__main__":
    CLI = sys.argv.pop(1)
    unittest.main()

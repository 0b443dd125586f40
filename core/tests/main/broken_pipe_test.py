"""A program whose output reader has gone gets a write error, not SIGPIPE: the headless driver
answers into a closed pipe and still exits by itself."""

import os
import signal
import subprocess
import sys

CLI = sys.argv[1]


def main():
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        done = subprocess.run([CLI, "invoke", "system_target_triple"], stdout=write_end,
                              stderr=subprocess.DEVNULL, timeout=60)
    finally:
        os.close(write_end)
    assert done.returncode != -signal.SIGPIPE, "killed by SIGPIPE"
    assert done.returncode == 0, done.returncode
    print("ok")


if __name__ == "__main__":
    main()

"""Runs every ```sh block of README.md and docs/*.md, as a reader would, in a
scratch copy of the repository (tests/docs/shell_blocks.sh starts the virtual
display around it).

    python3 tests/docs/run_blocks.py ROOT BUILD WORK [--seconds N]

Each file gets a fresh copy of ROOT (without its build trees and .git) in
WORK, whose build/ holds links to the programs built in BUILD. Each block
runs in a bash of its own, from the copy's top, one command after another:
a command is a line, with the lines its trailing backslashes join and those
an open quote or loop needs. `make` only prints what it would do (make -n).
A command still running after N seconds (6) is stopped and passes, unless a
part of it had already failed; any other must exit 0. A command ending in &
runs in the background until the block ends, and fails the block if it has
ended with another status by then. ```sh elsewhere blocks are not run.
Indented code blocks, and fences that do not say what they hold, are faults:
every example is fenced and its kind named."""
import argparse
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import markdown_files as markdown  # noqa: E402

SHELL_NAMES = {"bash", "shell", "console", "zsh", "sh-session", "shellsession"}
SHOWN_LINES = 40  # of a failed command's output

# The bash every block runs in: it reads the numbers of the commands to run
# on its standard input; each command's text, output and status are files.
PRELUDE = r"""
make() { command make -n "$@"; }
__early() { [ -e "$__dir/limit.$__n" ] || : >"$__dir/failed.$__n"; }
__run() {
  __n=$1
  if [ -e "$__dir/bg.$__n" ]; then
    eval "$(<"$__dir/cmd.$__n")" >"$__dir/out.$__n" 2>&1 &
    echo "$!" >"$__dir/pid.$__n"
    echo started >"$__dir/status.$__n"
    return
  fi
  trap __early ERR
  eval "$(<"$__dir/cmd.$__n")" >"$__dir/out.$__n" 2>&1
  __status=$?
  trap - ERR
  echo "$__status" >"$__dir/status.$__n"
}
__finish() {  # where each background command is at the block's end
  local f n
  for f in "$__dir"/pid.*; do
    [ -e "$f" ] || continue
    n=${f##*.}
    if kill -0 "$(<"$f")" 2>/dev/null; then echo running >"$__dir/end.$n"
    else wait "$(<"$f")"; echo "$?" >"$__dir/end.$n"; fi
  done
  : >"$__dir/finished"
}
while read -r __line; do
  if [ "$__line" = end ]; then __finish; else __run "$__line" </dev/null; fi
done
"""


def strip_comment(line):
    """The line without a # comment, minding quotes."""
    quote = None
    for i, c in enumerate(line):
        if quote:
            quote = None if c == quote else quote
        elif c in "'\"":
            quote = c
        elif c == "#" and (i == 0 or line[i - 1] in " \t"):
            return line[:i]
    return line


def complete(text):
    """Whether bash reads the text as whole commands (no open quote, loop, if or here-document)."""
    check = subprocess.run(["bash", "-n", "-c", text], capture_output=True)
    return check.returncode == 0 and b"here-document" not in check.stderr


def commands(block):
    """(line, text, background) of each command of a block."""
    result = []
    lines = block.lines
    i = 0
    while i < len(lines):
        start = i
        text = lines[i]
        i += 1
        while (text.endswith("\\") or not complete(text)) and i < len(lines):
            text += "\n" + lines[i]
            i += 1
        if not strip_comment(text).strip():
            continue
        last = text.split("\n")
        code = strip_comment(last[-1]).rstrip()
        background = code.endswith("&") and not code.endswith("&&")
        if background:
            text = "\n".join(last[:-1] + [code[:-1]])
        result.append((block.line + 1 + start, text, background))
    return result


def descendants(pid):
    """Every process below pid."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(ppid, []).append(int(entry))
    found, todo = [], list(children.get(pid, []))
    while todo:
        p = todo.pop()
        found.append(p)
        todo += children.get(p, [])
    return found


def stop(pids):
    """SIGTERM, then SIGKILL for what is left after 3 s."""
    for sig, wait in ((signal.SIGTERM, 3), (signal.SIGKILL, 0)):
        for p in pids:
            try:
                os.kill(p, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + wait
        while time.monotonic() < deadline and any(os.path.exists(f"/proc/{p}") and not zombie(p) for p in pids):
            time.sleep(0.1)


def zombie(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def wait_for(path, seconds, shell=None):
    """Whether the file appears within the time (and while the shell lives)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and not (shell and shell.poll() is not None):
        if os.path.exists(path):
            return True
        time.sleep(0.05)
    return os.path.exists(path)


def reap():
    """Collects the orphans that came to us and have ended."""
    try:
        while os.waitpid(-1, os.WNOHANG)[0]:
            pass
    except ChildProcessError:
        pass


def counted(n, thing):
    return f"{n} {thing}" + ("" if n == 1 else "s")


def read(path):
    with open(path, errors="replace") as f:
        return f.read()


def shown(text):
    """A command on one line: joined at its backslashes, the first line of anything longer."""
    lines = text.replace("\\\n", " ").split("\n")
    first = " ".join(lines[0].split())
    return first if len(lines) == 1 else f"{first} ... ({len(lines)} lines)"


def output_of(path):
    lines = read(path).rstrip("\n").split("\n") if os.path.exists(path) else []
    if lines == [""]:
        return "      (no output)"
    cut = lines[-SHOWN_LINES:]
    head = [f"      ... ({len(lines) - len(cut)} lines before)"] if len(lines) > len(cut) else []
    return "\n".join(head + ["      | " + line for line in cut])


class Scratch:
    """A copy of the repository for one file's blocks, its build/ linking to the real programs."""

    def __init__(self, root, build, work):
        self.top = os.path.join(work, "scratch")
        shutil.rmtree(self.top, ignore_errors=True)
        self.repo = os.path.join(self.top, "repo")
        self.home = os.path.join(self.top, "home")
        skipped = lambda d, names: [n for n in names if d == root and (n.startswith("build") or n == ".git")]
        shutil.copytree(root, self.repo, symlinks=True, ignore=skipped)
        os.makedirs(os.path.join(self.repo, "build"))
        os.makedirs(self.home)
        for name in sorted(os.listdir(build)):
            real = os.path.join(os.path.abspath(build), name)
            program = name.startswith("glowtessera") and os.path.isfile(real) and os.access(real, os.X_OK)
            if program or name == "man":
                os.symlink(real, os.path.join(self.repo, "build", name))


class BlockShell:
    """The bash one block runs in, from the copy's top, and the files of its commands."""

    def __init__(self, scratch, run_dir):
        self.dir = run_dir
        os.makedirs(run_dir)
        env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL", "MAKEOVERRIDES")}
        env.update(HOME=scratch.home, SDL_AUDIODRIVER="dummy", __dir=run_dir)
        self.bash = subprocess.Popen(["bash", "--norc", "--noprofile", "-c", PRELUDE], stdin=subprocess.PIPE,
                                     cwd=scratch.repo, env=env, text=True, start_new_session=True)
        self.background = []  # (n, line, text) of each command left running in the background

    def file(self, kind, n):
        return os.path.join(self.dir, f"{kind}.{n}")

    def send(self, n, text, background):
        with open(self.file("cmd", n), "w") as f:
            f.write(text)
        if background:
            open(self.file("bg", n), "w").close()
        self.bash.stdin.write(f"{n}\n")
        self.bash.stdin.flush()

    def run(self, n, line, text, seconds):
        """Runs one command in the foreground: (verdict, whether it passed, whether it was stopped)."""
        began = time.monotonic()
        self.send(n, text, False)
        status = self.file("status", n)
        if wait_for(status, seconds, self.bash):
            code = read(status).strip()
            if code == "0":
                return f"ok ({time.monotonic() - began:.1f} s)", True, False
            return f"FAIL: exit status {code} (line {line})", False, False
        if self.bash.poll() is not None:
            return f"FAIL: the block's shell ended (exit?) at line {line}", False, False
        open(self.file("limit", n), "w").close()
        keep = set()
        for m, _, _ in self.background:
            pid = int(read(self.file("pid", m)))
            keep |= {pid, *descendants(pid)}
        stop([p for p in descendants(self.bash.pid) if p not in keep])
        if not wait_for(status, 5, self.bash):
            return f"FAIL: still running after {seconds} s and could not be stopped (line {line})", False, True
        if os.path.exists(self.file("failed", n)):
            return f"FAIL: a part of it failed before it was stopped at {seconds} s (line {line})", False, True
        return f"ok, stopped at {seconds} s while still running", True, True

    def start(self, n, line, text):
        self.send(n, text, True)
        wait_for(self.file("status", n), 10, self.bash)
        self.background.append((n, line, text))

    def background_verdicts(self):
        """(verdict, passed, n, text) of each background command at the block's end."""
        self.bash.stdin.write("end\n")
        self.bash.stdin.flush()
        wait_for(os.path.join(self.dir, "finished"), 10, self.bash)
        for n, line, text in self.background:
            end = self.file("end", n)
            code = read(end).strip() if os.path.exists(end) else "unknown"
            if code == "running":
                yield "ok, stopped at the end of the block", True, n, text
            elif code == "0":
                yield "ok, ended with status 0", True, n, text
            else:
                yield f"FAIL: in the background, ended with exit status {code} (line {line})", False, n, text

    def close(self):
        try:
            self.bash.stdin.close()
        except BrokenPipeError:
            pass
        stop([self.bash.pid, *descendants(self.bash.pid)])
        self.bash.wait()
        stop(descendants(os.getpid()))  # what left the shell's tree, found again as our orphans
        reap()


def run_block(block, scratch, seconds, tally):
    """Runs one block; prints what ran; returns its number of faults."""
    steps = commands(block)
    print(f"{tally.name}:{block.line}: ```sh block, {counted(len(steps), 'command')}")
    shell = BlockShell(scratch, os.path.join(scratch.top, f"block{block.line}"))
    faults = 0
    try:
        for n, (line, text, background) in enumerate(steps):
            if background:
                shell.start(n, line, text)
                print(f"  started in the background  {shown(text)}")
                continue
            verdict, passed, stopped = shell.run(n, line, text, seconds)
            tally.stopped += stopped
            print(f"  {verdict}  {shown(text)}")
            if not passed:
                print(output_of(shell.file("out", n)))
                faults += 1
                if shell.bash.poll() is not None or verdict.startswith("FAIL: still running"):
                    print("  (the block's other commands are not run)")
                    break
        else:
            for verdict, passed, n, text in shell.background_verdicts():
                print(f"  {verdict}  {shown(text)} &")
                if not passed:
                    print(output_of(shell.file("out", n)))
                    faults += 1
    finally:
        shell.close()
    print(f"{tally.name}:{block.line}: {'ok' if faults == 0 else 'FAIL'}")
    return faults


class Tally:
    """One file's name and how many of its commands were stopped at the limit."""

    def __init__(self, name):
        self.name = name
        self.stopped = 0


def classify(doc, name):
    """The faults of a file's examples that are not fenced, or whose kind is not named."""
    faults = [f"{name}:{line}: an indented code block: fence it as ```sh, ```sh elsewhere, ```text, ..."
              for line in doc.indented]
    for block in doc.blocks:
        words = block.info.split()
        if not words:
            faults.append(f"{name}:{block.line}: a fence that does not say what it holds (```sh, ```text, ...)")
        elif words[0] in SHELL_NAMES or (words[0] == "sh" and words[1:] not in ([], ["elsewhere"])):
            faults.append(f"{name}:{block.line}: ```{block.info}: commands are ```sh (run here) or ```sh elsewhere")
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("build")
    parser.add_argument("work")
    parser.add_argument("--seconds", type=float, default=6)
    args = parser.parse_args()
    seconds = int(args.seconds) if args.seconds == int(args.seconds) else args.seconds
    # Whatever a command leaves behind in the background comes back to us, to be stopped.
    ctypes.CDLL(None).prctl(36, 1)  # PR_SET_CHILD_SUBREAPER
    root = os.path.abspath(args.root)
    began = time.monotonic()
    faults = blocks = stopped = 0
    for name in markdown.docs_files(root):
        doc = markdown.parse(os.path.join(root, name))
        for fault in classify(doc, name):
            print(f"FAIL: {fault}")
            faults += 1
        to_run = [b for b in doc.blocks if b.info.strip() == "sh"]
        skipped = sum(1 for b in doc.blocks if b.info.split() == ["sh", "elsewhere"])
        print(f"== {name}: {counted(len(to_run), '```sh block')} to run, {skipped} ```sh elsewhere not run")
        if not to_run:
            continue
        scratch = Scratch(root, args.build, args.work)
        tally = Tally(name)
        for block in to_run:
            faults += run_block(block, scratch, seconds, tally)
        blocks += len(to_run)
        stopped += tally.stopped
        shutil.rmtree(scratch.top, ignore_errors=True)
    print(f"{counted(blocks, 'block')} run in {time.monotonic() - began:.0f} s "
          f"({counted(stopped, 'command')} stopped at {seconds} s); {faults} failed")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()

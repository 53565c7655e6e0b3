"""Each program's switches are the same three times: in the first column of its
guide's option table, in its --help, and in its built manual page. And
PROGRAM --version prints "PROGRAM VERSION".

    python3 tests/docs/options.py ROOT BUILD VERSION [PROGRAM...]

A switch is named without its dashes or its value (`--fps N` and `-fps` are
both fps); a row that names no switch (a key, "F11, Alt+Enter") is left out.
Exit status 1 names each switch that is missing somewhere."""
import gzip
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import markdown_files as markdown  # noqa: E402

# Where each program's table is; packaging/install.cmake and
# packaging/manpage.cmake write the manual pages from the same tables.
TABLES = {
    "glowtessera": ("docs/watching.md", "Switches and keys"),
    "glowtessera-capture": ("docs/capture.md", "Options"),
    "glowtessera-panel-view": ("docs/panels.md", "The panel viewer"),
}


def switch_name(token):
    """fps of `--fps N`, `-fps=30` or -fps; empty for what is not a switch."""
    if not token.startswith("-"):
        return ""
    return re.split(r"[ =]", token.lstrip("-"), maxsplit=1)[0]


def cells(row):
    """The cells of a table row, split at the | that are not escaped."""
    return [c.strip() for c in re.split(r"(?<!\\)\|", row.strip().strip("|"))]


def table_switches(root, guide, heading):
    """The switches of the first table under the heading, up to the next heading."""
    doc = markdown.parse(os.path.join(root, guide))
    starts = [line for line, level, text in doc.headings if level == 2 and text == heading]
    if not starts:
        raise LookupError(f"{guide} has no heading \"## {heading}\"")
    ends = [line for line, _, _ in doc.headings if line > starts[0]]
    section = doc.prose.split("\n")[starts[0] : (ends[0] - 1 if ends else None)]
    rows = []
    for line in section:
        if line.lstrip().startswith("|"):
            rows.append(line)
        elif rows:
            break
    if len(rows) < 3:
        raise LookupError(f"{guide} has no table under \"## {heading}\"")
    names = set()
    for row in rows[2:]:  # after the header and the |---| line
        for token in re.findall(r"`([^`]+)`", cells(row)[0]):
            names.add(switch_name(token))
    return names - {""}


def help_switches(program):
    """The switches that --help lists, one or more at the start of a line
    indented by two: "  -h, --help", "  --fps N", "  -panel URL"."""
    run = subprocess.run([program, "--help"], capture_output=True, text=True, timeout=30)
    if run.returncode != 0:
        raise LookupError(f"{program} --help exited with status {run.returncode}")
    names = set()
    for line in (run.stdout + run.stderr).split("\n"):
        m = re.match(r"^  (-[^\s,]*(?:, -[^\s,]*)*)", line)
        if m:
            names |= {switch_name(t) for t in m.group(1).split(", ")}
    return names - {""}


def man_switches(page):
    """The switches in bold in the tag line of each .TP entry of a manual page."""
    with gzip.open(page, "rt", encoding="utf-8") as f:
        lines = f.read().split("\n")
    names = set()
    for tag, line in zip(lines, lines[1:]):
        if tag.strip() == ".TP":
            for bold in re.findall(r"\\fB(.*?)\\fR", line):
                names.add(switch_name(bold.replace("\\-", "-").replace("\\e", "\\").replace("\\&", "")))
    return names - {""}


def check_version(program, version):
    """The fault of PROGRAM --version, or None."""
    run = subprocess.run([program, "--version"], capture_output=True, text=True, timeout=30)
    wanted = f"{os.path.basename(program)} {version}\n"
    if run.returncode == 0 and run.stdout == wanted and run.stderr == "":
        return None
    return (f"{program} --version: status {run.returncode}, printed {run.stdout!r} on standard output and "
            f"{run.stderr!r} on standard error; wanted status 0 and {wanted!r} alone")


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: options.py ROOT BUILD VERSION [PROGRAM...]")
    root, build, version = sys.argv[1:4]
    faults = 0
    for program in sys.argv[4:] or list(TABLES):
        guide, heading = TABLES[program]
        sources = {}
        try:
            sources[f"{guide} (## {heading})"] = table_switches(root, guide, heading)
            sources[f"{program} --help"] = help_switches(os.path.join(build, program))
            sources[f"man/{program}.6.gz"] = man_switches(os.path.join(build, "man", f"{program}.6.gz"))
        except (LookupError, OSError, subprocess.SubprocessError) as error:
            print(f"FAIL: {program}: {error}")
            faults += 1
            continue
        every = set().union(*sources.values())
        for name in sorted(every):
            missing = [where for where, names in sources.items() if name not in names]
            if missing:
                listed = [where for where in sources if where not in missing]
                print(f"FAIL: {program}: {name} is in {' and '.join(listed)} but not in {' nor '.join(missing)}")
                faults += 1
        if every == sources[f"{program} --help"] and all(names == every for names in sources.values()):
            print(f"ok: {program}: the same {len(every)} switches everywhere: {' '.join(sorted(every))}")
        fault = check_version(os.path.join(build, program), version)
        if fault:
            print(f"FAIL: {fault}")
            faults += 1
        else:
            print(f"ok: {program} --version prints \"{os.path.basename(program)} {version}\"")
    print(f"{faults} failed")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()

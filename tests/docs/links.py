"""Every relative link and picture in README.md and docs/*.md leads to a file
of the repository, and every #anchor to a heading of its target.

    python3 tests/docs/links.py ROOT

Links to web sites are not followed. Exit status 1 names each broken link."""
import difflib
import os
import re
import sys
from urllib.parse import unquote

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import markdown_files as markdown  # noqa: E402

CODE_SPAN = re.compile(r"(`+)(?:(?!\1).)+?\1", re.S)
INLINE = re.compile(r"(!?)\[((?:[^\[\]]|\[[^\[\]]*\])*)\]\(\s*(<[^>]*>|[^\s)]*)(?:\s+(?:\"[^\"]*\"|'[^']*'))?\s*\)")
DEFINITION = re.compile(r"^ {0,3}\[[^\]]+\]:[ \t]*(<[^>]*>|\S+)", re.M)
HTML = re.compile(r"<(?:a|img)\b[^>]*?\b(?:href|src)=\"([^\"]*)\"", re.I)
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")
SOURCE_LINE = re.compile(r"^L\d+(-L\d+)?$")  # GitHub's line anchors in a file that is not Markdown


def targets(prose):
    """(line, target) of each link, picture and link definition in the prose."""
    # Code spans hold no links; blank them, keeping every offset.
    text = CODE_SPAN.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), prose)
    found = []
    while True:  # innermost first: a picture inside a link, then the link
        matches = [m for m in INLINE.finditer(text) if "\n\n" not in m.group(0)]
        if not matches:
            break
        for m in matches:
            found.append((m.start(), m.group(3).strip("<>")))
        text = INLINE.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)
    found += [(m.start(1), m.group(1).strip("<>")) for m in DEFINITION.finditer(text)]
    found += [(m.start(1), m.group(1)) for m in HTML.finditer(text)]
    return [(prose.count("\n", 0, offset) + 1, target) for offset, target in sorted(found)]


def check(root, name, anchors_of):
    """The faults of one file's links, as printable lines; and how many links it has."""
    doc = markdown.parse(os.path.join(root, name))
    faults = []
    links = targets(doc.prose)
    for line, target in links:
        if SCHEME.match(target):
            continue
        where = f"{name}:{line}: {target}"
        path, _, anchor = target.partition("#")
        resolved = os.path.normpath(os.path.join(os.path.dirname(name), unquote(path))) if path else name
        top = resolved.split(os.sep)[0]
        if resolved.startswith("..") or os.path.isabs(resolved):
            faults.append(f"{where}: leads out of the repository")
            continue
        if top.startswith("build"):
            faults.append(f"{where}: leads into a build tree, which is not part of the repository")
            continue
        full = os.path.join(root, resolved)
        if not os.path.exists(full):
            faults.append(f"{where}: no such file {resolved}")
            continue
        if not anchor:
            continue
        if not resolved.endswith(".md"):
            if not SOURCE_LINE.match(anchor):
                faults.append(f"{where}: {resolved} is not Markdown, so it has no heading #{anchor}")
            continue
        anchors = anchors_of(resolved)
        if unquote(anchor) not in anchors:
            near = difflib.get_close_matches(unquote(anchor), anchors, n=1)
            hint = f" (nearest: #{near[0]})" if near else ""
            faults.append(f"{where}: no heading of {resolved} has the anchor #{anchor}{hint}")
    return faults, len(links)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: links.py ROOT")
    root = sys.argv[1]
    cache = {}

    def anchors_of(name):
        if name not in cache:
            cache[name] = markdown.parse(os.path.join(root, name)).anchors()
        return cache[name]

    files = markdown.docs_files(root)
    if not files:
        sys.exit(f"links.py: no README.md nor docs/*.md in {root}")
    faults = []
    count = 0
    for name in files:
        found, links = check(root, name, anchors_of)
        faults += found
        count += links
    for fault in faults:
        print(f"FAIL: {fault}")
    print(f"{count} links in {len(files)} files ({', '.join(files)}); {len(faults)} broken")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()

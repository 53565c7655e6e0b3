"""Our Markdown files as the docs tests read them: headings and their anchors,
fenced code blocks, indented code blocks, and the prose around them."""
import glob
import os
import re
from dataclasses import dataclass, field

FENCE = re.compile(r"^( *)(`{3,}|~{3,})\s*(.*?)\s*$")
HEADING = re.compile(r"^ {0,3}(#{1,6})(?:[ \t]+(.*?))?(?:[ \t]+#+)?[ \t]*$")
LIST_ITEM = re.compile(r"^( *)([-*+]|\d{1,9}[.)])( +|$)")
SETEXT = re.compile(r"^ {0,3}(=+|-+)[ \t]*$")


@dataclass
class Block:
    line: int  # of the opening fence, counted from 1
    info: str  # what follows the fence: "sh", "sh elsewhere", "text", ...
    lines: list  # the content, without the fence's indentation


@dataclass
class Document:
    path: str
    headings: list = field(default_factory=list)  # (line, level, text)
    blocks: list = field(default_factory=list)  # fenced code blocks
    indented: list = field(default_factory=list)  # first line of each indented code block
    prose: str = ""  # the text with every code block's lines left empty

    def anchors(self):
        """The anchor of each heading, as GitHub makes them: repeats get -1, -2, ..."""
        seen = {}
        result = []
        for _, _, text in self.headings:
            base = slug(text)
            anchor = base if base not in seen else f"{base}-{seen[base]}"
            seen[base] = seen.get(base, 0) + 1
            result.append(anchor)
        return result


def docs_files(root):
    """README.md and docs/*.md of a checkout, relative to it."""
    files = ["README.md"] if os.path.exists(os.path.join(root, "README.md")) else []
    files += sorted(os.path.relpath(p, root) for p in glob.glob(os.path.join(root, "docs", "*.md")))
    return files


def slug(heading):
    """GitHub's anchor for a heading: its text as shown, lower-case, every
    character but letters, digits, spaces, - and _ dropped, spaces to -."""
    shown = ""
    for i, part in enumerate(re.split(r"(`+[^`]*`+)", heading)):
        if i % 2:  # a code span shows its text as it is
            shown += part.strip("`")
            continue
        part = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", part)  # links and pictures show their text
        part = re.sub(r"<[^>]+>", "", part)  # HTML tags
        part = re.sub(r"(?<![\w])_+|_+(?![\w])", "", part)  # _emphasis_
        shown += part
    kept = "".join(c for c in shown.lower() if c.isalnum() or c in " -_")
    return kept.replace(" ", "-")


def indent_of(line):
    return len(line) - len(line.lstrip(" "))


def parse(path):
    """Reads one Markdown file the way GitHub shows it, closely enough for our
    own files: ATX and setext headings, fences (also inside list items), and
    indented code blocks, which lists and paragraphs can hide."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    doc = Document(path)
    prose = []
    fence = None  # (marker, indent) of the open fence
    block = None
    list_indent = None  # where the text of the list item we are in starts
    blank_before = True  # the line before was blank, or there was none
    in_indented = False
    paragraph = False  # the line before was a paragraph's text
    for number, line in enumerate(lines, 1):
        if fence:
            stripped = line.strip()
            if stripped.startswith(fence[0][0]) and set(stripped) == {fence[0][0]} and len(stripped) >= len(fence[0]):
                fence = None
                doc.blocks.append(block)
            else:
                block.lines.append(line[min(fence[1], indent_of(line)):])
            prose.append("")
            blank_before = paragraph = False
            continue
        blank = not line.strip()
        indent = indent_of(line)
        base = list_indent or 0
        if blank:
            prose.append("")
            blank_before, paragraph = True, False
            continue
        if in_indented and indent >= base + 4:
            prose.append("")
            continue
        in_indented = False
        item = LIST_ITEM.match(line)
        if list_indent is not None and indent < list_indent and not item and blank_before:
            list_indent = None  # the list has ended
            base = 0
        opening = FENCE.match(line)
        if opening and indent <= base + 3 and not (opening.group(2)[0] == "`" and "`" in opening.group(3)):
            fence = (opening.group(2), indent)
            block = Block(number, opening.group(3), [])
            prose.append("")
            blank_before = paragraph = False
            continue
        if indent >= base + 4 and (blank_before or not paragraph) and not item:
            doc.indented.append(number)
            in_indented = True
            prose.append("")
            continue
        heading = HEADING.match(line)
        setext = SETEXT.match(line)
        if heading:
            doc.headings.append((number, len(heading.group(1)), (heading.group(2) or "").strip()))
            list_indent = None
            paragraph = False
        elif setext and paragraph and not line.lstrip().startswith("|") and not prose[-1].lstrip().startswith("|"):
            doc.headings.append((number - 1, 1 if setext.group(1)[0] == "=" else 2, prose[-1].strip()))
            paragraph = False
        else:
            if item:
                marker_end = item.end()
                list_indent = marker_end if item.group(3) else marker_end + 1
            paragraph = True
        prose.append(line)
        blank_before = False
    doc.prose = "\n".join(prose)
    return doc

#!/usr/bin/env python3
"""Puts the English help into the web page: the "First steps" of README.md
and all of docs/HELP.md, turned from the little Markdown they use
(headings, paragraphs, numbered and bulleted lists, tables, *emphasis*,
**strong**, `code`, links)
into HTML, every character of the text escaped. Replaces the page's
"<!-- help: ... -->" line in place.
    tools/web_help.py PAGE README.md docs/HELP.md
"""
import html
import re
import sys


def section(text, heading):
    """The lines under "## heading" up to the next heading of that level."""
    lines = text.splitlines()
    start = lines.index("## " + heading) + 1
    end = next((i for i in range(start, len(lines)) if lines[i].startswith("## ")), len(lines))
    return lines[start:end]


def inline(text):
    out = html.escape(text, quote=True)
    out = re.sub(r"`([^`]+)`", r"<code>\1</code>", out)
    out = re.sub(r"\*\*([^*]+)\*\*", r"<strong>\1</strong>", out)
    out = re.sub(r"\*([^*]+)\*", r"<em>\1</em>", out)
    # A link's target is a file of the repository, not of the site: the text
    # stays, and HELP.md is what follows in the panel.
    out = re.sub(r"\[([^\]]+)\]\(docs/HELP\.md\)", r"\1, below", out)
    out = re.sub(r"\[([^\]]+)\]\([^)]*\)", r"\1", out)
    return out


def blocks(lines):
    """Groups the lines into paragraphs, lists, tables and headings."""
    block = []
    for line in lines + [""]:
        if line.startswith("#"):
            if block:
                yield block
            yield [line]
            block = []
        elif line.strip():
            block.append(line)
        elif block:
            yield block
            block = []


def to_html(lines, level):
    out = []
    for block in blocks(lines):
        first = block[0]
        if first.startswith("#"):
            depth = len(first) - len(first.lstrip("#"))
            h = min(6, depth - 2 + level)
            out.append(f"<h{h}>{inline(first.lstrip('#').strip())}</h{h}>")
        elif first.startswith("|"):
            rows = [[c.strip() for c in row.strip().strip("|").split("|")] for row in block]
            head, body = rows[0], [r for r in rows[1:] if not set("".join(r)) <= set("-: ")]
            out.append("<table><tr>" + "".join(f"<th>{inline(c)}</th>" for c in head) + "</tr>")
            for r in body:
                out.append("<tr>" + "".join(f"<td>{inline(c)}</td>" for c in r) + "</tr>")
            out.append("</table>")
        elif re.match(r"(\d+\.|-) ", first):
            item = r"^\d+\. " if first[0].isdigit() else r"^- "
            tag = "ol" if first[0].isdigit() else "ul"
            items = []
            for line in block:
                if re.match(item, line):
                    items.append(re.sub(item, "", line))
                else:
                    items[-1] += " " + line.strip()
            out.append(f"<{tag}>" + "".join(f"<li>{inline(i)}</li>" for i in items) + f"</{tag}>")
        else:
            out.append("<p>" + inline(" ".join(l.strip() for l in block)) + "</p>")
    return out


def main():
    page, readme, help_md = sys.argv[1:4]
    with open(readme, encoding="utf-8") as f:
        first_steps = section(f.read(), "First steps")
    with open(help_md, encoding="utf-8") as f:
        help_lines = f.read().splitlines()
    # HELP.md's own title is the panel's summary.
    help_lines = [l for l in help_lines if not l.startswith("# ")]
    parts = ["<h2>First steps</h2>"] + to_html(first_steps, 3)
    parts += ["<h2>The help page, and the keys</h2>"] + to_html(help_lines, 3)
    with open(page, encoding="utf-8") as f:
        text = f.read()
    marker = re.compile(r"^[ \t]*<!-- help: .*? -->[ \t]*$", re.M)
    if len(marker.findall(text)) != 1:
        sys.exit(f"{page}: no single <!-- help: ... --> line to replace")
    text = marker.sub(lambda _: "\n".join(parts), text)
    with open(page, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()

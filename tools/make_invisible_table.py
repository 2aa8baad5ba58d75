#!/usr/bin/env python3
"""Prints the table of code points that src/text/printable.cpp escapes
besides controls: format characters (Cf), line and paragraph separators
(Zl, Zp), private use (Co), default ignorable code points (invisible:
variation selectors, fillers, tags) and noncharacters, merged into ranges.
Reads Debian's unicode-data package:

    tools/make_invisible_table.py [/usr/share/unicode] > src/text/invisible_table.h
    clang-format -i src/text/invisible_table.h
"""
import re
import sys

folder = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
points = set()

# UnicodeData.txt: one line a code point, or a First/Last pair for a range.
first = None
with open(f"{folder}/UnicodeData.txt", encoding="utf-8") as data:
    for line in data:
        fields = line.split(";")
        code, name, category = int(fields[0], 16), fields[1], fields[2]
        if category not in ("Cf", "Zl", "Zp", "Co"):
            continue
        if name.endswith(", First>"):
            first = code
            continue
        if name.endswith(", Last>"):
            points.update(range(first, code + 1))
            continue
        points.add(code)


def add_property(path, wanted):
    with open(path, encoding="utf-8") as data:
        for line in data:
            m = re.match(r"([0-9A-F]+)(?:\.\.([0-9A-F]+))?\s*;\s*(\w+)", line)
            if m and m.group(3) == wanted:
                lo = int(m.group(1), 16)
                hi = int(m.group(2) or m.group(1), 16)
                points.update(range(lo, hi + 1))


add_property(f"{folder}/DerivedCoreProperties.txt", "Default_Ignorable_Code_Point")
add_property(f"{folder}/PropList.txt", "Noncharacter_Code_Point")

version = "?"
with open(f"{folder}/ReadMe.txt", encoding="utf-8") as readme:
    for line in readme:
        m = re.search(r"Version (\d+\.\d+\.\d+)", line)
        if m:
            version = m.group(1)
            break
ranges = []
for p in sorted(points):
    if ranges and ranges[-1][1] == p - 1:
        ranges[-1][1] = p
    else:
        ranges.append([p, p])

print("#pragma once")
print()
print("#include <cstdint>")
print()
print("namespace kd::platform {")
print()
print(f"// Made by tools/make_invisible_table.py from the Unicode data, version {version}:")
print("// format characters (Cf), line and paragraph separators, private use,")
print("// default ignorable code points and noncharacters, as first and last")
print("// code point of each range, in order.")
print("struct CodePointRange {")
print("  std::uint32_t first, last;")
print("};")
print("inline constexpr CodePointRange kInvisibleRanges[] = {")
row = "   "
for lo, hi in ranges:
    item = f" {{0x{lo:X}, 0x{hi:X}}},"
    if len(row) + len(item) > 100:
        print(row)
        row = "   "
    row += item
print(row)
print("};")
print()
print("}  // namespace kd::platform")

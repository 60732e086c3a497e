#!/usr/bin/python3
"""Lists the English texts that the translation files must cover: the
English column of lang_table, the texts of item_english and
default_english and the sheets' header texts (mmc_text), each once, as
written in the .dbt sources (escaped).

    english_texts.py DATA_DIR [TRANSLATION_FILE...]

With translation files (a language's and neutral.txt), lists only the texts
they do not translate yet."""
import os
import re
import sys

WANTED = {"lang_table": 1, "item_english": 2, "default_english": 3, "mmc_text": 2}


def fields(line):
    out, cur, i = [], "", 0
    while i < len(line):
        c = line[i]
        if c == "\\" and i + 1 < len(line):
            cur += line[i:i + 2]
            i += 2
            continue
        if c == "|":
            out.append(cur)
            cur = ""
        else:
            cur += c
        i += 1
    out.append(cur)
    return out


def unescape(text):
    return re.sub(r"\\(.)", lambda m: "\n" if m.group(1) == "n" else m.group(1), text)


def english_texts(data):
    seen, order = set(), []
    for sub in ("LangTable", "SheetInfo"):
        folder = os.path.join(data, sub)
        for name in sorted(os.listdir(folder)):
            if not name.endswith(".dbt"):
                continue
            table, in_rows = None, False
            for line in open(os.path.join(folder, name), encoding="utf-8"):
                line = line.rstrip("\n")
                stripped = line.strip()
                if stripped.startswith("#") or not stripped:
                    continue
                words = stripped.split()
                if words[0] in ("table", "append") and len(words) == 2:
                    table, in_rows = words[1], False
                    continue
                if stripped == "rows":
                    in_rows = True
                    continue
                if stripped == "end":
                    in_rows = False
                    continue
                if in_rows and table in WANTED:
                    f = fields(line)
                    col = WANTED[table]
                    if col < len(f):
                        text = f[col]
                        if text != "\\N" and unescape(text).strip() and text not in seen:
                            seen.add(text)
                            order.append(text)
    return order


def translated(path):
    keys = set()
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line.strip() or line.strip().startswith("#"):
            continue
        keys.add(unescape(fields(line)[0]))
    return keys


if __name__ == "__main__":
    texts = english_texts(sys.argv[1])
    done = set()
    for path in sys.argv[2:]:
        done |= translated(path)
    for t in texts:
        if unescape(t) not in done:
            print(t)

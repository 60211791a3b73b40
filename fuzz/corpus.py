#!/usr/bin/env python3
"""Seeds the fuzzers' corpora from the repository: the shipped Tarsivel.ini, the INI texts the
tests write (their string literals), the shipped scenarios and the scenario texts of the tests,
and the inputs under fuzz/regressions/<target>/.
Writes <out>/{ini,keyword,effect,pattern,address,scenario,pe}/<hash>.

    corpus.py <repo> <out>
"""
import hashlib
import pathlib
import re
import sys

KEYWORD_KEYS = {"keywordinclude", "keywordexclude", "shooterkeywordinclude", "shooterkeywordexclude"}
EFFECT_KEYS = {"effect"}
PATTERN_KEYS = {"regexp", "editorid", "shootereditorid", "raceinclude", "raceexclude", "shooterraceinclude",
                "shooterraceexclude", "locationexclude", "playernodeinclude"}
NODE_NAMES = ["NPC Head [Head]", "NPC L Hand [LHnd]", "NPC Spine1 [Spn1]", ""]
SIMPLE_ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "v": "\v", "f": "\f", "a": "\a", "b": "\b",
                  "\\": "\\", "'": "'", '"': '"', "?": "?"}


def literals(source):
    """The string literals of a C++ source, adjacent ones joined, as bytes."""
    out, i, n = [], 0, len(source)
    current, last_end = None, -1

    def flush():
        nonlocal current
        if current is not None:
            out.append(current)
        current = None

    while i < n:
        c = source[i]
        if source.startswith("//", i):
            i = source.find("\n", i)
            i = n if i < 0 else i
            continue
        if source.startswith("/*", i):
            j = source.find("*/", i + 2)
            i = n if j < 0 else j + 2
            continue
        if c == "'":
            j = i + 1
            while j < n and source[j] != "'":
                j += 2 if source[j] == "\\" else 1
            i = j + 1
            continue
        raw = re.match(r'(?:u8|u|U|L)?R"([^()\\ ]{0,16})\(', source[i:i + 24])
        if raw:
            close = ")" + raw.group(1) + '"'
            start = i + raw.end()
            end = source.find(close, start)
            if end < 0:
                break
            piece = source[start:end].encode()
            i = end + len(close)
        elif c == '"' and not (i > 0 and (source[i - 1].isalnum() or source[i - 1] == "_")):
            j, piece = i + 1, bytearray()
            while j < n and source[j] != '"':
                if source[j] == "\\":
                    e = source[j + 1]
                    if e in SIMPLE_ESCAPES:
                        piece += SIMPLE_ESCAPES[e].encode()
                        j += 2
                    elif e == "x":
                        m = re.match(r"[0-9A-Fa-f]+", source[j + 2:])
                        piece.append(int(m.group(0), 16) & 0xFF)
                        j += 2 + len(m.group(0))
                    elif e in "01234567":
                        m = re.match(r"[0-7]{1,3}", source[j + 1:])
                        piece.append(int(m.group(0), 8) & 0xFF)
                        j += 1 + len(m.group(0))
                    else:
                        piece += e.encode()
                        j += 2
                else:
                    piece += source[j].encode()
                    j += 1
            piece = bytes(piece)
            i = j + 1
        else:
            if not c.isspace():
                flush()
            i += 1
            continue
        current = piece if current is None else current + piece
    flush()
    return out


def entries(ini):
    """(key, value) of every key=value line of an INI text."""
    for line in ini.decode("utf-8", "replace").splitlines():
        line = line.strip()
        if not line or line[0] in ";#[" or "=" not in line:
            continue
        key, value = line.split("=", 1)
        yield key.strip().lower(), value.strip()


def main():
    repo, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    seeds = {name: set() for name in ("ini", "keyword", "effect", "pattern", "address", "scenario", "pe")}

    shipped = (repo / "data" / "Tarsivel.ini").read_bytes()
    inis = {shipped}
    # Each section of the shipped file alone, so the fuzzer starts from small files too.
    for section in re.split(rb"(?m)^(?=\[)", shipped):
        if section.startswith(b"[Location"):
            inis.add(b"[Version]\nMajor = 2\n" + section)

    seeds["scenario"].update(path.read_bytes() for path in sorted((repo / "data" / "scenarios").glob("*.json")))

    short = set()
    for path in sorted((repo / "tests").rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        for text in literals(path.read_text(errors="replace")):
            if path.parent.name == "scenario" and text.lstrip().startswith(b"{"):
                seeds["scenario"].add(text)
                continue
            if b"=" in text and (b"[" in text or b"\n" in text):
                inis.add(text)
                # Most test texts get their version section from a helper.
                if b"[version]" not in text.lower():
                    inis.add(b"[Version]\nMajor = 2\n" + text)
            elif path.parent.name == "config" and 0 < len(text) <= 96 and b"\n" not in text:
                short.add(text)

    seeds["ini"] = inis
    for ini in inis:
        for key, value in entries(ini):
            if key in KEYWORD_KEYS:
                seeds["keyword"].add(value.encode())
            elif key in EFFECT_KEYS:
                seeds["effect"].add(value.encode())
            elif key in PATTERN_KEYS:
                seeds["pattern"].update((value + "\n" + node).encode() for node in NODE_NAMES[:2])
    # Short literals of the configuration tests: filters, effect values, patterns and the texts they meet.
    for text in short:
        seeds["keyword"].add(text)
        seeds["effect"].add(text)
        seeds["pattern"].update(text + b"\n" + node.encode() for node in NODE_NAMES)

    # Inputs that once broke a target stay in its corpus.
    for name in seeds:
        folder = repo / "fuzz" / "regressions" / name
        if folder.is_dir():
            seeds[name].update(path.read_bytes() for path in sorted(folder.iterdir()))

    for name, texts in seeds.items():
        folder = out / name
        folder.mkdir(parents=True, exist_ok=True)
        for text in texts:
            (folder / hashlib.sha1(text).hexdigest()).write_bytes(text)
        print(f"corpus {name}: {len(texts)} seeds")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the fuzz regressions that are too big to keep in the repository: long runs of one
character and files of many rules, shots or levels, each of which once crashed, hung or grew
without bound. <out>/<target>/<name>, the same bytes every time; the small ones live beside
this script in <target>/.

    make.py <out>
"""
import pathlib
import sys

VERSION = b"[Version]\nMajor = 2\n"
# The pattern fuzzer reads the pattern up to the first line end and the text after it.
NODE = b"NPC Head [Head]"


def ini(*lines):
    return VERSION + b"".join(line + b"\n" for line in lines)


def location(number, *lines):
    return [b"[Location%d]" % number, *lines]


def inputs():
    percent = b"5" + b"%" * 40000 + b"S"
    commas = b"A:x" + b"," * 40000 + b"A:y"
    terms = b"\\d" + b"a" * 90000
    deep_groups = b"(" * 24000 + b"a" + b")" * 24000
    classes = b"[ab]" * 6 + b"a" * 60000
    literal = b"a" * 400000

    # Splitters and section names that once recursed per character.
    yield "effect", "percent-run-40000", percent
    yield "ini", "effect-percent-run-40000", ini(*location(1, b"Effect = " + percent))
    yield "keyword", "comma-run-40000", commas
    yield "ini", "keyword-comma-run-40000", ini(*location(1, b"KeywordInclude = " + commas))
    yield "ini", "section-name-40000-digits", ini(b"[Location" + b"1" * 40000 + b"]", b"Multiplier = 2")

    # Patterns whose compiling recursed per term or per group, or grew without bound.
    yield "pattern", "digit-then-90000-letters", terms + b"\n" + b"1aaa"
    yield "ini", "regexp-digit-then-90000-letters", ini(*location(1, b"Regexp = " + terms))
    yield "pattern", "groups-24000-deep", deep_groups + b"\na"
    yield "ini", "regexp-groups-24000-deep", ini(*location(1, b"Regexp = " + deep_groups))
    yield "pattern", "six-classes-then-60000-letters", classes + b"\n" + b"ab" * 32
    yield "ini", "regexp-six-classes-then-60000-letters", ini(*location(1, b"Regexp = " + classes))
    yield "pattern", "literal-400k", literal + b"\n" + b"a" * 64
    yield "ini", "regexp-literal-400k", ini(*location(1, b"Regexp = " + literal))
    yield "ini", "race-include-counted-20-lines", ini(*location(1, *[b"RaceInclude = \\w{33000}"] * 20))
    yield "ini", "race-include-counted-300-sections", ini(
        *[line for n in range(1, 301) for line in location(n, b"RaceInclude = [a-z]{33000}")])

    # Many rules: the checker once found each rule's line by reading the file again (the
    # growth benchmark times it up to 100 K rules; this stays well inside the timeout).
    rules = []
    for n in range(1, 2001):
        rules += location(n, b"Regexp = NPC (Head|Neck)%d.*" % (n % 97), b"Multiplier = 1.5",
                          b"KeywordInclude = A:ActorTypeNPC+-ActorTypeUndead", b"Effect = 25 ExampleSpell",
                          b"Message = Hit %d" % n)
    yield "ini", "rules-2000", ini(*rules)

    # Files whose patterns once cost seconds to minutes to build: a shape of each charge of the
    # file's work budget, each a little past the tenth of it the fuzzer gives a load
    # (bench/config/ConfigBench.cpp times them at the whole budget).
    def regexps(count, pattern):
        return ini(*[line for n in range(1, count + 1) for line in location(n, b"Regexp = " + pattern(n))])
    yield "ini", "work-budget-classes", regexps(6, lambda n: b"".join(b"[%c]" % (97 + (n + j) % 26) for j in range(1365)))
    yield "ini", "work-budget-collating-elements", regexps(6, lambda n: b"[[.a.]]" * 585)
    yield "ini", "work-budget-alternatives", regexps(8, lambda n: b"|".join([b"a"] * 2048))
    yield "ini", "work-budget-nested-alternatives", regexps(150, lambda n: b"(?:" * 255 + b"a" + b"|b)" * 255)

    # Scenarios nested deep (each level once kept its full path), of many forms, of many shots.
    yield "scenario", "nested-10000-open", b"[" * 10000
    yield "scenario", "nested-30000-closed", b"[" * 30000 + b"]" * 30000
    yield "scenario", "nested-1000000-open", b"{\"description\": " + b"[" * 1000000
    races = b", ".join(b"\"Race%d\": {}" % n for n in range(32000))
    yield "scenario", "races-32000-empty", b"{ \"races\": { " + races + b" }, \"shots\": [] }"
    shots = b",\n".join(b"  { \"name\": \"shot %d\", \"target\": \"bandit\", \"node\": \"NPC Head [Head]\", \"damage\": 10 }" % n
                        for n in range(1, 20001))
    yield "scenario", "shots-20000", (b"{\n\"races\": { \"NordRace\": { \"name\": \"Nord\" } },\n"
                                      b"\"actors\": { \"bandit\": { \"race\": \"NordRace\", \"position\": [0, 800, 0] } },\n"
                                      b"\"shots\": [\n" + shots + b"\n]\n}\n")


def main():
    out = pathlib.Path(sys.argv[1])
    written = set()
    for target, name, data in inputs():
        path = out / target / name
        path.parent.mkdir(parents=True, exist_ok=True)
        # Rewritten only when it changed, so a build does not touch what it need not.
        if not path.is_file() or path.read_bytes() != data:
            path.write_bytes(data)
        written.add(path)
    # An input dropped from the list is not replayed any more.
    for path in out.glob("*/*"):
        if path not in written:
            path.unlink()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""How far the Bosnian, Croatian and Latin Serbian paragraphs of real_corpus.tsv are from the
other two languages' translations of the same message: how much of that text could be told
apart at all.

For each corpus paragraph of bs, hr and sr in Latin letters, the message it translates is
found again in the catalogues make_real_corpus.py reads (same packages, same clean-up), and the
same message id in the same domain is looked up in the other two languages (Serbian: the
sr@latin catalogue, else the Cyrillic one spelt in Latin letters). The closest of those is
measured in words (Levenshtein over words, case kept): identical, 1 word, 2 words, 10 % of the
words.

With `--misses FILE` (the output of `language_bench --misses`), the wrong answers among those
three languages are checked against the translation in the language answered.

    python3 close_translations.py [--corpus real_corpus.tsv] [--misses misses.txt]
"""
import argparse
import codecs
import glob
import os
import re
import statistics
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_real_corpus as real  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
LANGUAGES = ("bs", "hr", "sr")
# Locale folders of each language; Serbian Latin first, Cyrillic spelt in Latin where it is missing.
FOLDERS = {"bs": ["bs"], "hr": ["hr"], "sr": ["sr@latin", "sr"]}

CYRILLIC = dict(zip("абвгдђежзијклљмнњопрстћуфхцчџш",
                    "a b v g d đ e ž z i j k l lj m n nj o p r s t ć u f h c č dž š".split()))
CYRILLIC.update({k.upper(): v.capitalize() for k, v in CYRILLIC.items()})


def latin(text):
    return "".join(CYRILLIC.get(c, c) for c in text)


def is_latin(text):
    letters = [c for c in text if c.isalpha()]
    return sum(1 for c in letters if c < "\u0400") > 0.5 * max(1, len(letters))


def clean(text):
    """make_real_corpus.cleaned() without its filters, so a counterpart of any length compares."""
    text = real.MARKUP.sub(" ", text)
    text = real.DIRECTIVE.sub(" ", text)
    text = real.ACCELERATOR.sub("", text)
    return re.sub(r"\s+", " ", text).strip()


def catalogues():
    listed = subprocess.run(["dpkg-query", "-L"] + real.PACKAGES, capture_output=True, text=True)
    if "is not installed" in listed.stderr:
        sys.exit("packages missing: make_real_corpus.py --packages prints their apt-get line")
    return {line for line in listed.stdout.splitlines() if line.endswith(".mo")}


def read_translations(folder, installed):
    """(domain, message id) → cleaned first form of the translation, for one locale folder."""
    result = {}
    for path in sorted(glob.glob(f"/usr/share/locale/{folder}/LC_MESSAGES/*.mo")):
        domain = os.path.basename(path)[:-3]
        if path not in installed or real.SKIPPED_DOMAINS.search(domain):
            continue
        pairs = real.read_mo(path)
        header = dict(pairs).get(b"", b"").decode("ascii", "replace")
        charset = re.search(r"charset=([-\w]+)", header)
        try:
            codec = codecs.lookup(charset.group(1) if charset else "utf-8").name
        except LookupError:
            continue
        for message_id, translation in pairs:
            if not message_id or not translation.split(b"\0")[0]:
                continue
            text = clean(translation.split(b"\0")[0].decode(codec, "replace"))
            if folder == "sr":
                text = latin(text)
            result[(domain, message_id.split(b"\0")[0])] = text
    return result


def word_distance(a, b):
    """Levenshtein distance over words, and the longer one's word count."""
    x, y = re.findall(r"\w+", a), re.findall(r"\w+", b)
    row = list(range(len(y) + 1))
    for i, word in enumerate(x, 1):
        previous, row[0] = row[0], i
        for j, other in enumerate(y, 1):
            previous, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1,
                                            previous + (word != other))
    return row[-1], max(len(x), len(y), 1)


# A line of language_bench --misses: set: tag part -> answer (length) text
MISS = re.compile(r"^(.*?): (\w+) ([\w-]+) -> (\S+) \((\d+)\) (.*)$")

BANDS = (("identical", lambda d, n, same: same),
         ("<= 1 word", lambda d, n, same: d <= 1),
         ("<= 2 words", lambda d, n, same: d <= 2),
         ("<= 10 %", lambda d, n, same: d <= 0.1 * n))


def closeness(text, counterparts):
    """(identical, distance, words) to the closest of counterparts, or None if there is none."""
    best = None
    for other in counterparts:
        d, n = word_distance(text, other)
        key = (text != other, d / n, d, n)
        if best is None or key < best:
            best = key
    return None if best is None else (not best[0], best[2], best[3])


def band(result):
    return [result is not None and test(result[1], result[2], result[0]) for _, test in BANDS]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--corpus", default=os.path.join(HERE, "real_corpus.tsv"))
    parser.add_argument("--misses", help="output of language_bench --misses")
    parser.add_argument("--set", default="espeak-ng's languages",
                        help="which fingerprint set's misses to read")
    args = parser.parse_args()

    installed = catalogues()
    translations = {}  # language → (domain, id) → text; Serbian Latin over Cyrillic
    for language in LANGUAGES:
        merged = {}
        for folder in reversed(FOLDERS[language]):
            merged.update(read_translations(folder, installed))
        translations[language] = merged
    # language → text → the (domain, id) pairs it translates
    messages = {language: {} for language in LANGUAGES}
    for language in LANGUAGES:
        for key, text in translations[language].items():
            messages[language].setdefault(text, []).append(key)

    paragraphs = []  # (language, part, text)
    with open(args.corpus, encoding="utf-8") as corpus:
        for line in corpus:
            tag, part, _, text = line.rstrip("\n").split("\t", 3)
            if tag in LANGUAGES and is_latin(text):
                paragraphs.append((tag, part, text))

    def counterparts(language, text, other):
        return [translations[other][key] for key in messages[language].get(text, [])
                if key in translations[other]]

    # Per language and part: paragraphs, those with a message found, then per other language
    # (and either) how many have a counterpart and how many fall in each band.
    rows = {}
    for language, part, text in paragraphs:
        row = rows.setdefault((language, part), {"paragraphs": 0, "found": 0})
        row["paragraphs"] += 1
        row["found"] += bool(messages[language].get(text))
        others = [o for o in LANGUAGES if o != language]
        results = {o: closeness(text, counterparts(language, text, o)) for o in others}
        results["either"] = closeness(text, [c for o in others
                                             for c in counterparts(language, text, o)])
        for other, result in results.items():
            cell = row.setdefault(other, {"with": 0, "bands": [0] * len(BANDS)})
            cell["with"] += result is not None
            cell["bands"] = [n + hit for n, hit in zip(cell["bands"], band(result))]

    print("Closest translation of the same message in another language, share of ALL the "
          "language's paragraphs (counterpart found: n)")
    print(f"{'lang':4} {'part':8} {'paras':>5} {'found':>5}  {'vs':6} {'with':>4}  " +
          "  ".join(f"{name:>10}" for name, _ in BANDS))
    for (language, part) in sorted(rows, key=lambda k: (k[0], k[1] != "tune")):
        row = rows[(language, part)]
        for other in [o for o in LANGUAGES if o != language] + ["either"]:
            cell = row[other]
            shares = "  ".join(f"{100 * n / row['paragraphs']:9.1f}%" for n in cell["bands"])
            print(f"{language:4} {part:8} {row['paragraphs']:5} {row['found']:5}  {other:6} "
                  f"{cell['with']:4}  {shares}")

    # The same over every message the corpus could have drawn, for a larger sample.
    print("\nThe same over every message of the catalogues that make_real_corpus.py would keep "
          "(100-1,000 characters, prose), paragraphs counted once")
    print(f"{'lang':4} {'part':8} {'paras':>5}  {'vs':6} {'with':>4}  " +
          "  ".join(f"{name:>10}" for name, _ in BANDS))
    for language in LANGUAGES:
        counts = {}
        for text in messages[language]:
            kept = real.cleaned(text)
            if kept != text or real.english_share(text) >= 0.08 or not is_latin(text):
                continue
            domains = {domain for domain, _ in messages[language][text]}
            parts = {"held-out" if zlib.crc32(d.encode()) % 2 else "tune" for d in domains}
            part = parts.pop() if len(parts) == 1 else "both"
            found = [c for o in LANGUAGES if o != language
                     for c in counterparts(language, text, o)]
            result = closeness(text, found)
            cell = counts.setdefault(part, [0, 0] + [0] * len(BANDS))
            cell[0] += 1
            cell[1] += result is not None
            for i, hit in enumerate(band(result)):
                cell[2 + i] += hit
        for part in ("tune", "held-out"):
            cell = counts.get(part, [0, 0] + [0] * len(BANDS))
            shares = "  ".join(f"{100 * n / max(1, cell[0]):9.1f}%" for n in cell[2:])
            print(f"{language:4} {part:8} {cell[0]:5}  {'either':6} {cell[1]:4}  {shares}")

    if args.misses:
        report_misses(args, paragraphs, counterparts)
        report_shared_words(args, paragraphs, translations)


def report_misses(args, paragraphs, counterparts):
    """The wrong answers among bs, hr and sr, against the translation in the answered language."""
    known = {(text, language) for language, _, text in paragraphs}
    tally = {}  # (language, part, answer) → [misses, with counterpart, bands...]
    apart = {}  # the same key → share of words that differ, for each with a counterpart
    examples = []
    with open(args.misses, encoding="utf-8") as misses:
        for line in misses:
            match = MISS.match(line.rstrip("\n"))
            if not match or match.group(1) != args.set:
                continue
            _, language, part, answer, length, text = match.groups()
            if (text, language) not in known or int(length) < 100:
                continue
            result = closeness(text, counterparts(language, text, answer)
                               if answer in LANGUAGES else [])
            cell = tally.setdefault((language, part, answer), [0, 0] + [0] * len(BANDS))
            if result is not None:
                apart.setdefault((language, part, answer), []).append(result[1] / result[2])
            cell[0] += 1
            cell[1] += result is not None
            for i, hit in enumerate(band(result)):
                cell[2 + i] += hit
            if result is not None and result[1] <= 2:
                examples.append((language, part, answer, result[1], text))

    print(f"\nWrong answers ({args.set}, >= 100 characters) against the translation in the "
          "language answered (counts)")
    print(f"{'lang':4} {'part':8} {'->':3} {'miss':>4} {'with':>4}  " +
          "  ".join(f"{name:>10}" for name, _ in BANDS) + "  median words differing")
    for key in sorted(tally, key=lambda k: (k[0], k[1] != "tune", k[2])):
        cell = tally[key]
        print(f"{key[0]:4} {key[1]:8} {key[2]:3} {cell[0]:4} {cell[1]:4}  " +
              "  ".join(f"{n:10}" for n in cell[2:]) +
              (f"  {100 * statistics.median(apart[key]):.0f} %" if key in apart else ""))
    for language, part, answer, distance, text in examples:
        print(f"  {language} {part} -> {answer}, {distance} word(s) apart: {text[:100]}")


def missed_texts(args):

    with open(args.misses, encoding="utf-8") as misses:
        matches = [MISS.match(line.rstrip("\n")) for line in misses]
    return {(m.group(2), m.group(6)) for m in matches
            if m and m.group(1) == args.set and int(m.group(5)) >= 100}


def report_shared_words(args, paragraphs, translations):
    """How many of a paragraph's words the other two languages' catalogues use too: text with
    no word of its own is told apart only by how often each language uses its words."""
    words = {}
    for language in LANGUAGES:
        words[language] = {w.lower() for text in translations[language].values()
                           for w in re.findall(r"\w+", text)}
    missed = missed_texts(args)
    print("\nWords also in the other two languages' catalogues (these packages), by answer")
    for language in LANGUAGES:
        others = set().union(*(words[o] for o in LANGUAGES if o != language))
        for name, wanted in (("missed", True), ("right", False)):
            shares, none_own = [], 0
            for tag, _, text in paragraphs:
                if tag != language or ((tag, text) in missed) != wanted:
                    continue
                found = [w.lower() in others for w in re.findall(r"\w+", text) if not w.isdigit()]
                shares.append(sum(found) / max(1, len(found)))
                none_own += all(found)
            if shares:
                print(f"{language} {name:6} {len(shares):3} paragraphs: median "
                      f"{100 * statistics.median(shares):.0f} % of words shared, "
                      f"{none_own} with no word of their own")


if __name__ == "__main__":
    main()

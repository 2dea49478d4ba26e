#!/usr/bin/env python3
"""Writes src/prediction/seed/<language>.tsv: how often words are used, to rank the word list's
words before anything is learned.

The counts come from text Debian installs that is not the prediction bench's (the bench uses
debian-handbook): the programs' message catalogues (/usr/share/locale/*/LC_MESSAGES/*.mo;
English from their message ids, German from the German translations) and the fortune
cookies of fortunes-min, fortunes and fortunes-de, which are closer to speech.

    sudo apt-get install fortunes-min fortunes fortunes-de
    python3 bench/prediction/make_seed_frequencies.py src/prediction/seed

A word is kept when the word list has it or it was met at least MIN_COUNT times; the TOP
most used are written in the word list's form that was used most.
"""

import collections
import glob
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "language"))
from make_real_corpus import read_mo, MARKUP, DIRECTIVE, ACCELERATOR  # noqa: E402

MIN_COUNT = 3
TOP = 20000
NAME_SHARE = 10
WORD = re.compile(r"[^\W\d_]+(?:'[^\W\d_]+)*")
LISTS = {"en": "/usr/share/dict/american-english", "de": "/usr/share/dict/ngerman"}
FORTUNES = {"en": "/usr/share/games/fortunes", "de": "/usr/share/games/fortunes/de"}


def catalogue_texts(language):
    seen = set()
    for path in sorted(glob.glob("/usr/share/locale/*/LC_MESSAGES/*.mo")):
        locale = path.split("/")[4]
        german = locale.split("_")[0].split("@")[0] == "de"
        if language == "de" and not german:
            continue
        for msgid, msgstr in read_mo(path):
            if not msgid or not msgstr:
                continue  # the header, or a message not translated
            raw = msgstr if language == "de" else msgid
            # Plural forms are separated by NUL; the same English message is in every
            # language's catalogue and counts once.
            for part in raw.split(b"\0"):
                key = (os.path.basename(path), part)
                if key in seen:
                    continue
                seen.add(key)
                yield part.decode("utf-8", "replace")


def fortune_texts(language):
    folder = FORTUNES[language]
    if not os.path.isdir(folder):
        print(f"{folder} missing: install the fortunes packages", file=sys.stderr)
        return
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path) and not name.endswith((".dat", ".u8")) and "." not in name:
            with open(path, encoding="utf-8", errors="replace") as text:
                yield text.read()


def words_of(text):
    text = MARKUP.sub(" ", text)
    text = DIRECTIVE.sub(" ", text)
    text = ACCELERATOR.sub("", text).replace("\u2019", "'")
    return WORD.findall(text)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "src/prediction/seed"
    for language in ("en", "de"):
        listed = collections.defaultdict(set)
        with open(LISTS[language], encoding="utf-8") as word_list:
            for line in word_list:
                form = line.strip()
                if form:
                    listed[form.lower()].add(form)
        counts = collections.Counter()
        forms = collections.defaultdict(collections.Counter)
        sources = [("catalogues", catalogue_texts(language)),
                   ("fortunes", fortune_texts(language))]
        for _, texts in sources:
            for text in texts:
                for word in words_of(text):
                    key = word.lower()
                    counts[key] += 1
                    forms[key][word] += 1
        kept = [(count, key) for key, count in counts.items()
                if len(key) > 1 or key in listed]
        kept = [(c, k) for c, k in kept if k in listed or c >= MIN_COUNT]
        kept.sort(key=lambda e: (-e[0], e[1]))
        with open(os.path.join(out, language + ".tsv"), "w", encoding="utf-8") as tsv:
            fortunes = "fortunes-de" if language == "de" else "fortunes-min, fortunes"
            tsv.write(f"# How often words are used, {language}: the message catalogues in "
                      f"/usr/share/locale and the fortune cookies of {fortunes}.\n"
                      "# Made by: python3 bench/prediction/"
                      "make_seed_frequencies.py src/prediction/seed\n")
            for count, key in kept[:TOP]:
                # Of the list's forms the one used most ("will", not the name "Will"; "I").
                choices = listed.get(key) or forms[key].keys()
                form = max(sorted(choices), key=lambda f: (forms[key][f], f == key))
                # An English name (capitalised in the list only) must not crowd out common
                # words: catalogues name programs and fortunes name people often.
                if language == "en" and key in listed and key not in listed[key] and \
                        not re.fullmatch(r"I('\w+)?", form):
                    count = max(1, count // NAME_SHARE)
                tsv.write(f"{form}\t{count}\n")
        print(language, len(counts), "words met,", min(TOP, len(kept)), "written")


if __name__ == "__main__":
    main()

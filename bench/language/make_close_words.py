#!/usr/bin/env python3
"""Writes src/language/CloseWords.inc: for each group of close languages, the words whose
frequency tells its languages apart, with smoothed log-probabilities, learned from translated
software messages that neither half of real_corpus.tsv uses.

The messages come from the .mo files of TRAIN_PACKAGES (none of them is in
make_real_corpus.py's PACKAGES, so "tune" and "held-out" stay untouched), unpacked into a
folder rather than installed:

    mkdir -p /tmp/close-words && cd /tmp/close-words
    apt-get download $(python3 make_close_words.py --packages)
    for deb in *.deb; do dpkg-deb -x "$deb" root; done
    python3 make_close_words.py /tmp/close-words/root [OUTPUT]

With --dev FILE, a quarter of the catalogues (by a CRC of their name) is left out of the table
and its paragraphs of 100–1,000 characters written to FILE as real_corpus.tsv's lines (part
"dev"), so margins and rules can be compared on text that neither the table nor real_corpus.tsv
saw.

A message left untranslated, or whose text is a paragraph of real_corpus.tsv, is skipped; each
text counts once however many catalogues hold it. Serbian Cyrillic is read in Latin letters too.
For a group, each word's weight for a language is log((count + ALPHA) / (words + ALPHA * V)),
centred on the group's mean, and its bias 0; only words seen MIN_COUNT times whose weights
spread by MIN_SPREAD or more are kept, the PER_GROUP most frequent of them.

With --logistic, the groups in LOGISTIC (Croatian, Bosnian, Serbian, Slovenian) get a
logistic regression's weights and biases instead (close_words_logistic.py: L2, ITERATIONS) over
their LOGISTIC words seen most often, at least MIN_COUNT times; that needs python3-numpy and
python3-scipy. It did better on "dev" but not on every real Bosnian test sentence
(bench/README.md), so the committed table is naive Bayes'.
"""
import glob
import math
import os
import random
import re
import sys
import textwrap
import zlib
from collections import Counter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_real_corpus import ACCELERATOR, DIRECTIVE, MARKUP, cleaned, read_mo  # noqa: E402

# Debian 12 packages whose catalogues hold many messages in the close languages.
TRAIN_PACKAGES = """
libreoffice-l10n-bs libreoffice-l10n-hr libreoffice-l10n-sr libreoffice-l10n-sl
libreoffice-l10n-cs libreoffice-l10n-sk libreoffice-l10n-da libreoffice-l10n-nb
libreoffice-l10n-sv libreoffice-l10n-es libreoffice-l10n-pt libreoffice-l10n-pt-br
libreoffice-l10n-ca libreoffice-l10n-it libreoffice-l10n-id vlc-l10n gimp-data inkscape evolution-common
gnome-shell-common
""".split()

# Group name → its languages, each with the locale folders that hold it. The order is the
# order of the weights in the table.
GROUPS = {
    "southSlavic": [("hr", ["hr"]), ("bs", ["bs"]), ("sr", ["sr@latin", "sr"]), ("sl", ["sl"])],
    "czechSlovak": [("cs", ["cs"]), ("sk", ["sk"])],
    "scandinavian": [("da", ["da"]), ("nb", ["nb"]), ("sv", ["sv"])],
    "romance": [("es", ["es"]), ("pt", ["pt", "pt_BR"]), ("ca", ["ca"]), ("it", ["it"])],
    "malay": [("id", ["id"]), ("ms", ["ms"])],
}
ALPHA = 0.5
MIN_COUNT = 4
MIN_SPREAD = 1.0
PER_GROUP = 3000
# --logistic: the groups learned discriminatively, with their number of words: where naive
# Bayes still errs on "dev" (the other tables name every "dev" paragraph right). L2 and
# ITERATIONS chosen on "dev".
LOGISTIC = {"southSlavic": 10000}
L2 = 1e-7
ITERATIONS = 300
DEV_PER_LANGUAGE = 100

SERBIAN_LATIN = dict(zip(
    "абвгдђежзијклљмнњопрстћуфхцчџш",
    ["a", "b", "v", "g", "d", "đ", "e", "ž", "z", "i", "j", "k", "l", "lj", "m", "n", "nj", "o",
     "p", "r", "s", "t", "ć", "u", "f", "h", "c", "č", "dž", "š"]))


def latin(text):
    out = []
    for c in text:
        lower = c.lower()
        if lower in SERBIAN_LATIN:
            letters = SERBIAN_LATIN[lower]
            out.append(letters if c == lower else letters[0].upper() + letters[1:])
        else:
            out.append(c)
    return "".join(out)


def words(text):
    """The words as LanguageIdentifier's forEachWord takes them: runs of letters, lower case."""
    return [w.lower() for w in re.findall(r"[^\W\d_]+", text)]


def is_dev(path):
    """Whether a catalogue is kept for checking the table (--dev) rather than learned from."""
    return zlib.crc32(os.path.basename(path).encode()) % 4 == 0


def messages(root, locale, corpus, dev=None):
    """The distinct translated texts of a locale under root; with dev, those of the
    catalogues is_dev() keeps apart go to dev as (domain, paragraph) instead."""
    texts = set()
    patterns = [f"{root}/usr/share/locale/{locale}/LC_MESSAGES/*.mo",
                f"{root}/usr/lib/libreoffice/program/resource/{locale}/LC_MESSAGES/*.mo"]
    for path in sorted(p for pattern in patterns for p in glob.glob(pattern)):
        pairs = read_mo(path)
        apart = dev is not None and is_dev(path)
        for message_id, translation in pairs:
            if not message_id or not translation:
                continue
            original = message_id.split(b"\0")[0]
            text = translation.split(b"\0")[0]
            if text == original:
                continue
            text = text.decode("utf-8", "replace")
            paragraph = cleaned(text)
            if paragraph in corpus:
                continue
            if apart:
                if paragraph:
                    dev.add((os.path.basename(path)[:-3], paragraph))
                continue
            text = MARKUP.sub(" ", text)
            text = DIRECTIVE.sub(" ", text)
            text = ACCELERATOR.sub("", text).replace("~", "")
            texts.add(re.sub(r"\s+", " ", text).strip())
    return texts


def main():
    if "--packages" in sys.argv:
        print(" ".join(TRAIN_PACKAGES))
        return
    here = os.path.dirname(os.path.abspath(__file__))
    arguments = sys.argv[1:]
    dev_out = None
    logistic = {}
    if "--logistic" in arguments:
        arguments.remove("--logistic")
        logistic = LOGISTIC
    if "--dev" in arguments:
        at = arguments.index("--dev")
        dev_out = arguments[at + 1]
        del arguments[at:at + 2]
    root = arguments[0]
    out = arguments[1] if len(arguments) > 1 else os.path.join(
        here, "..", "..", "src", "language", "CloseWords.inc")
    corpus = set()
    with open(os.path.join(here, "real_corpus.tsv"), encoding="utf-8") as file:
        for line in file:
            corpus.add(line.rstrip("\n").split("\t")[3])

    lines = ["// Generated by bench/language/make_close_words.py; do not edit. Remake with:"]
    lines += textwrap.wrap(" ".join(TRAIN_PACKAGES), 96, initial_indent="//   apt-get download ",
                           subsequent_indent="//       ")
    lines += [
        "//   for deb in *.deb; do dpkg-deb -x \"$deb\" root; done",
        "//   python3 bench/language/make_close_words.py root",
        f"// ALPHA {ALPHA}, MIN_COUNT {MIN_COUNT}, MIN_SPREAD {MIN_SPREAD}, "
        f"PER_GROUP {PER_GROUP}.",
    ]
    if logistic:
        lines[-2] = lines[-2] + " --logistic"
        lines.append(f"// Logistic regression: {logistic}, L2 {L2}, ITERATIONS {ITERATIONS}.")
    dev_lines = []
    for group, languages in GROUPS.items():
        counts, texts_by_language = [], []
        for tag, locales in languages:
            texts = set()
            dev = set() if dev_out else None
            for locale in locales:
                found = messages(root, locale, corpus, dev)
                texts |= {latin(t) for t in found} if locale == "sr" else found
            if dev:
                # Serbian in Latin letters only: the table is for Latin text.
                chosen = sorted(d for d in dev if tag != "sr" or not re.search("[а-я]", d[1]))
                random.Random(tag).shuffle(chosen)
                dev_lines += [f"{tag}\tdev\t{d}\t{t}\n" for d, t in sorted(chosen[:DEV_PER_LANGUAGE])]
            counter = Counter(w for t in texts for w in words(t))
            counts.append(counter)
            texts_by_language.append(sorted(texts))
            lines.append(f"// {tag}: {len(texts)} messages, {sum(counter.values())} words")
        if group in logistic:
            kept, bias = logistic_table(texts_by_language, counts, logistic[group])
        else:
            kept, bias = naive_bayes_table(counts, PER_GROUP), [0.0] * len(languages)
        # Sorted by UTF-16 code units, as the identifier searches them.
        kept.sort(key=lambda k: k[1].encode("utf-16-be"))
        tags = ", ".join(tag for tag, _ in languages)
        name = group[0].upper() + group[1:]
        lines.append(f"// {tags}: {len(kept)} words")
        lines.append(f"constexpr float k{name}Bias[] = {{{', '.join(f'{b:.3f}f' for b in bias)}}};")
        lines.append(f"const CloseWord k{name}Words[] = {{")
        for _, word, weights in kept:
            values = ", ".join(f"{w:.3f}f" if group in logistic else f"{w:.2f}f" for w in weights)
            lines.append(f'    {{u"{word}", {{{values}}}}},')
        lines.append("};")
    with open(out, "w", encoding="utf-8") as file:
        file.write("\n".join(lines) + "\n")
    if dev_out:
        with open(dev_out, "w", encoding="utf-8") as file:
            file.writelines(dev_lines)


def naive_bayes_table(counts, per_group):
    """(count, word, weights) of the telling words: naive Bayes log-probabilities, centred."""
    vocabulary = set().union(*counts)
    totals = [sum(c.values()) for c in counts]
    kept = []
    for word in vocabulary:
        seen = [c[word] for c in counts]
        if sum(seen) < MIN_COUNT:
            continue
        weights = [math.log((n + ALPHA) / (total + ALPHA * len(vocabulary)))
                   for n, total in zip(seen, totals)]
        if max(weights) - min(weights) < MIN_SPREAD:
            continue
        mean = sum(weights) / len(weights)
        kept.append((sum(seen), word, [w - mean for w in weights]))
    kept.sort(key=lambda k: (-k[0], k[1]))
    return kept[:per_group]


def logistic_table(texts_by_language, counts, per_group):
    """(count, word, weights) of the per_group most frequent words, and the biases, from a
    logistic regression over them."""
    from close_words_logistic import train

    total = Counter()
    for counter in counts:
        total.update(counter)
    frequent = sorted((w for w, c in total.items() if c >= MIN_COUNT), key=lambda w: (-total[w], w))
    vocabulary = frequent[:per_group]
    weights, bias = train(texts_by_language, vocabulary, words, L2, ITERATIONS)
    return [(total[w], w, list(weights[i])) for i, w in enumerate(vocabulary)], list(bias)


if __name__ == "__main__":
    main()

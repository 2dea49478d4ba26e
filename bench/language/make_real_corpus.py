#!/usr/bin/env python3
"""Writes real_corpus.tsv: published translations nobody on this project wrote, for
language_bench. One paragraph a line: tag<TAB>part<TAB>source<TAB>paragraph.

The text is the translated messages of free software as Debian installs them
(/usr/share/locale/<locale>/LC_MESSAGES/<domain>.mo, read here without any library), and the
English originals (the messages' ids). Only messages of 100–1,000 characters are kept, with
format directives, markup, accelerators and line breaks taken out; a message that is mostly
options, paths or code, or that was left in English (by English function words, no classifier
is asked), is dropped. A text found in more than one place is kept once.

part is "tune" or "held-out" by the message catalogue's domain (a CRC of its name), so the
two halves share no package: tune the identifier on one and check on the other. Each language
gets at most PER_PART paragraphs in each half, picked at random with a fixed seed.

The messages come from the packages in PACKAGES, and only from them, so that the same packages
give the same corpus (`python3 make_real_corpus.py --packages` prints the apt-get line). Their licences are
free (GPL, LGPL, MIT and the like); the source column names the catalogue each line is from.
"""
import codecs
import glob
import os
import random
import re
import struct
import subprocess
import sys
import zlib

# Debian 12 packages whose message catalogues make the corpus; only theirs are read.
PACKAGES = """
adduser appstream apt at-spi2-common bash binutils-common coreutils diffutils dpkg findutils
gettext gettext-base git gnucobol3 gnupg-l10n grep gsettings-desktop-schemas help2man
libapt-pkg6.0 libc-l10n libdpkg-perl libelf1 libgdk-pixbuf2.0-common libglib2.0-data
libgstreamer-plugins-base1.0-0 libgstreamer1.0-0 libgtk2.0-common libidn2-0 libpq5 login m4
make man-db packagekit postgresql-15 postgresql-client-15 procps psmisc pulseaudio
python-apt-common sed software-properties-common systemd tar wget xz-utils
""".split()

# Locale folder → espeak-ng's tag. Languages with an espeak-ng voice and enough messages.
LOCALES = {
    "bg": "bg", "bs": "bs", "ca": "ca", "cs": "cs", "da": "da", "de": "de", "el": "el",
    "eo": "eo", "es": "es", "et": "et", "eu": "eu", "fi": "fi", "fr": "fr", "ga": "ga",
    "hr": "hr", "hu": "hu", "id": "id", "it": "it", "lt": "lt", "lv": "lv", "ms": "ms",
    "nb": "nb", "nl": "nl", "pl": "pl", "pt": "pt", "pt_BR": "pt", "ro": "ro", "ru": "ru",
    "sk": "sk", "sl": "sl", "sr": "sr", "sr@latin": "sr", "sv": "sv", "tr": "tr", "uk": "uk",
    "vi": "vi",
}
# Sampled apart from the rest of their language: Serbian in Latin script, which is the one
# close to Croatian and Bosnian.
SAMPLED_APART = {"sr@latin"}
PER_PART = 40
SEED = 20241216
MIN_LENGTH, MAX_LENGTH = 100, 1000
# Catalogues that are lists of names (countries, languages, scripts, currencies), not prose.
SKIPPED_DOMAINS = re.compile(r"^iso_|^xkeyboard-config$|^gtk20-properties$")

ENGLISH_WORDS = set("""
the and of is that with this are not you will can from which have has be should must been
was were would could your there their these those when what where into than then only
""".split())


def read_mo(path):
    """The (id, translation) pairs of a compiled message catalogue, as bytes."""
    data = open(path, "rb").read()
    if len(data) < 20:
        return []
    order = "<" if struct.unpack("<I", data[:4])[0] == 0x950412DE else ">"
    _, count, ids, strs = struct.unpack(order + "4I", data[4:20])
    pairs = []
    for i in range(count):
        id_length, id_at = struct.unpack(order + "2I", data[ids + 8 * i:ids + 8 * i + 8])
        str_length, str_at = struct.unpack(order + "2I", data[strs + 8 * i:strs + 8 * i + 8])
        pairs.append((data[id_at:id_at + id_length], data[str_at:str_at + str_length]))
    return pairs


DIRECTIVE = re.compile(r"%(\d+\$)?[-+ #0']*(\*|\d+)?(\.(\*|\d+))?(hh|h|ll|l|L|q|j|z|t)?"
                       r"[diouxXeEfFgGcsSpn%]|%\([a-z_]+\)[sd]|\$\{?[A-Za-z_]+\}?|\{[A-Za-z_0-9]*\}|"
                       r"%[A-Za-z_]+%|@[A-Za-z_]+@")
MARKUP = re.compile(r"<[^<>]{1,80}>|&[a-z]+;|&#\d+;")
ACCELERATOR = re.compile(r"(?<!\w)[_&](?=\w)")


def cleaned(text):
    """The message as a paragraph would read, or None when it is not prose."""
    text = MARKUP.sub(" ", text)
    text = DIRECTIVE.sub(" ", text)
    text = ACCELERATOR.sub("", text)
    text = re.sub(r"\s+", " ", text).strip()
    if not MIN_LENGTH <= len(text) <= MAX_LENGTH:
        return None
    words = text.split()
    # Options, paths, variables, identifiers and code.
    technical = sum(1 for w in words
                    if re.search(r"^-|[/\\=_{}\[\]<>|#]|\w\.\w|\d", w) or
                    (re.search(r"[a-z][A-Z]", w) is not None))
    if words[0].startswith("-") or technical > 0.15 * len(words):
        return None
    letters = sum(1 for c in text if c.isalpha())
    if letters < 0.75 * len(text.replace(" ", "")):
        return None
    return text


def english_share(text):
    words = re.findall(r"[a-z]+", text.lower())
    return sum(1 for w in words if w in ENGLISH_WORDS) / max(1, len(words))


def main():
    if "--packages" in sys.argv:
        print("apt-get install --no-install-recommends " + " ".join(PACKAGES))
        return
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__),
                                                            "real_corpus.tsv")
    listed = subprocess.run(["dpkg-query", "-L"] + PACKAGES, capture_output=True, text=True)
    catalogues = {line for line in listed.stdout.splitlines() if line.endswith(".mo")}
    missing = [p for p in PACKAGES if f"package '{p}' is not installed" in listed.stderr]
    if missing:
        print("not installed (see --packages): " + " ".join(missing), file=sys.stderr)
    found = {}  # (tag, text) → the domains it is in
    for locale, tag in sorted(LOCALES.items()):
        for path in sorted(glob.glob(f"/usr/share/locale/{locale}/LC_MESSAGES/*.mo")):
            domain = os.path.basename(path)[:-3]
            if path not in catalogues or SKIPPED_DOMAINS.search(domain):
                continue
            pairs = read_mo(path)
            header = dict(pairs).get(b"", b"").decode("ascii", "replace")
            charset = re.search(r"charset=([-\w]+)", header)
            try:
                codec = codecs.lookup(charset.group(1) if charset else "utf-8").name
            except LookupError:
                continue
            for message_id, translation in pairs:
                if not message_id:
                    continue  # the header
                # Plural forms are separated by NULs: the first is enough.
                original = message_id.split(b"\0")[0].decode("utf-8", "replace")
                text = cleaned(translation.split(b"\0")[0].decode(codec, "replace"))
                if text and english_share(text) < 0.08:
                    found.setdefault((tag, locale in SAMPLED_APART, text), set()).add(domain)
                english = cleaned(original)
                if english and english_share(english) >= 0.08:
                    found.setdefault(("en", False, english), set()).add(domain)

    rows = {}  # (tag, apart, part) → [(domain, text)]
    for (tag, apart, text), domains in found.items():
        parts = {"held-out" if zlib.crc32(d.encode()) % 2 else "tune" for d in domains}
        if len(parts) > 1:
            continue  # in both halves: keep them apart
        rows.setdefault((tag, apart, parts.pop()), []).append((min(domains), text))

    rng = random.Random(SEED)
    lines = []
    for (tag, apart, part) in sorted(rows):
        chosen = sorted(rows[(tag, apart, part)])
        rng.shuffle(chosen)
        for domain, text in sorted(chosen[:PER_PART]):
            lines.append(f"{tag}\t{part}\t{domain}\t{text}\n")
    with open(out, "w", encoding="utf-8") as file:
        file.writelines(lines)
    counts = {}
    for (tag, apart, part), chosen in rows.items():
        counts.setdefault(tag + " (apart)" * apart, []).append(
            f"{part} {min(len(chosen), PER_PART)}/{len(chosen)}")
    for tag in sorted(counts):
        print(tag, ", ".join(sorted(counts[tag])), file=sys.stderr)


if __name__ == "__main__":
    main()

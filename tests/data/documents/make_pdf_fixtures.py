#!/usr/bin/env python3
"""Writes the small PDF fixtures of tests/documents by hand, since Qt's PDF writer makes no
outline: two-chapters.pdf (two pages, an outline of two chapters, a repeated header, page
numbers as footers, a word hyphenated at a line end, letters beyond ASCII), and with qpdf
(Debian's qpdf) its encrypted copies: encrypted.pdf (open password "secret") and
copy-protected.pdf (no open password; copying forbidden).

Run from anywhere: python3 tests/data/documents/make_pdf_fixtures.py
"""
import os
import shutil
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))

# Helvetica in WinAnsiEncoding, with the two letters it lacks in unused codes.
EXTRA = {"Ł": 0x81, "ź": 0x8D}


def pdf_string(text):
    out = bytearray()
    for ch in text:
        out += bytes([EXTRA[ch]]) if ch in EXTRA else ch.encode("cp1252")
    out = out.replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)")
    return b"(" + bytes(out) + b")"


def page_content(lines):
    """lines: (font, size, x, y, text), y from the page's bottom."""
    out = b""
    for font, size, x, y, text in lines:
        out += b"BT /%s %d Tf %d %d Td %s Tj ET\n" % (font.encode(), size, x, y, pdf_string(text))
    return out


def build(pages, outline, title):
    """pages: list of line lists; outline: (title, page index)."""
    objects = {}
    catalog, pages_id, font1, font2, encoding, info = 1, 2, 3, 4, 5, 6
    next_id = 7
    page_ids = []
    for lines in pages:
        page_id, content_id = next_id, next_id + 1
        next_id += 2
        page_ids.append(page_id)
        stream = page_content(lines)
        objects[content_id] = b"<< /Length %d >>\nstream\n%sendstream" % (len(stream), stream)
        objects[page_id] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                            b"/Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> "
                            b"/Contents %d 0 R >>" % content_id)
    outlines_id = next_id
    item_ids = list(range(outlines_id + 1, outlines_id + 1 + len(outline)))
    objects[outlines_id] = b"<< /Type /Outlines /First %d 0 R /Last %d 0 R /Count %d >>" % (
        item_ids[0], item_ids[-1], len(item_ids))
    for i, (name, page) in enumerate(outline):
        links = b""
        if i > 0:
            links += b" /Prev %d 0 R" % item_ids[i - 1]
        if i + 1 < len(item_ids):
            links += b" /Next %d 0 R" % item_ids[i + 1]
        objects[item_ids[i]] = (b"<< /Title %s /Parent %d 0 R%s /Dest [%d 0 R /XYZ 0 792 0] >>"
                                % (pdf_string(name), outlines_id, links, page_ids[page]))
    objects[catalog] = b"<< /Type /Catalog /Pages 2 0 R /Outlines %d 0 R >>" % outlines_id
    objects[pages_id] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (
        b" ".join(b"%d 0 R" % p for p in page_ids), len(page_ids))
    objects[encoding] = (b"<< /Type /Encoding /BaseEncoding /WinAnsiEncoding "
                         b"/Differences [129 /Lslash 141 /zacute] >>")
    for font_id, name in ((font1, b"Helvetica"), (font2, b"Helvetica-Bold")):
        objects[font_id] = (b"<< /Type /Font /Subtype /Type1 /BaseFont /%s /Encoding 5 0 R >>"
                            % name)
    objects[info] = b"<< /Title %s /Producer (make_pdf_fixtures.py) >>" % pdf_string(title)

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += b"%d 0 obj\n%s\nendobj\n" % (number, objects[number])
    xref = len(out)
    count = max(objects) + 1
    out += b"xref\n0 %d\n0000000000 65535 f \n" % count
    for number in range(1, count):
        out += b"%010d 00000 n \n" % offsets[number]
    out += b"trailer\n<< /Size %d /Root 1 0 R /Info 6 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        count, xref)
    return bytes(out)


def two_chapters():
    def frame(number):
        return [("F1", 9, 72, 750, "Travel Notes 2024, sheet %d" % number),
                ("F1", 10, 300, 40, "%d" % number)]
    first = frame(1) + [
        ("F2", 18, 72, 690, "First Chapter"),
        ("F1", 12, 72, 650, "Grüße aus Köln: the first chapter is continued here, with a"),
        ("F1", 12, 72, 635, "word that is hyphen-"),
        ("F1", 12, 72, 620, "ated at a line end."),
    ]
    second = frame(2) + [
        ("F2", 18, 72, 690, "Second Chapter"),
        ("F1", 12, 72, 650, "Łódź and Besançon close the second chapter."),
    ]
    return build([first, second], [("First Chapter", 0), ("Second Chapter", 1)], "Two Chapters")


def main():
    plain = os.path.join(HERE, "two-chapters.pdf")
    with open(plain, "wb") as f:
        f.write(two_chapters())
    qpdf = shutil.which("qpdf")
    if not qpdf:
        raise SystemExit("qpdf is needed for the encrypted fixtures: apt-get install qpdf")
    subprocess.run([qpdf, "--static-id", "--encrypt", "secret", "owner-secret", "256", "--",
                    plain, os.path.join(HERE, "encrypted.pdf")], check=True)
    subprocess.run([qpdf, "--static-id", "--encrypt", "", "owner-secret", "256", "--extract=n",
                    "--", plain, os.path.join(HERE, "copy-protected.pdf")], check=True)


if __name__ == "__main__":
    main()

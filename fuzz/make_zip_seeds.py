#!/usr/bin/env python3
"""Writes the seed corpora of the epub_reader and office_reader harnesses into
tests/data/fuzz/<harness>/: small EPUB, DOCX and ODT files, every part stored uncompressed so
that mutations reach the XML rather than the deflate stream."""
import pathlib
import zipfile

ROOT = pathlib.Path(__file__).resolve().parent.parent / "tests" / "data" / "fuzz"

DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>'
XHTML = (DECLARATION + '<html xmlns="http://www.w3.org/1999/xhtml" '
         'xmlns:epub="http://www.idpf.org/2007/ops"><head><title>t</title></head><body>{}</body></html>')
DOCTYPE = ('<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.1//EN" '
           '"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd">')
CONTAINER = ('<?xml version="1.0"?><container version="1.0" '
             'xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles><rootfile '
             'full-path="{}" media-type="application/oebps-package+xml"/></rootfiles></container>')


def opf(items, spine, toc=""):
    manifest = "".join(
        '<item id="{}" href="{}" media-type="{}"{}/>'.format(
            i, h, m, ' properties="{}"'.format(p) if p else "")
        for i, h, m, p in items)
    refs = "".join(f'<itemref idref="{i}"/>' for i in spine)
    toc_attribute = f' toc="{toc}"' if toc else ""
    return ('<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0">'
            '<metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Seed</dc:title>'
            f'</metadata><manifest>{manifest}</manifest><spine{toc_attribute}>{refs}</spine></package>')


def write(path, entries):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as archive:
        for name, content in entries:
            # A fixed time, so the files change only when their content does.
            archive.writestr(zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0)), content)


def epubs():
    folder = ROOT / "epub_reader"
    write(folder / "seed-epub3-nav.epub", [
        ("mimetype", "application/epub+zip"),
        ("META-INF/container.xml", CONTAINER.format("OPS/book.opf")),
        ("OPS/book.opf", opf([("nav", "nav.xhtml", "application/xhtml+xml", "nav"),
                              ("a", "text/a%20b.xhtml", "application/xhtml+xml", ""),
                              ("b", "b.xhtml", "application/xhtml+xml", "")], ["a", "b"])),
        ("OPS/nav.xhtml", XHTML.format(
            '<nav epub:type="toc"><ol><li><a href="text/a%20b.xhtml">One</a><ol><li>'
            '<a href="b.xhtml#x">One A</a></li></ol></li><li><span>Part</span><ol><li>'
            '<a href="b.xhtml#y">Two</a></li></ol></li></ol></nav>')),
        ("OPS/text/a b.xhtml", XHTML.format(
            '<h1>One</h1><p>Grüße aus <em>Köln</em>,<br/>und mehr.</p><ul><li>eins</li>'
            '<li>zwei</li></ul><script>x</script>')),
        ("OPS/b.xhtml", XHTML.format(
            '<div id="x"><p>Łódź</p></div><table><tr><td>cell</td><td id="y">two</td></tr>'
            '</table><blockquote>quote</blockquote>')),
    ])
    write(folder / "seed-epub2-ncx.epub", [
        ("mimetype", "application/epub+zip"),
        ("META-INF/container.xml", CONTAINER.format("content.opf")),
        ("META-INF/encryption.xml",
         '<encryption xmlns="urn:oasis:names:tc:opendocument:xmlns:container" '
         'xmlns:enc="http://www.w3.org/2001/04/xmlenc#"><enc:EncryptedData><enc:EncryptionMethod '
         'Algorithm="http://www.idpf.org/2008/embedding"/><enc:CipherData><enc:CipherReference '
         'URI="font.otf"/></enc:CipherData></enc:EncryptedData></encryption>'),
        ("content.opf", opf([("ncx", "toc.ncx", "application/x-dtbncx+xml", ""),
                             ("c1", "c1.html", "application/xhtml+xml", ""),
                             ("c2", "c2.html", "application/xhtml+xml", "")], ["c1", "c2"], "ncx")),
        ("toc.ncx", '<?xml version="1.0"?><ncx xmlns="http://www.daisy.org/z3986/2005/ncx/"><navMap>'
                    '<navPoint id="a"><navLabel><text>First</text></navLabel><content src="c1.html"/>'
                    '<navPoint id="b"><navLabel><text>Inner</text></navLabel><content src="c2.html#s"/>'
                    '</navPoint></navPoint></navMap></ncx>'),
        ("c1.html", XHTML.format('<h2>First</h2><p>hyphen&shy;ated&nbsp;text</p>').replace(
            DECLARATION, DECLARATION + DOCTYPE)),
        ("c2.html", XHTML.format('<p>before</p><h2><a name="s"/>Inner</h2><p>after</p>')),
    ])
    # HTML's entities under HTML's doctype and under none: the chapters are read twice.
    write(folder / "seed-html-entities.epub", [
        ("mimetype", "application/epub+zip"),
        ("META-INF/container.xml", CONTAINER.format("p.opf")),
        ("p.opf", opf([("a", "a.xhtml", "application/xhtml+xml", ""),
                       ("b", "b.xhtml", "application/xhtml+xml", "")], ["a", "b"])),
        ("a.xhtml", XHTML.format('<p>a&nbsp;b&mdash;c</p>').replace(
            DECLARATION, DECLARATION + "<!DOCTYPE html>")),
        ("b.xhtml", XHTML.format('<p id="x">d&hellip;&unknown;</p>')),
    ])


WORD = ('<?xml version="1.0" encoding="UTF-8"?><w:{0} xmlns:w="http://schemas.openxmlformats.org/'
        'wordprocessingml/2006/main" xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006">'
        '{1}</w:{0}>')
ODF = ('<?xml version="1.0"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:'
       'xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body>'
       '<office:text>{}</office:text></office:body></office:document-content>')


def office():
    folder = ROOT / "office_reader"
    write(folder / "seed-notes.docx", [
        ("[Content_Types].xml", "<Types/>"),
        ("docProps/core.xml", '<cp:coreProperties xmlns:cp="x" xmlns:dc="http://purl.org/dc/elements/1.1/">'
                              '<dc:title>Seed</dc:title></cp:coreProperties>'),
        ("word/styles.xml", WORD.format("styles",
            '<w:style w:styleId="K"><w:name w:val="heading 2"/></w:style><w:style w:styleId="L">'
            '<w:basedOn w:val="K"/></w:style><w:style w:styleId="M"><w:pPr><w:outlineLvl w:val="0"/>'
            '</w:pPr></w:style>')),
        ("word/footnotes.xml", WORD.format("footnotes",
            '<w:footnote w:type="separator" w:id="0"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>'
            '<w:footnote w:id="1"><w:p><w:r><w:t>note</w:t></w:r></w:p></w:footnote>')),
        ("word/document.xml", WORD.format("document",
            '<w:body><w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>Title</w:t></w:r></w:p>'
            '<w:p><w:pPr><w:pStyle w:val="L"/></w:pPr><w:r><w:t>Sub</w:t></w:r></w:p>'
            '<w:p><w:r><w:t xml:space="preserve">a </w:t><w:tab/><w:t>b</w:t><w:br/>'
            '<w:footnoteReference w:id="1"/></w:r></w:p><w:p><w:pPr><w:pStyle w:val="M"/></w:pPr>'
            '<w:r><mc:AlternateContent><mc:Choice><w:txbxContent><w:p><w:r><w:t>box</w:t></w:r></w:p>'
            '</w:txbxContent></mc:Choice><mc:Fallback><w:t>old</w:t></mc:Fallback></mc:AlternateContent>'
            '</w:r></w:p></w:body>')),
    ])
    write(folder / "seed-notes.odt", [
        ("mimetype", "application/vnd.oasis.opendocument.text"),
        ("META-INF/manifest.xml", '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:'
                                  'xmlns:manifest:1.0"><manifest:file-entry manifest:full-path="content.xml"/>'
                                  '</manifest:manifest>'),
        ("meta.xml", '<office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
                     'xmlns:dc="http://purl.org/dc/elements/1.1/"><office:meta><dc:title>Seed</dc:title>'
                     '</office:meta></office:document-meta>'),
        ("content.xml", ODF.format(
            '<text:h text:outline-level="1">Title</text:h><text:h text:outline-level="3">Deep</text:h>'
            '<text:p>a<text:s text:c="3"/>b<text:tab/>c<text:line-break/>d<text:note><text:note-citation>1'
            '</text:note-citation><text:note-body><text:p>note</text:p></text:note-body></text:note></text:p>'
            '<text:list><text:list-item><text:p>item</text:p></text:list-item></text:list>')),
    ])


if __name__ == "__main__":
    epubs()
    office()

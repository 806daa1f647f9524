#!/usr/bin/python3
"""Assembles the two release archives from built files: the Windows zip an author unpacks into the
simulator's folder, and the Linux bench as a tar.gz that runs wherever it is unpacked.

Both are reproducible: entries sorted, one fixed time (the commit's), fixed owners and modes, no
compression metadata of the machine (gzip's name and time). Two runs over the same built files give
the same bytes.

usage: make_dist.py --version V --commit C --date EPOCH --out DIR
                    --dll32 F --dll64 F --bench32 DIR --bench64 DIR --linux-bench F --linux-module F
                    --linux-platform F
  --bench32/--bench64 hold gaugebench.exe and dsound.dll of each Windows bench.

Needs Debian's python3-markdown (the guide is the author's pages of docs/guide/ and docs/reference/
as one HTML page).
"""
import argparse
import gzip
import hashlib
import html
import io
import os
import re
import subprocess
import sys
import tarfile
import time
import zipfile

import markdown

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# The packaging leaves nothing in the checkout, not even the imported module's bytecode.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "tools", "docs"))
import check_links  # noqa: E402  (the heading ids and link rules the docs check uses)

# The author's pages, in the guide's order: the author's guide, then the reference. The developer's
# guide (docs/develop/) never goes in; a page of docs/guide/ or docs/reference/ left out of this list
# fails the build, as does a link from these pages to any other file.
GUIDE_PAGES = [
    "docs/guide/install.md",
    "docs/guide/ini.md",
    "docs/guide/xml-gauges.md",
    "docs/guide/behaviour.md",
    "docs/guide/bench.md",
    "docs/guide/bench-gauges.md",
    "docs/guide/lint.md",
    "docs/guide/studio.md",
    "docs/guide/own-aircraft.md",
    "docs/reference/scenario.md",
    "docs/reference/commands.md",
    "docs/reference/exit-codes.md",
    "docs/reference/lint-codes.md",
    "docs/reference/variables.md",
    "docs/reference/aircraft.md",
    "docs/reference/units.md",
    "docs/reference/operators.md",
    "docs/reference/findings.md",
]
GUIDE_FOLDERS = ("docs/guide", "docs/reference")

# Inside the zip, everything of ours but the gauge DLL itself stays in one folder of its own, so that
# unpacking into a simulator's folder adds Gauges\soundgauge.dll and that folder, nothing else.
WIN_HOME = "SoundGauge"

X64_NOTE = """soundgauge.dll in this folder is the same sound gauge built as a 64-bit DLL.

It is for 64-bit simulators that kept the FSX gauge interface and its records (such as
Prepar3D v4 and later). It has been tested under wine64 with the project's own host, but
never in a simulator. FSX, FSX: Steam Edition and Prepar3D v1 to v3 need the 32-bit DLL,
Gauges\\soundgauge.dll at the top of this zip.
"""

BENCH_NOTE = """The gauge bench for Windows: gaugebench.exe runs the sound gauge offline, as the
simulator would, through a scenario (see Guide.html, "The gauge bench").

Keep the three files together: dsound.dll beside gaugebench.exe is the bench's own software
DirectSound, which renders the mix into a WAV file; soundgauge.dll is the module it runs.

  x86\\  the 32-bit bench with the product DLL (the one in Gauges\\)
  x64\\  the 64-bit bench with the 64-bit DLL

Try it from this folder:
  x86\\gaugebench.exe run ..\\examples\\demo\\demo.scn --out %TEMP%\\demo
"""


def fail(message):
    sys.exit("make_dist: " + message)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def crlf(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n")


def guide_pages():
    """The author's pages as (path from the checkout's top, Markdown text), in GUIDE_PAGES order."""
    present = sorted("%s/%s" % (folder, n) for folder in GUIDE_FOLDERS
                     for n in os.listdir(os.path.join(ROOT, folder)) if n.endswith(".md"))
    unlisted = sorted(set(present) - set(GUIDE_PAGES))
    if unlisted:
        fail("pages missing from GUIDE_PAGES: " + ", ".join(unlisted))
    pages = []
    for page in GUIDE_PAGES:
        with open(os.path.join(ROOT, page), encoding="utf-8") as f:
            pages.append((page, f.read()))
    return pages


def page_html(page, text, title_ids):
    """One page as HTML: its headings one level down (the guide's own title is the only h1), its
    links to the other author's pages made links inside the guide, any other relative link refused."""
    md = markdown.Markdown(extensions=["tables", "fenced_code", "toc"], output_format="html",
                           extension_configs={"toc": {"slugify": lambda value, _: check_links.slug(value)}})
    rendered = md.convert(text)

    def link(m):
        target = html.unescape(m.group(1))
        if check_links.external(target):
            return m.group(0)
        where, fragment = check_links.resolve(os.path.join(ROOT, page), target)
        other = os.path.relpath(where, ROOT).replace(os.sep, "/")
        if other not in title_ids:
            fail("%s links to %s, which is not one of the author's pages" % (page, target))
        return 'href="#%s"' % html.escape(fragment or title_ids[other])

    rendered = re.sub(r'href="([^"]*)"', link, rendered)
    # A table cell writes a pipe as \| (in code spans too), which Python-Markdown leaves escaped in code.
    rendered = rendered.replace("\\|", "|")
    return re.sub(r"<(/?)h([1-5])\b", lambda m: "<%sh%d" % (m.group(1), int(m.group(2)) + 1), rendered)


def guide_body():
    """The author's pages as one HTML body; every link inside it names an id it holds."""
    pages = guide_pages()
    title_ids = {}
    for page, text in pages:
        ids = check_links.heading_ids(text)
        if not ids:
            fail("%s has no title" % page)
        title_ids[page] = ids[0]
    body = "\n".join(page_html(page, text, title_ids) for page, text in pages)
    ids = re.findall(r'\bid="([^"]*)"', body)
    repeated = sorted({i for i in ids if ids.count(i) > 1})
    if repeated:
        fail("headings repeated across the author's pages: " + ", ".join(repeated))
    dangling = sorted(set(re.findall(r'href="#([^"]*)"', body)) - set(ids))
    if dangling:
        fail("links to no heading of the guide: " + ", ".join(dangling))
    return body


def guide_html(version, commit, contents):
    rendered = guide_body()
    items = "".join("<li><code>%s</code>: %s</li>\n" % (html.escape(p), html.escape(w)) for p, w in contents)
    return ("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<title>Sound gauge %s: author's guide</title>\n<style>\n"
            "body { font-family: Segoe UI, Helvetica, Arial, sans-serif; max-width: 60em; margin: 2em auto;"
            " padding: 0 1em; line-height: 1.45; }\n"
            "code, pre { font-family: Consolas, monospace; background: #f3f3f3; }\n"
            "pre { padding: .6em; overflow-x: auto; }\n"
            "table { border-collapse: collapse; } td, th { border: 1px solid #bbb; padding: .2em .5em;"
            " vertical-align: top; }\n</style>\n</head>\n<body>\n"
            "<h1>Sound gauge %s: author's guide</h1>\n"
            "<p>Release %s, built from commit <code>%s</code>. The gauge DLL's own version resource is "
            "3.9.1.0, the version of the module interface it implements.</p>\n"
            "<h2>What is in this package</h2>\n<ul>\n%s</ul>\n%s</body>\n</html>\n"
            % (version, version, version, html.escape(commit), items, rendered)).encode("utf-8")


def example_files():
    """Every file of examples/ as (path inside examples/, bytes), from git's list when there is one."""
    try:
        listed = subprocess.run(["git", "-C", ROOT, "ls-files", "-z", "examples"], check=True,
                                capture_output=True).stdout.decode("utf-8").split("\0")
        paths = [p for p in listed if p]
    except (OSError, subprocess.CalledProcessError):
        paths = [os.path.relpath(os.path.join(d, n), ROOT)
                 for d, _, names in os.walk(os.path.join(ROOT, "examples")) for n in names]
    if not paths:
        fail("no example files found")
    return sorted((os.path.relpath(p, "examples").replace(os.sep, "/"), read(os.path.join(ROOT, p)))
                  for p in paths)


def sums(files):
    lines = ["%s  %s\n" % (hashlib.sha256(data).hexdigest(), path)
             for path, (data, _) in sorted(files.items())]
    return "".join(lines).encode("ascii")


def write_zip(path, files, epoch):
    stamp = max(epoch, 315532800)  # zip times start in 1980
    when = tuple(time.gmtime(stamp)[:6])
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        for name in sorted(files):
            data, mode = files[name]
            info = zipfile.ZipInfo(name, date_time=when)
            info.create_system = 3  # Unix, so that unzip on Linux keeps the modes
            info.external_attr = (0o100000 | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data, compresslevel=9)
    with open(path, "wb") as f:
        f.write(buffer.getvalue())


def write_tar_gz(path, top, files, epoch):
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.GNU_FORMAT) as t:
        folders = set()
        for name in sorted(files):
            parts = name.split("/")[:-1]
            for i in range(len(parts)):
                folders.add("/".join(parts[: i + 1]))
        entries = [("", None)] + [(f, None) for f in folders] + [(n, files[n]) for n in files]
        for name, content in sorted(entries, key=lambda e: e[0]):
            info = tarfile.TarInfo(top + "/" + name if name else top)
            info.mtime = epoch
            info.uid = info.gid = 0
            info.uname = info.gname = ""
            if content is None:
                info.type = tarfile.DIRTYPE
                info.mode = 0o755
                t.addfile(info)
            else:
                data, mode = content
                info.size = len(data)
                info.mode = mode
                t.addfile(info, io.BytesIO(data))
    with open(path, "wb") as f:
        with gzip.GzipFile(filename="", mode="wb", fileobj=f, mtime=0, compresslevel=9) as g:
            g.write(raw.getvalue())


def main():
    a = argparse.ArgumentParser()
    for option in ("version", "commit", "out", "dll32", "dll64", "bench32", "bench64", "linux_bench",
                   "linux_module", "linux_platform"):
        a.add_argument("--" + option.replace("_", "-"), required=True)
    a.add_argument("--date", type=int, required=True, help="the archives' file time, seconds since 1970")
    o = a.parse_args()
    if not re.fullmatch(r"[0-9]+\.[0-9]+\.[0-9]+", o.version):
        fail("bad version " + o.version)
    os.makedirs(o.out, exist_ok=True)
    license_text = read(os.path.join(ROOT, "LICENSE")).decode("utf-8")
    changelog = read(os.path.join(ROOT, "CHANGELOG.md")).decode("utf-8")
    examples = example_files()

    # The Windows zip, laid out as a simulator's folder.
    h = WIN_HOME + "/"
    win = {
        "Gauges/soundgauge.dll": (read(o.dll32), 0o644),
        h + "x64/soundgauge.dll": (read(o.dll64), 0o644),
        h + "x64/README.txt": (crlf(X64_NOTE).encode("ascii"), 0o644),
        h + "bench/README.txt": (crlf(BENCH_NOTE).encode("ascii"), 0o644),
        h + "bench/x86/gaugebench.exe": (read(os.path.join(o.bench32, "gaugebench.exe")), 0o755),
        h + "bench/x86/dsound.dll": (read(os.path.join(o.bench32, "dsound.dll")), 0o644),
        h + "bench/x86/soundgauge.dll": (read(o.dll32), 0o644),
        h + "bench/x64/gaugebench.exe": (read(os.path.join(o.bench64, "gaugebench.exe")), 0o755),
        h + "bench/x64/dsound.dll": (read(os.path.join(o.bench64, "dsound.dll")), 0o644),
        h + "bench/x64/soundgauge.dll": (read(o.dll64), 0o644),
        h + "LICENSE.txt": (crlf(license_text).encode("utf-8"), 0o644),
        h + "CHANGELOG.txt": (crlf(changelog).encode("utf-8"), 0o644),
    }
    for path, data in examples:
        win[h + "examples/" + path] = (data, 0o644)
    win_contents = [
        ("Gauges\\soundgauge.dll", "the sound gauge for FSX and Prepar3D v1 to v3 (32-bit): the product"),
        (h.replace("/", "\\") + "x64\\", "the same gauge as a 64-bit DLL, untried in any simulator"),
        (h.replace("/", "\\") + "bench\\x86\\, bench\\x64\\", "the gauge bench for Windows, with the module"),
        (h.replace("/", "\\") + "examples\\", "an example INI file, XML gauge, aircraft, scenarios and sounds"),
        (h.replace("/", "\\") + "Guide.html", "this guide"),
        (h.replace("/", "\\") + "LICENSE.txt, CHANGELOG.txt", "the licence (MIT) and the changes"),
        (h.replace("/", "\\") + "SHA256SUMS", "the SHA-256 of every file above"),
    ]
    win[h + "Guide.html"] = (guide_html(o.version, o.commit, win_contents), 0o644)
    # Checked from the zip's top: sha256sum -c SoundGauge/SHA256SUMS
    win[h + "SHA256SUMS"] = (sums(win), 0o644)
    zip_path = os.path.join(o.out, "soundgauge-%s-windows.zip" % o.version)
    write_zip(zip_path, win, o.date)

    # The Linux bench, with the module beside the program (where it looks first).
    linux = {
        "gaugebench": (read(o.linux_bench), 0o755),
        "libsoundgauge.so": (read(o.linux_module), 0o755),
        "libsg_platform.so": (read(o.linux_platform), 0o755),
        "LICENSE": (license_text.encode("utf-8"), 0o644),
        "CHANGELOG.md": (changelog.encode("utf-8"), 0o644),
    }
    for path, data in examples:
        linux["examples/" + path] = (data, 0o755 if path.endswith(".py") else 0o644)
    linux_contents = [
        ("gaugebench", "the gauge bench for Linux (x86-64); needs libpugixml and libasound"),
        ("libsoundgauge.so", "the sound gauge module built for Linux, which the bench runs"),
        ("libsg_platform.so", "the bench's stand-ins of the Windows functions the module calls"),
        ("examples/", "an example INI file, XML gauge, aircraft, scenarios and sounds"),
        ("Guide.html", "this guide"),
        ("LICENSE, CHANGELOG.md", "the licence (MIT) and the changes"),
        ("SHA256SUMS", "the SHA-256 of every file above"),
    ]
    linux["Guide.html"] = (guide_html(o.version, o.commit, linux_contents), 0o644)
    linux["SHA256SUMS"] = (sums(linux), 0o644)
    top = "gaugebench-%s-linux-x86_64" % o.version
    tar_path = os.path.join(o.out, top + ".tar.gz")
    write_tar_gz(tar_path, top, linux, o.date)
    print(zip_path)
    print(tar_path)


if __name__ == "__main__":
    main()

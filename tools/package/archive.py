#!/usr/bin/env python3
"""Writes a release archive that depends on its files' contents alone, so that two runs from
the same commit give the same bytes: entries in sorted order, every time the given one, owner
and group root, modes 755 for folders and programs and 644 for the rest.

    archive.py zip|tar.gz OUT TOP EPOCH PATH...

Each PATH (a file or a folder, whole) goes into the archive under the folder TOP. OUT is
written beside its final name first and renamed when complete.
"""
import gzip
import os
import sys
import tarfile
import time
import zipfile


def entries(top, paths):
    """(name in the archive, path on disk) of every folder and file, sorted by name."""
    found = [(top, None)]

    for path in paths:
        base = os.path.basename(os.path.normpath(path))

        if os.path.isdir(path):
            for folder, folders, files in os.walk(path):
                inside = os.path.relpath(folder, path)
                prefix = f"{top}/{base}" if inside == "." else f"{top}/{base}/{inside}"
                found.append((prefix, None))
                found.extend((f"{prefix}/{name}", os.path.join(folder, name)) for name in files)
        else:
            found.append((f"{top}/{base}", path))

    return sorted(found)


def mode_of(path):
    return 0o755 if path is None or os.access(path, os.X_OK) else 0o644


def write_zip(out, items, epoch):
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # zip times start in 1980

    with zipfile.ZipFile(out, "w") as archive:
        for name, path in items:
            info = zipfile.ZipInfo(name + ("/" if path is None else ""), stamp)
            info.create_system = 3  # Unix, so that the modes below are read
            info.external_attr = ((0o040000 if path is None else 0o100000) | mode_of(path)) << 16

            if path is None:
                archive.writestr(info, b"")
            else:
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as data:
                    archive.writestr(info, data.read(), compresslevel=9)


def write_tar_gz(out, items, epoch):
    with open(out, "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=epoch, compresslevel=9) as zipped:
        with tarfile.open(fileobj=zipped, mode="w", format=tarfile.PAX_FORMAT) as archive:
            for name, path in items:
                info = tarfile.TarInfo(name)
                info.mtime = epoch
                info.mode = mode_of(path)
                info.uid = info.gid = 0
                info.uname = info.gname = "root"

                if path is None:
                    info.type = tarfile.DIRTYPE
                    archive.addfile(info)
                else:
                    info.size = os.path.getsize(path)
                    with open(path, "rb") as data:
                        archive.addfile(info, data)


def main():
    if len(sys.argv) < 6 or sys.argv[1] not in ("zip", "tar.gz"):
        print(__doc__, file=sys.stderr)
        return 2

    kind, out, top, epoch, paths = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5:]
    partial = out + ".partial"
    (write_zip if kind == "zip" else write_tar_gz)(partial, entries(top, paths), epoch)
    os.replace(partial, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())

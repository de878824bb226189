# Writes the small PNGs of each colour type that the image tests read.
import struct, zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)


def png(name, width, height, bits, colour_type, rows, extra=b""):
    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, bits, colour_type, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra
    data += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    with open(name, "wb") as f:
        f.write(data)


png("grey8.png", 2, 2, 8, 0, [bytes([0, 51]), bytes([204, 255])])
png("grey-alpha16.png", 2, 1, 16, 4, [struct.pack(">HHHH", 1000, 65535, 65535, 32768)])
png("palette-trns.png", 2, 1, 8, 3, [bytes([0, 1])],
    chunk(b"PLTE", bytes([255, 0, 0, 0, 0, 255])) + chunk(b"tRNS", bytes([255, 51])))
png("rgb8.png", 1, 1, 8, 2, [bytes([10, 20, 30])])

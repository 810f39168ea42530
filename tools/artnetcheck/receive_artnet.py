#!/usr/bin/env python3
"""Receives ArtTimeCode packets as a lighting desk locked to them would, and tells how late
they arrived against the blocks of the host that played them.

    receive_artnet.py receive ADDRESS SECONDS FPS MIN_PACKETS [SAVE_FILE]
        listens on ADDRESS, port 6454; checks that every packet is a whole ArtTimeCode and
        each label the one after the label before; with SAVE_FILE, writes a line per packet:
        its label and the kernel's receive stamp (wall-clock seconds). Exits 1 when the
        packets were too few, malformed or not continuous.
    receive_artnet.py lateness SAVED_FILE STAMPS_FILE FPS
        how late each packet arrived after the moment the host's blocks put its frame's
        start, from the block stamps the project's host writes (play --stamps); percentiles.

FPS is a non-drop rate (24, 25 or 30)."""
import socket
import struct
import sys
import time

# Linux's number for the option, which Python does not always name.
SO_TIMESTAMPNS = getattr(socket, "SO_TIMESTAMPNS", 35)


def label_of(packet, fps):
    frames, seconds, minutes, hours = packet[14], packet[15], packet[16], packet[17]
    return ((hours * 60 + minutes) * 60 + seconds) * fps + frames


def receive(address, seconds, fps, minimum, save_path=None):
    receiver = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    receiver.setsockopt(socket.SOL_SOCKET, SO_TIMESTAMPNS, 1)
    receiver.bind((address, 6454))
    receiver.settimeout(0.2)
    print(f"listening on {address}:6454", flush=True)

    received = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            packet, ancillary, _, _ = receiver.recvmsg(2048, 1024)
        except socket.timeout:
            continue
        if len(packet) != 19 or packet[:8] != b"Art-Net\0" or packet[8:10] != b"\x00\x97":
            print(f"not an ArtTimeCode packet: {packet.hex()}")
            return 1
        stamp = time.time()
        for level, kind, data in ancillary:
            if level == socket.SOL_SOCKET and kind == SO_TIMESTAMPNS:
                whole, nanoseconds = struct.unpack("qq", data[:16])
                stamp = whole + nanoseconds * 1e-9
        received.append((label_of(packet, fps), stamp))

    labels = [label for label, _ in received]
    gaps = [(a, b) for a, b in zip(labels, labels[1:]) if b != a + 1]
    print(f"{len(labels)} packets, labels {labels[0] if labels else '-'} to {labels[-1] if labels else '-'}, {len(gaps)} breaks")
    if gaps:
        print(f"first breaks: {gaps[:5]}")
    if save_path:
        with open(save_path, "w") as saved:
            saved.writelines(f"{label} {stamp:.6f}\n" for label, stamp in received)
    return 0 if len(labels) >= minimum and not gaps else 1


def lateness(saved_path, stamps_path, fps):
    blocks = [tuple(map(float, line.split())) for line in open(stamps_path) if line.strip()]
    late = []
    for line in open(saved_path):
        label, stamp = line.split()
        frame_start = int(label) / fps
        before = [b for b in blocks if b[1] <= frame_start]
        if not before:
            continue
        wall, host = before[-1]
        late.append((float(stamp) - (wall + frame_start - host)) * 1000.0)
    late.sort()
    if not late:
        print("no packet to measure")
        return 1
    at = lambda q: late[min(len(late) - 1, int(q * len(late)))]
    print(f"n={len(late)}  p50 {at(0.5):.3f} ms  p99 {at(0.99):.3f} ms  max {late[-1]:.3f} ms after the host reached the frame")
    return 0


if __name__ == "__main__":
    if len(sys.argv) >= 6 and sys.argv[1] == "receive":
        sys.exit(receive(sys.argv[2], float(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), sys.argv[6] if len(sys.argv) > 6 else None))
    if len(sys.argv) == 5 and sys.argv[1] == "lateness":
        sys.exit(lateness(sys.argv[2], sys.argv[3], int(sys.argv[4])))
    print(__doc__)
    sys.exit(2)

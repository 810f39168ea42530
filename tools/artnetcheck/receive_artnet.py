#!/usr/bin/env python3
"""Receives ArtTimeCode packets on one address, port 6454, for a number of seconds, and
checks them as a lighting desk locked to them would: every packet a whole ArtTimeCode, one
per frame of the rate given, each label the one after the label before.

    receive_artnet.py ADDRESS SECONDS FPS MIN_PACKETS

Prints what arrived; exits 1 when the packets were too few, malformed or not continuous."""
import socket
import sys
import time


def label_of(packet, fps):
    frames, seconds, minutes, hours = packet[14], packet[15], packet[16], packet[17]
    return ((hours * 60 + minutes) * 60 + seconds) * fps + frames


def main():
    address, seconds, fps, minimum = sys.argv[1], float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    receiver = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    receiver.bind((address, 6454))
    receiver.settimeout(0.2)
    print(f"listening on {address}:6454", flush=True)

    labels = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            packet = receiver.recv(2048)
        except socket.timeout:
            continue
        if len(packet) != 19 or packet[:8] != b"Art-Net\0" or packet[8:10] != b"\x00\x97":
            print(f"not an ArtTimeCode packet: {packet.hex()}")
            return 1
        labels.append(label_of(packet, fps))

    gaps = [(a, b) for a, b in zip(labels, labels[1:]) if b != a + 1]
    print(f"{len(labels)} packets, labels {labels[0] if labels else '-'} to {labels[-1] if labels else '-'}, {len(gaps)} breaks")
    if gaps:
        print(f"first breaks: {gaps[:5]}")
    return 0 if len(labels) >= minimum and not gaps else 1


if __name__ == "__main__":
    sys.exit(main())

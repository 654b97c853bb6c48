#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""An emulated DNIe behind the vpcd virtual reader driver of pcscd.

Connects to vpcd on localhost (the card side of the virtual reader), then
answers vpcd's control bytes and the card's APDUs until vpcd closes the
socket or the process is terminated. One generation per run, chosen on the
command line together with the ATR and the failure modes the tests need.

The cards' files hold real certificates, and the signing keys are RSA keys
made by the tests with openssl; the private operation is done here with
Python integers (RSASSA-PKCS1-v1_5 block of RFC 8017 section 9.2).
"""
import argparse
import hashlib
import re
import socket
import struct
import subprocess
import sys
import time

AID1 = bytes.fromhex("A0 00 00 00 77 01 00 70 0A 10 00 F1 00 00 01 00")
AID2 = bytes.fromhex("E8 28 BD 08 0F D2 50 47 65 6E 65 72 69 63")
AID3 = bytes.fromhex("A0 00 00 00 77 03 0C 60 00 00 00 FE 00 00 05 00")
DIGEST_INFO_SHA256 = bytes.fromhex("3031300D060960864801650304020105000420")

SW_OK = 0x9000
SW_EOF = 0x6282
SW_SECURITY = 0x6982
SW_BLOCKED = 0x6983
SW_CONDITIONS = 0x6985
SW_WRONG_DATA = 0x6A80
SW_NOT_FOUND = 0x6A82
SW_WRONG_P1P2 = 0x6A86
SW_REF_NOT_FOUND = 0x6A88
SW_INS = 0x6D00

# vpcd control messages (one byte)
CTRL_OFF, CTRL_ON, CTRL_RESET, CTRL_ATR = 0, 1, 2, 4

MAX_RETRIES = 3


def load_rsa_key(path):
    """(n, d) of a PEM RSA private key, read through `openssl rsa -text`."""
    text = subprocess.run(["openssl", "rsa", "-in", path, "-noout", "-text"],
                          check=True, capture_output=True, text=True).stdout

    def field(name):
        m = re.search(name + r":\s*\n((?:\s+[0-9a-f:]+\n)+)", text)
        return int(re.sub(r"[\s:]", "", m.group(1)), 16)
    return field("modulus"), field("privateExponent")


def rsa_sign_block(key, payload):
    """RSA private operation over the PKCS#1 v1.5 type 1 block of `payload`."""
    n, d = key
    k = (n.bit_length() + 7) // 8
    block = b"\x00\x01" + b"\xff" * (k - len(payload) - 3) + b"\x00" + payload
    return pow(int.from_bytes(block, "big"), d, n).to_bytes(k, "big")


class Generation:
    """Per generation: applications, files, PIN format, keys and algorithms."""

    def __init__(self, number, files):
        self.number = number
        sign, auth, ca = files["sign"], files["auth"], files["ca"]
        if number == 1:
            self.apps = {AID1: "df1"}
            self.efs = {"5015": {b"\x34\x02": sign, b"\x34\x01": auth, b"\x34\x03": ca}}
            self.pin_ref, self.pin_len = 0x04, 8
            self.keys = {0x02: "sign"}
        elif number == 2:
            self.apps = {AID2: "app2"}
            self.efs = {"app2": {b"\x00\x1d": sign, b"\x00\x1c": auth, b"\x00\x1b": ca}}
            self.pin_ref, self.pin_len = 0x81, 0
            self.keys = {0x81: "auth", 0x82: "sign"}
        else:
            self.apps = {AID3: "app3", AID2: "app2"}
            self.efs = {"app2": {b"\xce\x82": sign, b"\x00\x1c": auth, b"\x00\x1b": ca,
                                 b"\x00\x1d": sign}}
            self.pin_ref, self.pin_len = 0x03, 12
            self.keys = {0x82: "sign", 0x81: "auth", 0x83: "auth"}

    def mse_key(self, data):
        """The key reference of an MSE SET template, None when malformed."""
        if self.number == 1 and len(data) == 6 and data[:5] == b"\x80\x01\x11\x83\x01":
            return data[5]
        if self.number == 2 and len(data) == 6 and data[:5] == b"\x80\x01\x8a\x84\x01":
            return data[5]
        if self.number == 3 and len(data) == 6 and data[:2] == b"\x84\x01" \
                and data[3:] == b"\x80\x01\x42":
            return data[2]
        return None

    def pin_block(self, pin):
        return pin + b"\xff" * max(0, self.pin_len - len(pin))


class Card:
    def __init__(self, args):
        files = {name: open(f"{args.files}/{name}.der", "rb").read()
                 for name in ("sign", "auth", "ca")}
        if args.only_ca:
            files = {"sign": files["ca"], "auth": files["ca"], "ca": files["ca"]}
        self.gen = Generation(args.generation, files)
        self.atr = bytes.fromhex(args.atr)
        self.args = args
        keyfile = {"sign": "sign", "auth": "auth"}
        self.keys = {}
        for ref, role in self.gen.keys.items():
            name = "other" if args.mismatch else keyfile[role]
            self.keys[ref] = load_rsa_key(f"{args.files}/{name}.key")
        self.pin = args.pin.encode()
        self.retries = args.retries
        self.log = open(args.log, "a", buffering=1) if args.log else None
        self.verify_6c_sent = False
        self.reset()

    def reset(self):
        self.df = None          # selected application or DF
        self.ef = None          # content of the selected EF
        self.verified = False
        self.key = None
        self.pending = b""      # data waiting for GET RESPONSE

    # -- answers -----------------------------------------------------------
    def answer(self, data, sw=SW_OK, le=None):
        """Data with the status word, through 61xx chains in chain mode."""
        if self.args.chain61 and data:
            self.pending = data
            return b"", 0x6100 | (len(data) & 0xFF)
        return data, sw

    def get_response(self, le):
        want = le or 256
        chunk = self.pending[:min(want, 100)]
        self.pending = self.pending[len(chunk):]
        if self.pending:
            return chunk, 0x6100 | (len(self.pending) & 0xFF)
        return chunk, SW_OK

    # -- commands ----------------------------------------------------------
    def select(self, p1, p2, data):
        if p1 == 0x04:
            df = self.gen.apps.get(bytes(data))
            if df is None:
                return b"", SW_NOT_FOUND
            self.df, self.ef = df, None
            return b"", SW_OK
        fid = bytes(data)
        if self.gen.number == 1 and fid == b"\x3f\x00":
            self.df, self.ef = "mf", None
            return b"", SW_OK
        if self.gen.number == 1 and fid == b"\x50\x15" and self.df in ("mf", "df1", "5015"):
            self.df, self.ef = "5015", None
            return b"", SW_OK
        content = self.gen.efs.get(self.df, {}).get(fid)
        if content is None:
            return b"", SW_NOT_FOUND
        self.ef = content
        return b"", SW_OK

    def read(self, offset, le):
        if self.ef is None:
            return b"", SW_CONDITIONS
        want = le or 256
        rest = self.ef[offset:]
        if not rest:
            return b"", 0x6B00
        if len(rest) < want:
            if self.args.wrong_le:
                return b"", 0x6C00 | len(rest) if len(rest) < 256 else SW_OK
            return rest, SW_EOF
        return rest[:want], SW_OK

    def read_odd(self, data, le):
        if self.gen.number == 1:
            return b"", SW_INS
        if len(data) != 4 or data[0] != 0x54 or data[1] != 0x02:
            return b"", SW_WRONG_DATA
        offset = data[2] << 8 | data[3]
        if self.ef is None:
            return b"", SW_CONDITIONS
        content = self.ef[offset:offset + 252]
        if not content:
            return b"", 0x6B00
        header = b"\x53" + (bytes([len(content)]) if len(content) < 128
                            else b"\x81" + bytes([len(content)]))
        sw = SW_OK if offset + len(content) < len(self.ef) else SW_EOF
        return header + content, sw

    def verify(self, p2, data):
        if self.args.verify_6c and data and not self.verify_6c_sent:
            self.verify_6c_sent = True  # an odd card: "wrong Le" to a command without one
            return b"", 0x6C00
        if p2 != self.gen.pin_ref:
            return b"", SW_REF_NOT_FOUND
        if self.retries == 0:
            return b"", SW_BLOCKED
        if not data:  # ISO/IEC 7816-4 11.5.6: no data asks for the counter
            return b"", SW_OK if self.verified else 0x63C0 | self.retries
        if bytes(data) == self.gen.pin_block(self.pin):
            self.retries = MAX_RETRIES
            self.verified = True
            return b"", SW_OK
        self.verified = False
        self.retries -= 1
        return b"", SW_BLOCKED if self.retries == 0 else 0x63C0 | self.retries

    def mse(self, p1, p2, data):
        if p1 != 0x41 or p2 != 0xB6:
            return b"", SW_WRONG_P1P2
        ref = self.gen.mse_key(bytes(data))
        if ref is None:
            return b"", SW_WRONG_DATA
        if ref not in self.keys:
            return b"", SW_REF_NOT_FOUND
        self.key = ref
        return b"", SW_OK

    def pso(self, p1, p2, data):
        if p1 != 0x9E or p2 != 0x9A:
            return b"", SW_WRONG_P1P2
        if not self.verified:
            return b"", SW_SECURITY
        if self.key is None:
            return b"", SW_CONDITIONS
        payload = bytes(data)
        if self.gen.number == 3 and len(payload) == 32:
            payload = DIGEST_INFO_SHA256 + payload  # algorithm 42 adds the DigestInfo
        return self.answer(rsa_sign_block(self.keys[self.key], payload))

    def process(self, apdu):
        if len(apdu) < 4:
            return b"", 0x6700
        ins, p1, p2 = apdu[1], apdu[2], apdu[3]
        lc = apdu[4] if len(apdu) > 5 else 0
        data = apdu[5:5 + lc] if len(apdu) > 5 else b""
        le = apdu[5 + lc] if len(apdu) > 5 + lc else (apdu[4] if len(apdu) == 5 else None)
        if self.args.pace:
            return b"", SW_SECURITY
        if ins == 0xC0:
            return self.get_response(le)
        self.pending = b""
        if ins == 0xA4:
            return self.select(p1, p2, data)
        if ins == 0xB0:
            data, sw = self.read((p1 & 0x7F) << 8 | p2, le)
            return self.answer(data, sw) if sw in (SW_OK, SW_EOF) else (data, sw)
        if ins == 0xB1:
            return self.read_odd(data, le)
        if ins == 0x20:
            return self.verify(p2, data)
        if ins == 0x22:
            return self.mse(p1, p2, data)
        if ins == 0x2A:
            return self.pso(p1, p2, data)
        return b"", SW_INS

    def respond(self, apdu):
        data, sw = self.process(apdu)
        if self.log:
            shown = apdu[:4].hex().upper() if apdu[1:2] == b"\x20" else apdu.hex().upper()
            if apdu[1:2] == b"\x20" and self.args.verify_6c:
                # The PIN block only as a digest, and whether Le came after it.
                lc = apdu[4] if len(apdu) > 4 else 0
                block = bytes(apdu[5:5 + lc])
                le = apdu[5 + lc:].hex().upper() or "-"
                shown += f" block={hashlib.sha256(block).hexdigest()[:16]} le={le}"
            self.log.write(f"{shown} {sw:04X}\n")
        return data + struct.pack(">H", sw)


def connect(port, seconds=10.0):
    deadline = time.monotonic() + seconds
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=2)
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.05)


def receive(sock, size):
    data = b""
    while len(data) < size:
        # vpcd writes the length and the message separately: acknowledging
        # at once keeps Nagle's algorithm from holding the second write back
        # for a delayed ACK (40 ms per APDU otherwise).
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)
        chunk = sock.recv(size - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def serve(card, sock):
    sock.settimeout(None)
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    while True:
        header = receive(sock, 2)
        if header is None:
            return
        message = receive(sock, struct.unpack(">H", header)[0])
        if message is None:
            return
        if len(message) == 1:
            if message[0] == CTRL_ATR:
                sock.sendall(struct.pack(">H", len(card.atr)) + card.atr)
                if card.log:  # the tests wait for this card, not a stale one
                    card.log.write("# ATR\n")
            elif message[0] in (CTRL_ON, CTRL_RESET, CTRL_OFF):
                card.reset()
            continue
        reply = card.respond(message)
        sock.sendall(struct.pack(">H", len(reply)) + reply)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--generation", type=int, choices=(1, 2, 3), required=True)
    parser.add_argument("--atr", required=True, help="ATR in hexadecimal")
    parser.add_argument("--files", required=True, help="folder of make_card_files.sh")
    parser.add_argument("--pin", default="1234")
    parser.add_argument("--retries", type=int, default=MAX_RETRIES)
    parser.add_argument("--pace", action="store_true", help="answer 6982 to everything")
    parser.add_argument("--mismatch", action="store_true",
                        help="sign with a key that matches no certificate")
    parser.add_argument("--only-ca", action="store_true", help="every file holds the CA")
    parser.add_argument("--chain61", action="store_true", help="data through 61xx chains")
    parser.add_argument("--wrong-le", action="store_true", help="6Cxx for short reads")
    parser.add_argument("--verify-6c", action="store_true",
                        help="answer the first VERIFY with 6C00; log PIN blocks as digests")
    parser.add_argument("--log", help="append one line per APDU (VERIFY data left out)")
    args = parser.parse_args()
    card = Card(args)
    with connect(args.port) as sock:
        serve(card, sock)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A local RFC 3161 time-stamp server for tests, on 127.0.0.1 and a free port.

Tokens come from `openssl ts -reply` with a TSA key and certificate made in
--dir on first use (extendedKeyUsage critical timeStamping, issued by a test
CA). The path chooses the answer:

  /tsa      a good token            /rechazo  a rejection (PKIStatus 2)
  /huella   a token on another imprint
  /nonce    a token with another nonce
  /lento    a good token after --slow seconds
  /grande   200 KiB of nothing      /error    HTTP 500
  /auth     a good token for basic authentication ana:secreta, else 401
  GET /eco  "hola" as text/plain

With --tls the server speaks HTTPS with a certificate from a test CA
(tls-ca.pem in --dir); with --self-signed, with a certificate nobody issued.
The first line written to standard output is "PORT <n>". Every answer carries
X-Tsa-Ms, the time openssl took for the token. The server ends by itself after
--lifetime seconds.
"""
import argparse
import base64
import http.server
import os
import ssl
import subprocess
import sys
import tempfile
import threading
import time

TS_CONFIG = """\
[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
dir = {dir}
serial = {dir}/serial
crypto_device = builtin
signer_cert = {dir}/tsa.pem
certs = {dir}/tsa-ca.pem
signer_key = {dir}/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ordering = no
tsa_name = yes
ess_cert_id_chain = no
ess_cert_id_alg = sha256
"""


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def make_ca(d, name, subject):
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30",
        "-keyout", f"{d}/{name}.key", "-out", f"{d}/{name}.pem", "-subj", subject,
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")


def make_leaf(d, name, ca, subject, extensions):
    ext = f"{d}/{name}.ext"
    with open(ext, "w") as f:
        f.write(extensions)
    run("openssl", "req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", f"{d}/{name}.key",
        "-out", f"{d}/{name}.csr", "-subj", subject)
    run("openssl", "x509", "-req", "-in", f"{d}/{name}.csr", "-CA", f"{d}/{ca}.pem",
        "-CAkey", f"{d}/{ca}.key", "-CAcreateserial", "-days", "30", "-out", f"{d}/{name}.pem",
        "-extfile", ext)


def prepare(d):
    """Keys and certificates, made once per directory."""
    if os.path.exists(f"{d}/ready"):
        return
    # A TSA certificate put there beforehand (tsa.pem, tsa.key, tsa-ca.pem) is
    # kept: tests/revocation/pki_server.py issues one with revocation links.
    if not os.path.exists(f"{d}/tsa.pem"):
        make_ca(d, "tsa-ca", "/CN=Autoridad de pruebas de sellado/O=Pruebas")
        make_leaf(d, "tsa", "tsa-ca", "/CN=TSA de pruebas/O=Pruebas",
                  "extendedKeyUsage=critical,timeStamping\nkeyUsage=critical,digitalSignature\n")
    make_ca(d, "tls-ca", "/CN=CA TLS de pruebas")
    make_leaf(d, "server", "tls-ca", "/CN=127.0.0.1",
              "subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n")
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30",
        "-keyout", f"{d}/selfsigned.key", "-out", f"{d}/selfsigned.pem", "-subj", "/CN=127.0.0.1",
        "-addext", "subjectAltName=IP:127.0.0.1")
    with open(f"{d}/serial", "w") as f:
        f.write("01\n")
    with open(f"{d}/ts.cnf", "w") as f:
        f.write(TS_CONFIG.format(dir=d))
    open(f"{d}/ready", "w").close()


def der_length(n):
    if n < 0x80:
        return bytes([n])
    body = n.to_bytes((n.bit_length() + 7) // 8, "big")
    return bytes([0x80 | len(body)]) + body


def tlv(tag, content):
    return bytes([tag]) + der_length(len(content)) + content


def rejection():
    # PKIStatusInfo { rejection(2), statusString, failInfo badAlg(0) }
    text = tlv(0x30, tlv(0x0C, "algoritmo no admitido por esta TSA".encode()))
    fail_info = tlv(0x03, bytes([0x07, 0x80]))
    return tlv(0x30, tlv(0x30, tlv(0x02, b"\x02") + text + fail_info))


def imprint_at(query):
    """Offset of the 32 SHA-256 bytes in a TimeStampReq (after 04 20)."""
    at = query.find(b"\x04\x20")
    if at < 0:
        raise ValueError("no SHA-256 imprint in the query")
    return at + 2


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "SelloraTestTSA"
    lock = threading.Lock()

    def log_message(self, fmt, *args):
        sys.stderr.write("tsa: " + (fmt % args) + "\n")

    def answer(self, status, body, content_type="application/timestamp-reply", extra=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for key, value in (extra or {}).items():
            self.send_header(key, value)
        self.end_headers()
        self.wfile.write(body)

    def token(self, query):
        d = self.server.dir
        with self.lock, tempfile.TemporaryDirectory(dir=d) as work:
            with open(f"{work}/q", "wb") as f:
                f.write(query)
            start = time.monotonic()
            run("openssl", "ts", "-reply", "-config", f"{d}/ts.cnf", "-section", "tsa_config",
                "-queryfile", f"{work}/q", "-out", f"{work}/r")
            spent = (time.monotonic() - start) * 1000
            with open(f"{work}/r", "rb") as f:
                return f.read(), spent

    def other_nonce(self, query):
        at = imprint_at(query)
        digest = query[at:at + 32].hex()
        made = subprocess.run(["openssl", "ts", "-query", "-digest", digest, "-sha256", "-cert"],
                              check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        return made.stdout

    def do_GET(self):
        if self.path.split("?")[0] == "/eco":
            return self.answer(200, b"hola", "text/plain; charset=utf-8")
        self.answer(404, b"", "text/plain")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        query = self.rfile.read(min(length, 65536))
        path = self.path.split("?")[0]
        if path == "/error":
            return self.answer(500, b"fallo interno", "text/plain")
        if path == "/grande":
            return self.answer(200, bytes(200 * 1024))
        if path == "/rechazo":
            return self.answer(200, rejection())
        if path == "/auth":
            expected = "Basic " + base64.b64encode(b"ana:secreta").decode()
            if self.headers.get("Authorization") != expected:
                return self.answer(401, b"", "text/plain", {"WWW-Authenticate": 'Basic realm="tsa"'})
        if path == "/lento":
            time.sleep(self.server.slow)
        if path == "/huella":
            at = imprint_at(query)
            query = query[:at] + bytes([query[at] ^ 0xFF]) + query[at + 1:]
        if path == "/nonce":
            query = self.other_nonce(query)
        if path not in ("/tsa", "/auth", "/lento", "/huella", "/nonce"):
            return self.answer(404, b"", "text/plain")
        try:
            reply, spent = self.token(query)
        except (subprocess.CalledProcessError, ValueError) as e:
            self.log_message("openssl failed: %s", e)
            return self.answer(500, b"openssl", "text/plain")
        self.answer(200, reply, extra={"X-Tsa-Ms": f"{spent:.2f}"})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--tls", action="store_true")
    parser.add_argument("--self-signed", action="store_true")
    parser.add_argument("--slow", type=float, default=3.0)
    parser.add_argument("--lifetime", type=float, default=900.0)
    args = parser.parse_args()
    d = os.path.abspath(args.dir)
    os.makedirs(d, exist_ok=True)
    prepare(d)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.dir = d
    server.slow = args.slow
    if args.tls or args.self_signed:
        name = "selfsigned" if args.self_signed else "server"
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(f"{d}/{name}.pem", f"{d}/{name}.key")
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Timer(args.lifetime, server.shutdown).start()
    print(f"PORT {server.server_address[1]}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

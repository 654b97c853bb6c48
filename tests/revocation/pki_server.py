#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A test certification authority with its revocation services, on 127.0.0.1.

The server binds a free port first, then makes in --dir, with `openssl ca`, a
root CA whose certificates point there (AIA OCSP and caIssuers, CRL
distribution point):

  firmante.p12    the signer (password in clave.txt), OCSP + CRL + caIssuers
  solo-crl.p12    a signer whose certificate names only a CRL and caIssuers
  tsa.pem/.key    a time-stamp server certificate (tsa_server.py uses it
                  when started on --dir tsa), OCSP + CRL
  respondedor     the delegated OCSP responder (id-kp-OCSPSigning, no-check)
  intruso         a certificate without OCSPSigning (the unauthorised mode)

It answers:
  POST /ocsp      `openssl ocsp -index ... -reqin ... -respout ...`, shaped by
                  the mode: bueno (delegated responder), ca (the CA signs),
                  nonce (another nonce, well signed), firma (a broken
                  signature), intruso (signed by a certificate without
                  OCSPSigning), caducado (nextUpdate in the past, well
                  signed), grande (1 MiB of nothing), mudo (no answer: the
                  connection closes), error (HTTP 500)
  GET /ca.crt     the CA certificate (DER)      GET /ca.crl  the CRL (DER)
  GET /modo?M     sets the OCSP mode            GET /crl?M   bueno or firma

Revoke with `openssl ca -config DIR/ca.cnf -revoke DIR/NAME.pem` followed by
`-gencrl -out DIR/ca.crl.pem` (tests/revocation/pki.h does both). The first
line written to standard output is "PORT <n>", once the files are ready. The
server ends by itself after --lifetime seconds.
"""
import argparse
import http.server
import os
import subprocess
import sys
import tempfile
import threading
import time

CA_CONFIG = """\
[ ca ]
default_ca = test_ca
[ test_ca ]
dir = {dir}
database = {dir}/index.txt
new_certs_dir = {dir}/issued
serial = {dir}/serial
crlnumber = {dir}/crlnumber
certificate = {dir}/ca.pem
private_key = {dir}/ca.key
default_md = sha256
default_days = 30
default_crl_days = 7
policy = anything
unique_subject = no
copy_extensions = none
utf8 = yes
[ anything ]
commonName = supplied
organizationName = optional
[ links ]
authorityInfoAccess = OCSP;URI:{base}/ocsp,caIssuers;URI:{base}/ca.crt
crlDistributionPoints = URI:{base}/ca.crl
[ firmante ]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature,nonRepudiation
authorityInfoAccess = OCSP;URI:{base}/ocsp,caIssuers;URI:{base}/ca.crt
crlDistributionPoints = URI:{base}/ca.crl
[ solo_crl ]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature,nonRepudiation
authorityInfoAccess = caIssuers;URI:{base}/ca.crt
crlDistributionPoints = URI:{base}/ca.crl
[ tsa ]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = critical,timeStamping
authorityInfoAccess = OCSP;URI:{base}/ocsp,caIssuers;URI:{base}/ca.crt
crlDistributionPoints = URI:{base}/ca.crl
[ respondedor ]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = OCSPSigning
1.3.6.1.5.5.7.48.1.5 = ASN1:NULL
[ intruso ]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature
"""

MODES = ("bueno", "ca", "nonce", "firma", "intruso", "caducado", "grande", "mudo", "error")


def run(*args, **kwargs):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **kwargs)


def issue(d, name, subject, section):
    run("openssl", "req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", f"{d}/{name}.key",
        "-out", f"{d}/{name}.csr", "-subj", subject, "-utf8")
    run("openssl", "ca", "-batch", "-config", f"{d}/ca.cnf", "-extensions", section, "-notext",
        "-in", f"{d}/{name}.csr", "-out", f"{d}/{name}.pem")


def export_p12(d, name):
    run("openssl", "pkcs12", "-export", "-inkey", f"{d}/{name}.key", "-in", f"{d}/{name}.pem",
        "-certfile", f"{d}/ca.pem", "-out", f"{d}/{name}.p12", "-passout", f"file:{d}/clave.txt")


def gencrl(d):
    run("openssl", "ca", "-config", f"{d}/ca.cnf", "-gencrl", "-out", f"{d}/ca.crl.pem")


def prepare(d, base):
    os.makedirs(f"{d}/issued", exist_ok=True)
    with open(f"{d}/ca.cnf", "w") as f:
        f.write(CA_CONFIG.format(dir=d, base=base))
    open(f"{d}/index.txt", "w").close()
    with open(f"{d}/serial", "w") as f:
        f.write("1000\n")
    with open(f"{d}/crlnumber", "w") as f:
        f.write("01\n")
    with open(f"{d}/clave.txt", "w") as f:
        f.write("prueba-lt\n")
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "60", "-utf8",
        "-keyout", f"{d}/ca.key", "-out", f"{d}/ca.pem", "-subj", "/CN=CA raíz de pruebas/O=Pruebas",
        "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("openssl", "x509", "-in", f"{d}/ca.pem", "-outform", "DER", "-out", f"{d}/ca.crt")
    issue(d, "firmante", "/CN=Ana Pérez de pruebas/O=Pruebas", "firmante")
    issue(d, "solo-crl", "/CN=Luis Gómez de pruebas/O=Pruebas", "solo_crl")
    issue(d, "tsa", "/CN=TSA de pruebas LT/O=Pruebas", "tsa")
    issue(d, "respondedor", "/CN=Respondedor OCSP de pruebas/O=Pruebas", "respondedor")
    issue(d, "intruso", "/CN=Intruso de pruebas/O=Pruebas", "intruso")
    export_p12(d, "firmante")
    export_p12(d, "solo-crl")
    gencrl(d)
    # What tsa_server.py takes when started on DIR/tsa: our TSA certificate.
    t = f"{d}/tsa"
    os.makedirs(t, exist_ok=True)
    for src, dst in (("tsa.pem", "tsa.pem"), ("tsa.key", "tsa.key"), ("ca.pem", "tsa-ca.pem")):
        with open(f"{d}/{src}", "rb") as i, open(f"{t}/{dst}", "wb") as o:
            o.write(i.read())


# --- A few DER steps, to reshape openssl's answers ---------------------------

def read_tlv(data, at):
    """(tag, content start, end) of the element at `at`."""
    tag = data[at]
    length = data[at + 1]
    start = at + 2
    if length & 0x80:
        n = length & 0x7F
        length = int.from_bytes(data[start:start + n], "big")
        start += n
    return tag, start, start + length


def children(data, start, end):
    out = []
    while start < end:
        tag, cs, ce = read_tlv(data, start)
        out.append((tag, start, cs, ce))
        start = ce
    return out


def basic_response(resp):
    """Offsets in `resp` of tbsResponseData (whole) and the signature BIT STRING."""
    _, s, e = read_tlv(resp, 0)                      # OCSPResponse
    parts = children(resp, s, e)                     # status, [0]
    _, _, bs, be = parts[1]
    _, rs, re_ = read_tlv(resp, bs)                  # ResponseBytes
    rb = children(resp, rs, re_)                     # type, OCTET STRING
    _, _, os_, oe = rb[1]
    _, ss, se = read_tlv(resp, os_)                  # BasicOCSPResponse
    basic = children(resp, ss, se)                   # tbs, algorithm, signature, [0] certs
    tbs = basic[0]
    signature = basic[2]
    return (tbs[1], tbs[3]), (signature[2], signature[3])


def stale(resp, d, key):
    """nextUpdate set an hour in the past, and the answer signed again."""
    (ts, te), (ss, se) = basic_response(resp)
    past = time.strftime("%Y%m%d%H%M%SZ", time.gmtime(time.time() - 3600)).encode()
    this = time.strftime("%Y%m%d%H%M%SZ", time.gmtime(time.time() - 7200)).encode()
    tbs = bytearray(resp[ts:te])
    # Every GeneralizedTime of the tbs is 15 bytes "YYYYMMDDHHMMSSZ": producedAt,
    # thisUpdate, nextUpdate; the last two move to two and one hours ago.
    times = [i for i in range(len(tbs) - 16) if tbs[i] == 0x18 and tbs[i + 1] == 15]
    for i, value in zip(times[1:3], (this, past)):
        tbs[i + 2:i + 17] = value
    with tempfile.TemporaryDirectory(dir=d) as work:
        with open(f"{work}/tbs", "wb") as f:
            f.write(tbs)
        made = subprocess.run(["openssl", "dgst", "-sha256", "-sign", key, f"{work}/tbs"], check=True,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    sig = made.stdout
    if len(sig) != se - ss - 1:
        raise ValueError("signature of another length")
    return resp[:ts] + bytes(tbs) + resp[te:ss + 1] + sig + resp[se:]


def flip_nonce(request):
    """The request with the last byte of its nonce changed (id-pkix-ocsp-nonce)."""
    oid = bytes.fromhex("06092b0601050507300102")
    at = request.find(oid)
    if at < 0:
        return request
    _, s, e = read_tlv(request, at + len(oid))       # OCTET STRING (extnValue)
    data = bytearray(request)
    data[e - 1] ^= 0x5A
    return bytes(data)


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "SelloraTestPKI"
    lock = threading.Lock()

    def log_message(self, fmt, *args):
        sys.stderr.write("pki: " + (fmt % args) + "\n")

    def answer(self, status, body, content_type="application/ocsp-response"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        d = self.server.dir
        path, _, query = self.path.partition("?")
        if path == "/modo" and query in MODES:
            self.server.mode = query
            return self.answer(200, b"ok", "text/plain")
        if path == "/crl" and query in ("bueno", "firma"):
            self.server.crl_mode = query
            return self.answer(200, b"ok", "text/plain")
        if path == "/ca.crt":
            with open(f"{d}/ca.crt", "rb") as f:
                return self.answer(200, f.read(), "application/pkix-cert")
        if path == "/ca.crl":
            with self.lock:
                made = subprocess.run(["openssl", "crl", "-in", f"{d}/ca.crl.pem", "-outform", "DER"],
                                      check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            crl = bytearray(made.stdout)
            if self.server.crl_mode == "firma":
                crl[-1] ^= 0xFF
            return self.answer(200, bytes(crl), "application/pkix-crl")
        self.answer(404, b"", "text/plain")

    def do_POST(self):
        d = self.server.dir
        length = int(self.headers.get("Content-Length", "0"))
        request = self.rfile.read(min(length, 65536))
        if self.path != "/ocsp":
            return self.answer(404, b"", "text/plain")
        mode = self.server.mode
        if mode == "error":
            return self.answer(500, b"fallo", "text/plain")
        if mode == "grande":
            return self.answer(200, bytes(1 << 20))
        if mode == "mudo":
            self.close_connection = True
            return
        signer = {"ca": "ca", "firma": "ca", "intruso": "intruso"}.get(mode, "respondedor")
        if mode == "nonce":
            request = flip_nonce(request)
        with self.lock, tempfile.TemporaryDirectory(dir=d) as work:
            with open(f"{work}/q", "wb") as f:
                f.write(request)
            extra = ["-resp_no_certs"] if signer == "ca" else []
            try:
                run("openssl", "ocsp", "-index", f"{d}/index.txt", "-CA", f"{d}/ca.pem", "-rsigner",
                    f"{d}/{signer}.pem", "-rkey", f"{d}/{signer}.key", "-reqin", f"{work}/q", "-respout",
                    f"{work}/r", "-nmin", "60", *extra)
                with open(f"{work}/r", "rb") as f:
                    response = f.read()
                if mode == "caducado":
                    response = stale(response, work, f"{d}/{signer}.key")
            except (subprocess.CalledProcessError, ValueError, IndexError) as e:
                self.log_message("openssl failed: %s", e)
                return self.answer(500, b"openssl", "text/plain")
        if mode == "firma":
            response = response[:-1] + bytes([response[-1] ^ 0xFF])
        self.answer(200, response)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--lifetime", type=float, default=900.0)
    args = parser.parse_args()
    d = os.path.abspath(args.dir)
    os.makedirs(d, exist_ok=True)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.dir = d
    server.mode = "bueno"
    server.crl_mode = "bueno"
    port = server.server_address[1]
    prepare(d, f"http://127.0.0.1:{port}")
    threading.Timer(args.lifetime, server.shutdown).start()
    print(f"PORT {port}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

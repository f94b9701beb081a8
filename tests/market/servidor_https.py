#!/usr/bin/python3
"""HTTPS test server on 127.0.0.1 for the market-data tests and benchmark.

Makes a throw-away certificate authority and server certificates with the
openssl command, then serves on several ports at once:

  bom1, bom2   certificate for 127.0.0.1 signed by the test authority
  estranho     certificate for 127.0.0.1 signed by an authority nobody trusts
  nome_errado  certificate signed by the test authority for another host name
  http         plain http, the target of redirects that must not be followed

Prints one JSON line {"portas": {...}, "ca": path} on stdout, then serves
until its standard input closes (the test process ended or let it go).

Answers come from <pasta>/rotas.json, read again on every request so the
test can change them between calls; each request is appended to
<pasta>/pedidos.jsonl with the number of requests being answered at its
arrival ("ativos"). A route is an object:

  servidor   name of the port it answers on, or "*" (default)
  caminho    the path as sent (percent-encoding kept), without the query
  prefixo    true: `caminho` is a prefix of the path
  status     HTTP status (200)
  corpo      body text; `codificacao` "utf-8" (default) or "latin-1"
  tipo       Content-Type
  local      Location header (for 3xx answers)
  atraso     seconds to wait before answering
  gotejar    seconds between the body's bytes, sent without a length
  truncar    true: declare more bytes than are sent, then close
  repetir    send this many bytes of filler instead of `corpo`
  sem_tamanho  with `repetir`: no Content-Length header
"""
import json
import os
import socket
import ssl
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

PASTA = sys.argv[sys.argv.index("--pasta") + 1]
trava_registro = threading.Lock()
ativos = 0  # requests being answered right now, logged with each request


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, cwd=PASTA, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def autoridade(nome):
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", nome + ".key", "-out", nome + ".pem", "-days", "2", "-subj", "/CN=" + nome,
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")


def certificado(nome, ca, nomes_alternativos):
    with open(os.path.join(PASTA, nome + ".ext"), "w") as ext:
        ext.write("subjectAltName=" + nomes_alternativos + "\n")
        ext.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nkeyUsage=digitalSignature\n")
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", nome + ".key", "-out", nome + ".csr", "-subj", "/CN=" + nome)
    openssl("x509", "-req", "-in", nome + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key", "-CAcreateserial",
            "-out", nome + ".pem", "-days", "2", "-extfile", nome + ".ext")


def rotas():
    try:
        with open(os.path.join(PASTA, "rotas.json"), encoding="utf-8") as f:
            return json.load(f)
    except FileNotFoundError:
        return []


class Atendente(BaseHTTPRequestHandler):
    # Headers and body go out in separate writes; with Nagle's algorithm the
    # second would wait for the client's delayed acknowledgement.
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def registrar(self):
        global ativos
        with trava_registro:
            ativos += 1
            pedido = {"servidor": self.server.nome, "caminho": self.path, "cabecalhos": dict(self.headers.items()),
                      "ativos": ativos}
            with open(os.path.join(PASTA, "pedidos.jsonl"), "a", encoding="utf-8") as f:
                f.write(json.dumps(pedido) + "\n")

    def rota(self):
        caminho = urlsplit(self.path).path
        for r in rotas():
            if r.get("servidor", "*") not in ("*", self.server.nome):
                continue
            alvo = r.get("caminho", "")
            if caminho == alvo or (r.get("prefixo") and caminho.startswith(alvo)):
                return r
        return None

    def do_GET(self):
        global ativos
        self.registrar()
        try:
            self.responder()
        finally:
            with trava_registro:
                ativos -= 1

    def responder(self):
        r = self.rota()
        if r is None:
            r = {"status": 404, "corpo": "nao encontrado"}
        time.sleep(r.get("atraso", 0))
        corpo = r.get("corpo", "").encode(r.get("codificacao", "utf-8"))
        self.send_response(r.get("status", 200))
        self.send_header("Content-Type", r.get("tipo", "application/json"))
        if "local" in r:
            self.send_header("Location", r["local"])
        try:
            if "repetir" in r:
                total = r["repetir"]
                if not r.get("sem_tamanho"):
                    self.send_header("Content-Length", str(total))
                self.end_headers()
                bloco = b"x" * 65536
                while total > 0:
                    self.wfile.write(bloco[:total])
                    total -= len(bloco)
            elif r.get("gotejar"):
                self.end_headers()
                for i in range(len(corpo)):
                    self.wfile.write(corpo[i:i + 1])
                    self.wfile.flush()
                    time.sleep(r["gotejar"])
            else:
                extra = 1000 if r.get("truncar") else 0
                self.send_header("Content-Length", str(len(corpo) + extra))
                self.end_headers()
                self.wfile.write(corpo)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass  # the client gave up: that is what some tests want


class Servidor(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64

    def __init__(self, nome, contexto):
        super().__init__(("127.0.0.1", 0), Atendente)
        self.nome = nome
        if contexto is not None:
            # The handshake happens in the handler's thread, so clients that
            # fail it or handshake slowly do not hold up the others.
            self.socket = contexto.wrap_socket(self.socket, server_side=True, do_handshake_on_connect=False)

    def handle_error(self, request, client_address):
        pass  # failed handshakes are expected in the certificate tests


def contexto(certificado):
    c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    c.load_cert_chain(os.path.join(PASTA, certificado + ".pem"), os.path.join(PASTA, certificado + ".key"))
    return c


def main():
    autoridade("ca")
    autoridade("ca_estranha")
    certificado("servidor", "ca", "IP:127.0.0.1,DNS:localhost")
    certificado("estranho", "ca_estranha", "IP:127.0.0.1,DNS:localhost")
    certificado("nome_errado", "ca", "DNS:outro.invalid")
    servidores = {
        "bom1": Servidor("bom1", contexto("servidor")),
        "bom2": Servidor("bom2", contexto("servidor")),
        "estranho": Servidor("estranho", contexto("estranho")),
        "nome_errado": Servidor("nome_errado", contexto("nome_errado")),
        "http": Servidor("http", None),
    }
    for s in servidores.values():
        threading.Thread(target=s.serve_forever, daemon=True).start()
    print(json.dumps({"portas": {n: s.server_address[1] for n, s in servidores.items()},
                      "ca": os.path.join(PASTA, "ca.pem")}), flush=True)
    sys.stdin.read()  # until the test closes our input or ends


if __name__ == "__main__":
    main()

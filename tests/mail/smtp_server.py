"""SMTP server on loopback for the mail tests.

Usage: smtp_server.py OUT_DIR CERT KEY USER PASSWORD

Listens on three free ports of 127.0.0.1 and prints them as one JSON line:
  plain     no TLS offered
  starttls  STARTTLS offered and required before MAIL
  implicit  TLS from the first byte
Every accepted mail is written to OUT_DIR as NNN.json, decoded by Python's email package.
Every AUTH a client sends, accepted or not, adds a line "mechanism tls" to OUT_DIR/auth.log.
A mail to an address starting with "abbruch@" makes the server close the connection at DATA.
The server ends when its standard input closes.
"""
import asyncio
import email
import hashlib
import json
import os
import ssl
import sys
from email import policy

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

out_dir, cert, key, user, password = sys.argv[1:6]


def authenticator(server, session, envelope, mechanism, auth_data):
    with open(os.path.join(out_dir, "auth.log"), "a", encoding="utf-8") as log:
        tls = server.transport.get_extra_info("sslcontext") is not None
        log.write("%s %s\n" % (mechanism, "tls" if tls else "plain"))
    ok = (isinstance(auth_data, LoginPassword)
          and auth_data.login == user.encode()
          and auth_data.password == password.encode())
    return AuthResult(success=ok, handled=False,
                      auth_data={"mechanism": mechanism, "login": user} if ok else None)


class Handler:
    count = 0

    async def handle_DATA(self, server, session, envelope):
        if any(r.startswith("abbruch@") for r in envelope.rcpt_tos):
            server.transport.close()
            return "421 closing"
        msg = email.message_from_bytes(envelope.content, policy=policy.default)
        parts = []
        for part in msg.walk():
            if part.is_multipart():
                continue
            payload = part.get_payload(decode=True) or b""
            entry = {"type": part.get_content_type(), "filename": part.get_filename(),
                     "size": len(payload), "sha256": hashlib.sha256(payload).hexdigest()}
            if part.get_content_maintype() == "text" and not part.get_filename():
                entry["text"] = payload.decode(part.get_content_charset() or "utf-8")
            parts.append(entry)
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": server.transport.get_extra_info("sslcontext") is not None,
            "auth": session.auth_data,
            "port": server.transport.get_extra_info("sockname")[1],
            "headers": {k: str(v) for k, v in msg.items()},
            "content_type": msg.get_content_type(),
            "parts": parts,
        }
        Handler.count += 1
        path = os.path.join(out_dir, "%03d.json" % Handler.count)
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False)
        os.rename(path + ".tmp", path)
        return "250 OK"


async def main():
    loop = asyncio.get_running_loop()
    tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    tls.load_cert_chain(cert, key)
    handler = Handler()

    def factory(**kwargs):
        return lambda: SMTP(handler, hostname="localhost", authenticator=authenticator,
                            auth_require_tls=False, **kwargs)

    servers = {
        "plain": await loop.create_server(factory(), "127.0.0.1", 0),
        "starttls": await loop.create_server(factory(tls_context=tls, require_starttls=True), "127.0.0.1", 0),
        "implicit": await loop.create_server(factory(), "127.0.0.1", 0, ssl=tls),
    }
    print(json.dumps({name: s.sockets[0].getsockname()[1] for name, s in servers.items()}), flush=True)
    done = loop.create_future()
    loop.add_reader(sys.stdin.fileno(), lambda: sys.stdin.read() or done.done() or done.set_result(None))
    await done


asyncio.run(main())

"""A pyftpdlib server on 127.0.0.1 for the FTP tests and benchmarks.

Run with Debian's /usr/bin/python3, which sees python3-pyftpdlib. It binds a
free port, prints "PORT <n>" on standard output, logs to standard error, and
runs until it is terminated. Options make it behave like the servers the
program meets: TLS with a given certificate, a slow final reply, a disk that
fills up, a connection that breaks mid-upload, a disk that keeps less than
it was sent, commands it lacks, a rename that will not replace an existing
file. Every command received is logged by its name (never its argument), so a
test can tell what reached the server.
"""

import argparse
import errno
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

try:
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
except ImportError:  # python3-openssl missing: plain FTP only
    TLS_DTPHandler = TLS_FTPHandler = None


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="pictures")
    parser.add_argument("--password", default="")
    parser.add_argument("--perm", default="elradfmwMT")
    parser.add_argument("--cert", help="PEM file with the certificate chain and its key; turns on TLS")
    parser.add_argument("--delay-final", type=float, default=0.0,
                        help="seconds to hold back the 226 reply that ends an upload")
    parser.add_argument("--cut-after", type=int, default=0,
                        help="drop the whole session once an upload has sent this many bytes")
    parser.add_argument("--file-size-limit", type=int, default=0,
                        help="no file may grow past this many bytes, as on a full disk")
    parser.add_argument("--store-short", type=int, default=0, metavar="BYTES",
                        help="every stored file loses this many bytes at its end after the upload "
                             "was accepted; SIZE tells what is left")
    parser.add_argument("--without", action="append", default=[], metavar="COMMAND",
                        help="answer this command with 500, as a server that lacks it (MLSD, SIZE, PORT)")
    parser.add_argument("--rename-keeps-target", action="store_true",
                        help="RNTO onto an existing file fails, as on Windows servers")
    parser.add_argument("--login-delay", type=float, default=0.2,
                        help="seconds before a refused login is answered")
    return parser.parse_args()


class FullDisk:
    """A file being stored that cannot grow past limit bytes: the write that
    would pass it stores what fits and fails with EFBIG, as on a full disk.
    Only uploads are held to it, not the server's own log (a process-wide
    file size limit cut the log short, and the server with it)."""

    def __init__(self, file, limit):
        self._file = file
        self._limit = limit

    def write(self, data):
        room = self._limit - self._file.tell()
        if len(data) > room:
            self._file.write(data[:max(room, 0)])
            self._file.flush()
            raise OSError(errno.EFBIG, os.strerror(errno.EFBIG))
        return self._file.write(data)

    def __getattr__(self, name):
        return getattr(self._file, name)


def make_handlers(args):
    tls = args.cert is not None
    if tls and TLS_FTPHandler is None:
        sys.exit("TLS asked for, but python3-openssl is not installed")
    control_base = TLS_FTPHandler if tls else FTPHandler
    data_base = TLS_DTPHandler if tls else DTPHandler

    class DataChannel(data_base):
        received = 0
        _file = None

        @property
        def file_obj(self):
            return self._file

        @file_obj.setter
        def file_obj(self, file):
            writing = file is not None and any(c in getattr(file, "mode", "") for c in "wa")
            if args.file_size_limit > 0 and writing:
                file = FullDisk(file, args.file_size_limit)
            self._file = file

        def readable(self):
            # Clients start TLS on a data connection before they send the
            # command it is for; the stock handler takes those first bytes
            # for a client that hung up and closes the connection.
            if getattr(self, "_ssl_accepting", False):
                return True
            return super().readable()

        def recv(self, size):
            chunk = super().recv(size)
            self.received += len(chunk)
            if args.cut_after and self.received >= args.cut_after:
                # After this read is stored: the file keeps what came so far.
                self.ioloop.call_later(0, self.cmd_channel.close)
            return chunk

    class ControlChannel(control_base):
        dtp_handler = DataChannel
        auth_failed_timeout = args.login_delay
        # Listings in the log too, so a test can count them.
        log_cmds_list = control_base.log_cmds_list + ["MLSD", "LIST"]

        upload_ending = False

        def pre_process_command(self, line, cmd, arg):
            # The name only: PASS carries the password.
            logging.info("received %s", cmd)
            return control_base.pre_process_command(self, line, cmd, arg)

        def on_file_received(self, file):
            # Called once the 226 has gone out: the client was told the
            # upload arrived whole.
            if args.store_short > 0:
                os.truncate(file, max(0, os.path.getsize(file) - args.store_short))
            return control_base.on_file_received(self, file)

        def ftp_STOR(self, file, mode="w"):
            self.upload_ending = True
            return control_base.ftp_STOR(self, file, mode)

        def respond(self, resp, logfun=logging.debug):
            # The first final reply after STOR is the one that ends the upload.
            if self.upload_ending and resp[:1] in "2345":
                self.upload_ending = False
                if args.delay_final > 0 and resp.startswith("226"):
                    def late():
                        if self.connected:
                            control_base.respond(self, resp, logfun)
                    self.ioloop.call_later(args.delay_final, late)
                    return
            control_base.respond(self, resp, logfun)

        def ftp_RNTO(self, path):
            if args.rename_keeps_target and self._rnfr and self.fs.lexists(path):
                self._rnfr = None
                self.respond("550 Cannot create a file when that file already exists.")
                return None
            return control_base.ftp_RNTO(self, path)

    missing = {command.upper() for command in args.without}
    ControlChannel.proto_cmds = {k: v for k, v in control_base.proto_cmds.items() if k not in missing}
    if tls:
        ControlChannel.certfile = args.cert
        # A session that got through did so over TLS, on both connections.
        ControlChannel.tls_control_required = True
        ControlChannel.tls_data_required = True
    return ControlChannel


def main():
    args = parse_arguments()
    logging.basicConfig(level=logging.INFO, stream=sys.stderr,
                        format="ftpserver: %(message)s")

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, os.path.abspath(args.root), perm=args.perm)
    handler = make_handlers(args)
    handler.authorizer = authorizer
    handler.banner = "test server ready."

    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT", server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

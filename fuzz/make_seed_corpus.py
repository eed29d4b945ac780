#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_server_frames into corpus/server_frames/.

Run once by hand after a change to the input layout or the contract; the
files it writes are committed. An input is: one byte whose low three bits
give the number of cuts and whose bit 3 says that the client hangs up at the
end, that many 16-bit big-endian piece lengths, then the byte stream a client
sends (Thrift binary-protocol messages in 4-byte
big-endian length-prefixed frames).
"""

import os
import struct
import sys

T_CALL = 1
T_BOOL, T_DOUBLE, T_I32, T_STRING, T_STRUCT, T_LIST, T_BYTE = 2, 4, 8, 11, 12, 15, 3


def string(text):
    data = text.encode() if isinstance(text, str) else text
    return struct.pack(">i", len(data)) + data


def field(ftype, fid, value):
    return struct.pack(">bh", ftype, fid) + value


def i32(v):
    return struct.pack(">i", v)


def stop():
    return b"\x00"


def call(name, seqid, fields):
    header = struct.pack(">I", 0x80010000 | T_CALL) + string(name) + i32(seqid)
    return header + b"".join(fields) + stop()


def call_old_header(name, seqid, fields):
    # The header form without a version word: the name's length comes first.
    header = string(name) + struct.pack(">b", T_CALL) + i32(seqid)
    return header + b"".join(fields) + stop()


def frame(payload):
    return struct.pack(">I", len(payload)) + payload


def fuzz_input(stream, pieces=(), hang_up=False):
    assert len(pieces) <= 7
    first = len(pieces) | (8 if hang_up else 0)
    return bytes([first]) + b"".join(struct.pack(">H", p) for p in pieces) + stream


def reset(seqid, vi, pad=0):
    fields = [field(T_I32, 1, i32(vi))]
    if pad:
        fields.append(field(T_STRING, 99, string(b"p" * pad)))
    return frame(call("reset", seqid, fields))


def seeds():
    yield "reset_call", fuzz_input(reset(1, 11))
    yield "two_pipelined_calls", fuzz_input(reset(1, 11) + reset(2, 22))
    yield "two_pipelined_calls_then_hang_up", fuzz_input(reset(1, 11) + reset(2, 22), hang_up=True)
    yield "unknown_method", fuzz_input(frame(call("noSuchMethod", 3, [field(T_I32, 1, i32(5))])))
    yield "reset_in_three_pieces", fuzz_input(reset(4, 5), pieces=(2, 5))
    yield "old_header_form", fuzz_input(frame(call_old_header("reset", 5, [field(T_I32, 1, i32(7))])))
    yield "frame_larger_than_the_buffer", fuzz_input(reset(6, 8, pad=1500), pieces=(1000, 500))
    nulls = field(T_BOOL, 1, b"\x00") + field(T_BOOL, 2, b"\x00") + stop()
    coefficients = struct.pack(">bi", T_DOUBLE, 2) + struct.pack(">dd", 0.5, -1.25)
    yield "string_and_list_of_double", fuzz_input(frame(call(
        "configureEqualizationFilterCoefficients", 7, [
            field(T_STRUCT, 1, nulls), field(T_I32, 2, i32(1)), field(T_STRING, 3, string("0")),
            field(T_I32, 4, i32(2)), field(T_LIST, 5, coefficients)])))
    configuration = struct.pack(">bi", T_BYTE, 4) + b"\x01\x02\x03\x04"
    yield "list_of_byte", fuzz_input(frame(call(
        "importAttributeConfigurationBuffer", 8, [
            field(T_STRUCT, 1, field(T_BOOL, 1, b"\x00") + stop()), field(T_I32, 2, i32(1)),
            field(T_I32, 3, i32(4)), field(T_LIST, 4, configuration)])))
    yield "register_then_reset", fuzz_input(
        frame(call("registerClientSession", 9, [
            field(T_STRING, 1, string("{00000000-0000-0000-0000-000000000000}")),
            field(T_I32, 2, i32(4242))])) + reset(10, 3), pieces=(30,))


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "server_frames")
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())

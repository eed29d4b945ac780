#!/usr/bin/env python3
"""Writes hsdig/_constants.py from the C headers that define the numbers.

The Python package names no attribute id, value or status code of its own:
every number comes from the tables of the C headers, read here at build time.

- driver/hsdigAttributes.h: the attribute table HSDIG_ATTRIBUTES(X) (ids,
  types, scopes, ranges, flags), every HSDIG_VAL_ define, the measurement
  tables HSDIG_SCALAR_MEASUREMENTS(X) and HSDIG_ARRAY_MEASUREMENTS(X) and
  HSDIG_MEAS_ALL_MEASUREMENTS;
- driver/hsdigErrors.h: the driver's status table HSDIG_DRIVER_STATUS(X);
- errors/StatusCodes.h: the status table of the library, HSDIG_STATUS_CODES(X).
  Infrastructure codes (-52000 to -52256) are written as callers receive
  them, mapped to 0xBFFA9400 + n.

A row that does not read as the table's form stops the generator with the
file, the line and the text, so that a changed header cannot leave constants
out silently.

usage: generate_constants.py --attributes H --driver-errors H --status-codes H --output FILE
"""

import argparse
import re
import sys

# The infrastructure range of errors/translator/CodeMapping.cpp: codes
# -52000 .. -52256 reach callers as 0xBFFA9400 + (-52000 - code).
INFRASTRUCTURE_FIRST = -52000
INFRASTRUCTURE_LAST = -52256
INFRASTRUCTURE_MAPPED = 0xBFFA9400

ATTRIBUTE_TYPES = ("ViInt32", "ViInt64", "ViReal64", "ViBoolean", "ViSession", "ViString")


class HeaderError(Exception):
    pass


def int32(value):
    """The signed 32-bit value of a code written as an unsigned literal."""
    value &= 0xFFFFFFFF
    return value - (1 << 32) if value & 0x80000000 else value


def c_integer(text):
    """An integer literal of C: decimal or hexadecimal, an optional sign,
    parentheses and integer suffixes."""
    text = text.strip()
    while text.startswith("(") and text.endswith(")"):
        text = text[1:-1].strip()
    match = re.fullmatch(r"([+-]?)(0[xX][0-9A-Fa-f]+|\d+)[uUlL]*", text)
    if not match:
        raise ValueError(text)
    value = int(match.group(2), 0)
    return -value if match.group(1) == "-" else value


def c_literal(text):
    """A default or range literal of the attribute table: a string, an
    integer or a floating-point number."""
    text = text.strip()
    if len(text) >= 2 and text[0] == '"' and text[-1] == '"':
        body = text[1:-1]
        if '"' in body or "\\" in body:
            raise ValueError(text)
        return body
    try:
        return c_integer(text)
    except ValueError:
        return float(text)


def strip_comments(line):
    return re.sub(r"/\*.*?\*/", "", line)


def macro_block(path, lines, name):
    """The (line number, text) pairs of a multi-line #define of `name`,
    comments removed."""
    start = None
    for index, line in enumerate(lines):
        if re.match(r"\s*#\s*define\s+" + re.escape(name) + r"\(X\)", line):
            start = index
            break
    if start is None:
        raise HeaderError(f"{path}: no table {name}(X)")
    block = []
    index = start
    while True:
        line = lines[index]
        block.append((index + 1, strip_comments(line).rstrip().rstrip("\\")))
        if not line.rstrip().endswith("\\"):
            break
        index += 1
        if index == len(lines):
            raise HeaderError(f"{path}:{index}: table {name}(X) does not end")
    return block[1:] if block[0][1].strip().endswith("(X)") else block


def read_rows(path, lines, table, pattern, min_rows):
    """Every X(...) row of a table, parsed by `pattern`; a row that does not
    match is an error."""
    rows = []
    for number, text in macro_block(path, lines, table):
        for call in re.findall(r"X\((.*?)\)\s*(?=X\(|$)", text.strip()):
            match = re.fullmatch(pattern, call.strip())
            if not match:
                raise HeaderError(f"{path}:{number}: row of {table} not understood: X({call})")
            rows.append((number, match))
        leftover = re.sub(r"X\((.*?)\)\s*(?=X\(|$)", "", text.strip()).strip()
        if leftover:
            raise HeaderError(f"{path}:{number}: text in {table} not understood: {leftover}")
    if len(rows) < min_rows:
        raise HeaderError(f"{path}: {table} has {len(rows)} rows, expected at least {min_rows}")
    return rows


def read_attributes(path):
    lines = open(path, encoding="utf-8").read().splitlines()
    pattern = (r"(\w+),\s*(\d+),\s*(\w+),\s*(CHANNEL|SESSION),\s*"
               r"(\"[^\"]*\"|[^,]+),\s*([^,]+),\s*([^,]+),\s*(0|HSDIG_ATTR_READ_ONLY)")
    attributes = []
    for number, match in read_rows(path, lines, "HSDIG_ATTRIBUTES", pattern, 10):
        name, ident, vitype, scope, default, minimum, maximum, flags = match.groups()
        if vitype not in ATTRIBUTE_TYPES:
            raise HeaderError(f"{path}:{number}: {name} has the unknown type {vitype}")
        try:
            values = [c_literal(default), c_literal(minimum), c_literal(maximum)]
        except ValueError as error:
            raise HeaderError(f"{path}:{number}: {name}: value {error} not understood")
        attributes.append((name, int(ident), vitype, scope, flags != "0", *values))

    values = []
    for number, line in enumerate(lines, 1):
        match = re.match(r"\s*#\s*define\s+HSDIG_VAL_(\w+)\s+(.*)$", line)
        if match:
            try:
                values.append((match.group(1), c_integer(strip_comments(match.group(2)))))
            except ValueError:
                raise HeaderError(f"{path}:{number}: HSDIG_VAL_{match.group(1)} not understood")
    if not values:
        raise HeaderError(f"{path}: no HSDIG_VAL_ defines")

    measurements = []
    for table in ("HSDIG_SCALAR_MEASUREMENTS", "HSDIG_ARRAY_MEASUREMENTS"):
        for _, match in read_rows(path, lines, table, r"(\w+),\s*(\d+)", 1):
            measurements.append((match.group(1), int(match.group(2))))
    for number, line in enumerate(lines, 1):
        match = re.match(r"\s*#\s*define\s+HSDIG_MEAS_(\w+)\s+(\d+)", line)
        if match:
            measurements.append((match.group(1), int(match.group(2))))
    return attributes, values, measurements


def read_driver_status(path):
    lines = open(path, encoding="utf-8").read().splitlines()
    rows = read_rows(path, lines, "HSDIG_DRIVER_STATUS", r"HSDIG_(\w+),\s*(0x[0-9A-Fa-f]+),\s*\".*\"", 1)
    return [(match.group(1), int32(int(match.group(2), 16))) for _, match in rows]


def read_library_status(path):
    """The rows of HSDIG_STATUS_CODES(X); their texts run over several lines,
    so the rows are found by their name and code only."""
    text = open(path, encoding="utf-8").read()
    start = text.find("#define HSDIG_STATUS_CODES(X)")
    if start < 0:
        raise HeaderError(f"{path}: no table HSDIG_STATUS_CODES(X)")
    end = text.find("// clang-format on", start)
    block = strip_comments(text[start:end if end > 0 else len(text)].replace("\\\n", "\n"))
    rows = []
    for match in re.finditer(r"\bX\(\s*(\w+)\s*,\s*([^,]+),", block):
        name, literal = match.groups()
        if not re.fullmatch(r"k[A-Z]\w*", name):
            raise HeaderError(f"{path}: status name {name} not understood")
        try:
            code = c_integer(literal)
        except ValueError:
            raise HeaderError(f"{path}: code of {name} not understood: {literal}")
        if INFRASTRUCTURE_LAST <= code <= INFRASTRUCTURE_FIRST:
            code = INFRASTRUCTURE_MAPPED + (INFRASTRUCTURE_FIRST - code)
        snake = re.sub(r"(?<=[a-z0-9])(?=[A-Z])", "_", name[1:]).upper()
        rows.append((snake, int32(code)))
    if len(rows) < 10:
        raise HeaderError(f"{path}: HSDIG_STATUS_CODES has {len(rows)} rows")
    return rows


def render(attributes, values, measurements, driver_status, library_status, sources):
    out = []
    out.append('"""Attribute ids, attribute values, measurement functions and status codes.')
    out.append("")
    out.append("Generated at build time by generate_constants.py from " + ", ".join(sources[:-1]))
    out.append(f"and {sources[-1]}.")
    out.append('Do not edit: change the headers."""')
    out.append("")
    out.append("import collections")
    out.append("")
    out.append("AttributeInfo = collections.namedtuple(")
    out.append('    "AttributeInfo", "name id type scope read_only default minimum maximum")')
    out.append("AttributeInfo.__doc__ = (")
    out.append('    "One row of the driver\'s attribute table: type is the C type name, "')
    out.append('    "scope CHANNEL (one value per channel) or SESSION.")')
    out.append("")
    out.append("# Attribute ids (HSDIG_ATTR_<NAME>).")
    for name, ident, *_ in attributes:
        out.append(f"ATTR_{name} = {ident}")
    out.append("")
    out.append("# The attribute table by id.")
    out.append("ATTRIBUTES = {")
    for name, ident, vitype, scope, read_only, default, minimum, maximum in attributes:
        out.append(f"    {ident}: AttributeInfo({name!r}, {ident}, {vitype!r}, {scope!r}, "
                   f"{read_only!r}, {default!r}, {minimum!r}, {maximum!r}),")
    out.append("}")
    out.append("")
    out.append("# Attribute values (HSDIG_VAL_<NAME>).")
    for name, value in values:
        out.append(f"VAL_{name} = {value}")
    out.append("")
    out.append("# Measurement functions (HSDIG_MEAS_<NAME>).")
    for name, value in measurements:
        out.append(f"MEAS_{name} = {value}")
    out.append("")
    out.append("# Status codes of the driver (hsdigErrors.h) and of the library")
    out.append("# (StatusCodes.h), as signed 32-bit values.")
    seen = {}
    for name, code in driver_status + library_status:
        if name in seen and seen[name] != code:
            raise HeaderError(f"status name {name} stands for two codes")
        seen[name] = code
        out.append(f"{name} = {code}  # 0x{code & 0xFFFFFFFF:08X}")
    out.append("")
    out.append("# The name of each status code.")
    out.append("STATUS_NAMES = {")
    for name, code in driver_status + library_status:
        out.append(f"    {code}: {name!r},")
    out.append("}")
    out.append("")
    return "\n".join(out)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--attributes", required=True, help="driver/hsdigAttributes.h")
    parser.add_argument("--driver-errors", required=True, help="driver/hsdigErrors.h")
    parser.add_argument("--status-codes", required=True, help="errors/StatusCodes.h")
    parser.add_argument("--output", required=True, help="the _constants.py to write")
    args = parser.parse_args(argv)
    try:
        attributes, values, measurements = read_attributes(args.attributes)
        text = render(attributes, values, measurements, read_driver_status(args.driver_errors),
                      read_library_status(args.status_codes),
                      ["driver/hsdigAttributes.h", "driver/hsdigErrors.h", "errors/StatusCodes.h"])
    except (HeaderError, OSError) as error:
        print(f"generate_constants.py: {error}", file=sys.stderr)
        return 1
    with open(args.output, "w", encoding="utf-8") as output:
        output.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
